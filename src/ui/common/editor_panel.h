#pragma once
// EditorPanel: the base of the node panels shown beside the project tree. A panel is a plain
// child widget of the main window; Enter and Escape do nothing in it, so neither a default
// button of the window nor its cancel handling reacts while the operator types in a panel.
// UI thread only.

#include <QWidget>

class QLabel;

namespace ledsign {

class EditorPanel : public QWidget {
    Q_OBJECT

  public:
    using QWidget::QWidget;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// True for Return, Enter (keypad) and Escape.
bool IsEnterOrEscape(const QKeyEvent& event);

// The accessible name a label gives its control: the label's text without its mnemonic
// marker and trailing colon ("节点名称：" → "节点名称").
QString AccessibleNameFromLabel(const QString& labelText);

// Makes label the buddy of field and names field after it for screen readers.
void LabelField(QLabel* label, QWidget* field);

}  // namespace ledsign
