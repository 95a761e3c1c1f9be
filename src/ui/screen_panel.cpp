#include "ui/screen_panel.h"

namespace ledsign {

// Placeholder: filled in by the panel's implementation.
CDiaScreen::CDiaScreen(EditorHost& host, QWidget* parent) : QWidget(parent), host_(host) {}
CDiaScreen::~CDiaScreen() = default;
void CDiaScreen::LoadNode(QTreeWidgetItem* item) {
    item_ = item;
}

}  // namespace ledsign

namespace ledsign {
QString ScanModeText(int) {
    return {};
}
QString CardFamilyText(int) {
    return {};
}
}  // namespace ledsign
