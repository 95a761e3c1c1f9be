#pragma once
// CLEDRichEditCtrl: the rich text entry of the text panel, a QTextEdit with a right-click menu
// (撤销(Z), 剪贴(X), 复制(C), 粘贴(V), 清除, 选择全部(A), 修改字体) and a text limit of 5000
// characters. Formatting applies to the selection when there is one, otherwise to the format
// typed next. UI thread only.

#include <QTextEdit>

class QMenu;

namespace ledsign {

class Prompter;

class CLEDRichEditCtrl : public QTextEdit {
    Q_OBJECT

  public:
    static constexpr int kMaxChars = 5000;

    CLEDRichEditCtrl(Prompter& prompter, QWidget* parent = nullptr);

    // The context menu as the right button opens it, items enabled by the current state.
    // The caller owns the menu.
    QMenu* CreateContextMenu();
    // 修改字体: the font dialog for the selection or the format typed next.
    void ChooseFont();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    Prompter& prompter_;
};

}  // namespace ledsign
