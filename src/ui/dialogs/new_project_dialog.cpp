/*
 * Builds a list whose first row stands for a blank project and whose later rows are the given
 * templates in order, so list row i + 1 maps to templates_[i]. The dialog closes on OK, Cancel, or
 * activating a row, and chosenPath turns the current row back into a template path.
 */
#include "ui/dialogs/new_project_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledsign {

NewProjectDialog::NewProjectDialog(std::vector<ProjectTemplate> templates, QWidget* parent)
    : QDialog(parent), templates_(std::move(templates)) {
    setWindowTitle(QCoreApplication::translate("NewProjectDialog", "新建"));
    setAccessibleName(windowTitle());
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QCoreApplication::translate("NewProjectDialog", "从什么开始："), this);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("templateList"));
    list_->setAccessibleName(QCoreApplication::translate("NewProjectDialog", "从什么开始"));
    label->setBuddy(list_);
    // Row 0 is the blank project; it shifts every template one row down, which chosenPath undoes.
    list_->addItem(QCoreApplication::translate("NewProjectDialog", "空白项目"));
    for (const ProjectTemplate& entry : templates_)
        list_->addItem(TemplateLabel(entry));
    // Starting on row 0 means a plain OK asks for a blank project.
    list_->setCurrentRow(0);
    // The 40 pixels of slack keep the longest label from being clipped once the frame and scroll
    // bar are drawn.
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 40);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(button->text());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking or pressing Enter on a row accepts at once, just like OK.
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
}

QString NewProjectDialog::chosenPath() const {
    const int row = list_->currentRow();
    // Row 0 (blank) and -1 (no current row) both give an empty path, as does any row past the last
    // template.
    if (row < 1 || row > static_cast<int>(templates_.size()))
        return {};
    return templates_[static_cast<size_t>(row - 1)].path;
}

}  // namespace ledsign
