#include "ui/program_panel.h"

namespace ledsign {

// Placeholder: filled in by the panel's implementation.
CDiaProgram::CDiaProgram(EditorHost& host, QWidget* parent) : QWidget(parent), host_(host) {}
CDiaProgram::~CDiaProgram() = default;
void CDiaProgram::LoadNode(QTreeWidgetItem* item) {
    item_ = item;
}

}  // namespace ledsign
