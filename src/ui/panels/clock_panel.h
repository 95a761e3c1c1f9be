#pragma once
// CDiaTime: the clock area panel: the clock's name and five style radios ("单 行", "双行样式一",
// "双行样式二", "三行样式一", "三行样式二"), each enabled when its style fits, with a sample
// picture drawn by the clock renderer. A click applies the style at once. Enter and Escape do
// nothing (Escape does not hide the panel, as in the other panels). UI thread only.

#include <array>

#include "ui/common/editor_panel.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidgetItem;

namespace ledsign {

class CTimeItem;
class EditorHost;

class CDiaTime : public EditorPanel {
    Q_OBJECT

  public:
    CDiaTime(EditorHost& host, QWidget* parent = nullptr);
    ~CDiaTime() override;

    // Fills the panel from the clock attached to item.
    void LoadNode(QTreeWidgetItem* item);

    // The radio of a ClockStyle value (1, 2, 4, 8, 16), or none.
    QRadioButton* styleButton(int style) const;

  private:
    CTimeItem* CurrentClock() const;
    void ApplyStyle(int style);
    void Rename(const QString& text);

    EditorHost& host_;
    QTreeWidgetItem* item_ = nullptr;
    QLineEdit* name_ = nullptr;
    QButtonGroup* styles_ = nullptr;
    std::array<QLabel*, 5> samples_{};  // in the order of the radios
};

}  // namespace ledsign
