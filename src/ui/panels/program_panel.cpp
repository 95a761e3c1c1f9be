/*
 * Implements the program node panel: a single name edit inside a group box. LoadNode binds the
 * panel to a tree item and shows its program's name. Each user edit renames the program through
 * the project history and updates the tree item's text at once.
 */
#include "ui/panels/program_panel.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "model/program_node.h"
#include "ui/common/editor_host.h"
#include "ui/common/tree_node.h"
#include "ui/undo/project_history.h"

namespace ledsign {

CDiaProgram::CDiaProgram(EditorHost& host, QWidget* parent) : EditorPanel(parent), host_(host) {
    auto* group = new QGroupBox(QCoreApplication::translate("ProgramPanel", "节点属性"), this);
    group->setAccessibleName(group->title());
    auto* nameLabel = new QLabel(QCoreApplication::translate("ProgramPanel", "节点名称："), group);
    name_ = new QLineEdit(group);
    LabelField(nameLabel, name_);
    // textEdited fires only on user typing, not on the setText in LoadNode, so showing a program
    // never renames it.
    connect(name_, &QLineEdit::textEdited, this, &CDiaProgram::Rename);

    auto* row = new QHBoxLayout(group);
    row->addWidget(nameLabel);
    row->addWidget(name_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);
}

CDiaProgram::~CDiaProgram() = default;

void CDiaProgram::LoadNode(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    // item_ is stored before the program check, so Rename later finds no program and does nothing
    // for an item without one.
    item_ = item;
    const ProgramNode* program = NodeProgram(item);
    if (program == nullptr)
        return;
    name_->setText(ShownName(program->NodeName));
}

void CDiaProgram::Rename(const QString& text) {
    // The program is looked up again from item_ on each keystroke, not kept from LoadNode.
    ProgramNode* program = NodeProgram(item_);
    if (program == nullptr)
        return;
    host_.history().RenameNode(*program, text);
    host_.SetNodeText(item_, text);
}

}  // namespace ledsign
