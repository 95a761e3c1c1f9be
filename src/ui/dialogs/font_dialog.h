#pragma once
// FontDialog ("字体"): the rich text entry's font dialog. Lists the faces of the text panel
// (installed families plus the Windows names stored text uses), the four styles, sizes in
// points (typed as a whole number or picked from the common sizes), the effects 删除线 and
// 下划线, the 16 standard colours, and a sample drawn as the text will be drawn. A face or
// colour the lists do not hold is added to them, so OK without changes gives back the format
// it started from. "确定" is disabled while the typed size is not a size. UI thread only.

#include <QDialog>
#include <QTextCharFormat>

#include "ui/dialogs/font_choice.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QListWidget;
class QPushButton;

namespace ledsign {

class FontSample;

class FontDialog : public QDialog {
    Q_OBJECT

  public:
    explicit FontDialog(const QTextCharFormat& initial, QWidget* parent = nullptr);

    const FontChoice& choice() const { return choice_; }
    // The choice as a format that sets every one of its properties.
    QTextCharFormat chosenFormat() const { return FormatFromChoice(choice_); }

    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

  private:
    void BuildControls();
    void ShowChoice();
    void Connect();
    void SizeTyped(const QString& text);
    void Changed();

    FontChoice choice_;
    std::vector<NamedColor> colors_;
    QListWidget* faces_ = nullptr;
    QListWidget* styles_ = nullptr;
    QComboBox* size_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* color_ = nullptr;
    FontSample* sample_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ledsign
