#pragma once
// The text panel's alignment toolbar, our own beside the formatting toolbar: 左对齐, 居中 and
// 右对齐 (kCmdAlignLeft … kCmdAlignRight, exactly one checked: the alignment of the paragraph
// at the rich text cursor) and 垂直居中 (kCmdVerticalCentre: a multi-line area's lines in the
// middle of each page). Attached to a text control, it follows the cursor and applies a
// choice to the paragraphs of the selection as one undo step. UI thread only.

#include <QToolBar>

class QAction;
class QTextEdit;

namespace ledsign {

class AlignToolBar : public QToolBar {
    Q_OBJECT

  public:
    explicit AlignToolBar(QWidget* parent = nullptr);

    // Follows edit's cursor and applies the alignment buttons to it; edit must outlive the
    // toolbar's connections (a child of the same panel).
    void Attach(QTextEdit* edit);
    // The button of kCmdAlignLeft … kCmdVerticalCentre; none for another id.
    QAction* action(int commandId) const;
    // Checks the button of a paragraph alignment (justified and unknown ones show as left).
    void ShowAlignment(Qt::Alignment alignment);
    // Shows the document's vertical centring; the button is usable only where it applies.
    void ShowVerticalCentre(bool centred, bool applies);

  signals:
    void alignmentChosen(Qt::Alignment alignment);
    // The operator switched vertical centring; the document already says so.
    void verticalCentreChosen(bool centred);

  private:
    QAction* AddButton(int commandId, const QString& name);

    QTextEdit* edit_ = nullptr;
};

}  // namespace ledsign
