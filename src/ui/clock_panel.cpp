#include "ui/clock_panel.h"

namespace ledsign {

// Placeholder: filled in by the panel's implementation.
CDiaTime::CDiaTime(EditorHost& host, QWidget* parent) : QWidget(parent), host_(host) {}
CDiaTime::~CDiaTime() = default;
void CDiaTime::LoadNode(QTreeWidgetItem* item) {
    item_ = item;
}

}  // namespace ledsign
