#include "ui/rich_edit.h"

#include <QMenu>

namespace ledsign {

// Placeholder: filled in by the rich text control's implementation.
CLEDRichEditCtrl::CLEDRichEditCtrl(Prompter& prompter, QWidget* parent)
    : QTextEdit(parent), prompter_(prompter) {}
QMenu* CLEDRichEditCtrl::CreateContextMenu() {
    return new QMenu(this);
}
void CLEDRichEditCtrl::ChooseFont() {}
void CLEDRichEditCtrl::contextMenuEvent(QContextMenuEvent*) {}

}  // namespace ledsign
