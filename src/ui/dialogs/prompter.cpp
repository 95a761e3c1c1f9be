#include "ui/dialogs/prompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include "ui/dialogs/font_dialog.h"

namespace ledsign {

void WidgetPrompter::Inform(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::information(parent, caption, text);
}

void WidgetPrompter::Warn(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    // A box narrower than its caption would show the caption cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int captionWidth = box.fontMetrics().horizontalAdvance(caption) + 160;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

Answer WidgetPrompter::AskYesNo(QWidget* parent, const QString& text, const QString& caption) {
    const auto button =
        QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No);
    return button == QMessageBox::Yes ? Answer::kYes : Answer::kNo;
}

Answer WidgetPrompter::AskYesNoCancel(QWidget* parent, const QString& text,
                                      const QString& caption) {
    const auto button = QMessageBox::question(
        parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes);
    switch (button) {
        case QMessageBox::Yes:
            return Answer::kYes;
        case QMessageBox::No:
            return Answer::kNo;
        default:
            return Answer::kCancel;
    }
}

Answer WidgetPrompter::AskChoiceOrCancel(QWidget* parent, const QString& text, const QString& first,
                                         const QString& second, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    QPushButton* firstButton = box.addButton(first, QMessageBox::AcceptRole);
    QPushButton* secondButton = box.addButton(second, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == firstButton)
        return Answer::kYes;
    if (box.clickedButton() == secondButton)
        return Answer::kNo;
    return Answer::kCancel;
}

namespace {

void Prepare(QFileDialog& dialog, const FileDialogSpec& spec) {
    dialog.setDirectory(spec.folder);
    dialog.setNameFilter(spec.filter);
    if (!spec.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(spec.defaultSuffix);
    if (!spec.fileName.isEmpty())
        dialog.selectFile(spec.fileName);
    if (!spec.places.isEmpty())
        dialog.setSidebarUrls(dialog.sidebarUrls() + spec.places);
}

}  // namespace

QString WidgetPrompter::OpenFileName(QWidget* parent, const FileDialogSpec& spec) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    Prepare(dialog, spec);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString WidgetPrompter::SaveFileName(QWidget* parent, const FileDialogSpec& spec) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !spec.confirmOverwrite);
    Prepare(dialog, spec);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QTextCharFormat> WidgetPrompter::ChooseFont(QWidget* parent,
                                                          const QTextCharFormat& initial) {
    FontDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenFormat();
}

int WidgetPrompter::Exec(QDialog& dialog) {
    return dialog.exec();
}

std::unique_ptr<QMessageBox> MakeTopMostNotice(QWidget* parent, const QString& text,
                                               const QString& caption) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, caption, text, QMessageBox::Ok,
                                             parent);
    // Modality first: setting it clears a stay-on-top flag set before.
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

void WidgetPrompter::NotifyTopMost(QWidget* parent, const QString& text, const QString& caption) {
    MakeTopMostNotice(parent, text, caption)->exec();
}

bool WidgetPrompter::NotifyTopMostWithAction(QWidget* parent, const QString& text,
                                             const QString& caption, const QString& detail,
                                             const QString& action) {
    const auto box = MakeTopMostNotice(parent, text, caption);
    box->setInformativeText(detail);
    QPushButton* button = box->addButton(action, QMessageBox::ActionRole);
    button->setAccessibleName(action);
    box->exec();
    return box->clickedButton() == button;
}

}  // namespace ledsign
