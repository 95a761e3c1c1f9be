#pragma once
// CDiaSetScrennSys ("设置屏参"): serial port, baud rate, card model, scan mode, OE polarity,
// data inversion and screen size. The card model (and for KV-M2 the scan mode) limits the
// size through the ranges of the two spin boxes, which move in steps of 32 dots (width) and
// 16 dots (height).
//
// The controls are filled from ScreenParams when the dialog is made and on Initialise().
// A scan mode chosen applies its size range at once; like every other value it reaches
// ScreenParams and "LED.ini" only on "确认", so "取消" leaves both as they were. "确认" without a
// port or baud rate is refused with a message. Enter and Escape do nothing; "取消" and the
// close button end the dialog with Rejected. UI thread only.

#include <QCoreApplication>
#include <QDialog>
#include <functional>

#include "link/serial_port_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace ledsign {

class Prompter;
class Settings;
class StepSpinBox;
struct ScreenParams;

// "确认" refused: no port or no baud rate selected.
inline QString NoPortChosenText() {
    return QCoreApplication::translate("ScreenSettingsDialog", "请选择控制卡所连接的串口！");
}
inline QString NoBaudRateChosenText() {
    return QCoreApplication::translate("ScreenSettingsDialog", "请选择波特率！");
}

// What the main window does on "确认". The project is replaced only when the size changes or
// its programs do not fit the new card model.
struct ScreenSettingsActions {
    // Stores the new size (dots) in ScreenParams, replaces the project by the default project
    // of that size and rebuilds the screen view.
    std::function<void(int width, int height)> applyScreenSize;
    // Refreshes the screen panel from the tree's root and selects the root.
    std::function<void()> afterOk;
    // Whether the project's programs still fit this card model (CardType) at the stored size.
    // Absent: they do.
    std::function<bool(int cardType)> programsFit = {};
    // Asked before a confirmation that replaces the project (the operator may save it first);
    // false leaves ScreenParams, "LED.ini" and the project as they were and the dialog open.
    // Absent: the project may be replaced.
    std::function<bool()> mayReplaceProject = {};
};

class CDiaSetScrennSys : public QDialog {
    Q_OBJECT

  public:
    // screen, settings, prompter and the dialog's parent must outlive the dialog. deviceRoots
    // is where the port list looks for serial devices.
    CDiaSetScrennSys(ScreenParams& screen, const Settings& settings, Prompter& prompter,
                     ScreenSettingsActions actions, QWidget* parent = nullptr,
                     DeviceRoots deviceRoots = {});
    ~CDiaSetScrennSys() override;

    // Fills and presets every control from ScreenParams.
    void Initialise();
    // Spin ranges, shown size and range text for the selected card model.
    void ApplyCardRanges();
    // The "确认" action.
    void Confirm();

    QComboBox* portList() const { return port_; }
    // "端口管理…" beside the port list: the port manager, then the list again.
    QPushButton* portManagerButton() const { return portManager_; }
    void ManagePorts();
    QComboBox* baudList() const { return baud_; }
    QComboBox* cardModelList() const { return cardModel_; }
    QComboBox* scanList() const { return scan_; }
    QComboBox* colourList() const { return colour_; }
    QCheckBox* oeBox() const { return oe_; }
    QCheckBox* dataReversedBox() const { return dataReversed_; }
    StepSpinBox* widthSpin() const { return width_; }
    StepSpinBox* heightSpin() const { return height_; }
    QLabel* rangeLabel() const { return range_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void FillPortList();
    void ChooseScanMode(int index);
    void WidthMoved(int position);
    void HeightMoved(int position);
    int SelectedCardModel() const;

    ScreenParams& screen_;
    const Settings& settings_;
    Prompter& prompter_;
    ScreenSettingsActions actions_;
    // The scan code chosen in this showing; ScreenParams takes it on "确认".
    int scanMode_ = 0;
    DeviceRoots deviceRoots_;

    QComboBox* port_ = nullptr;
    QPushButton* portManager_ = nullptr;
    QComboBox* baud_ = nullptr;
    QComboBox* cardModel_ = nullptr;
    QComboBox* scan_ = nullptr;
    QComboBox* colour_ = nullptr;
    QCheckBox* oe_ = nullptr;
    QCheckBox* dataReversed_ = nullptr;
    StepSpinBox* width_ = nullptr;
    StepSpinBox* height_ = nullptr;
    QLabel* range_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ledsign
