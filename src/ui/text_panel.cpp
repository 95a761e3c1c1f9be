#include "ui/text_panel.h"

namespace ledsign {

// Placeholder: filled in by the text panel's implementation.
CDiaSingleText::CDiaSingleText(EditorHost& host, QWidget* parent) : QWidget(parent), host_(host) {}
CDiaSingleText::~CDiaSingleText() = default;
void CDiaSingleText::LoadNode(QTreeWidgetItem* item) {
    item_ = item;
}
void CDiaSingleText::showEvent(QShowEvent*) {}

}  // namespace ledsign
