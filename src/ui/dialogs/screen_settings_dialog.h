#pragma once
// CDiaSetScrennSys ("设置屏参"): serial port, baud rate, card model, scan mode, OE polarity,
// data inversion and screen size. The card model (and for KV-M2 the scan mode) limits the
// size through the ranges of the two spin boxes, which move in steps of 32 dots (width) and
// 16 dots (height).
//
// The controls are filled from ScreenParams when the dialog is made and on Initialise().
// Choosing a scan mode stores its code in ScreenParams at once, and Cancel does not undo it;
// everything else reaches ScreenParams and "LED.ini" only on "确认". Enter and Escape do
// nothing; "取消" and the close button end the dialog with Rejected. UI thread only.

#include <QDialog>
#include <functional>

#include "link/serial_port_list.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace ledsign {

class Settings;
class StepSpinBox;
struct ScreenParams;

// What the main window does after "确认".
struct ScreenSettingsActions {
    // Stores the new size (dots) in ScreenParams, replaces the project by the default project
    // of that size and rebuilds the screen view. Called only when the size or the card model
    // changed.
    std::function<void(int width, int height)> applyScreenSize;
    // Refreshes the screen panel from the tree's root and selects the root.
    std::function<void()> afterOk;
};

class CDiaSetScrennSys : public QDialog {
    Q_OBJECT

  public:
    // screen, settings and the dialog's parent must outlive the dialog. deviceRoots is where
    // the port list looks for serial devices.
    CDiaSetScrennSys(ScreenParams& screen, const Settings& settings, ScreenSettingsActions actions,
                     QWidget* parent = nullptr, DeviceRoots deviceRoots = {});
    ~CDiaSetScrennSys() override;

    // Fills and presets every control from ScreenParams.
    void Initialise();
    // Spin ranges, shown size and range text for the selected card model.
    void ApplyCardRanges();
    // The "确认" action.
    void Confirm();

    QComboBox* portList() const { return port_; }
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
    ScreenSettingsActions actions_;
    DeviceRoots deviceRoots_;

    QComboBox* port_ = nullptr;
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
