/*
 * Answers the program's prompts with Qt message boxes, file dialogs and the font dialog. Message
 * boxes are built per call; the open and save file dialogs are created once, kept in QPointers,
 * re-parented to each caller, reset by Prepare before every use and deleted by the destructor.
 * Both top-most notices share MakeTopMostNotice, which sets modality before the stay-on-top flag.
 */
#include "ui/dialogs/prompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include "ui/dialogs/font_dialog.h"

namespace ledsign {

// A kept dialog destroyed with an earlier parent leaves its QPointer null, and deleting null does
// nothing.
WidgetPrompter::~WidgetPrompter() {
    delete openDialog_.data();
    delete saveDialog_.data();
}

void WidgetPrompter::Inform(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox::information(parent, caption, text);
}

void WidgetPrompter::Warn(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    // A box narrower than its caption would show the caption cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The spacer is the caption's width plus a fixed margin, placed in a new bottom row across
        // all columns so the layout cannot shrink below it.
        const int captionWidth = box.fontMetrics().horizontalAdvance(caption) + 160;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

Answer WidgetPrompter::AskYesNo(QWidget* parent, const QString& text, const QString& caption) {
    const auto button =
        QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No);
    // Any answer other than Yes, such as closing the box, counts as No.
    return button == QMessageBox::Yes ? Answer::kYes : Answer::kNo;
}

Answer WidgetPrompter::AskYesNoCancel(QWidget* parent, const QString& text,
                                      const QString& caption) {
    // Yes is the default button; any other result, closing the box included, falls to kCancel.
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
    // Both choices share AcceptRole, so they are told apart by the clicked button, not by the
    // role; Cancel is the default, so Enter cancels.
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

// The file list's header asks its model for a blank image at every paint, and Qt's pixmap
// cache keeps a copy of each: the same blank icon every time instead.
class KeptHeaderImage : public QIdentityProxyModel {
  public:
    explicit KeptHeaderImage(QObject* parent) : QIdentityProxyModel(parent) {}

    // Everything but an image decoration passes through; the kept icon is rebuilt only when none
    // exists yet or its size no longer matches the image.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        const QVariant data = QIdentityProxyModel::headerData(section, orientation, role);
        if (role != Qt::DecorationRole || data.typeId() != QMetaType::QImage)
            return data;
        const QImage image = data.value<QImage>();
        if (blank_.isNull() || blank_.actualSize(image.size()) != image.size())
            blank_ = QIcon(QPixmap::fromImage(image));
        return blank_;
    }

  private:
    mutable QIcon blank_;
};

// A kept dialog is set up afresh: nothing of its last use shows but the places it offers.
void Prepare(QFileDialog& dialog, const FileDialogSpec& spec) {
    // The file-name field is found by Qt's own object name; when the platform dialog has no such
    // child it is skipped.
    dialog.setDirectory(spec.folder);
    dialog.setNameFilter(spec.filter);
    dialog.setDefaultSuffix(spec.defaultSuffix);
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    if (!spec.fileName.isEmpty())
        dialog.selectFile(spec.fileName);
    // The spec's places are appended after those already listed, skipping duplicates, so places
    // from earlier uses stay offered.
    QList<QUrl> places = dialog.sidebarUrls();
    for (const QUrl& place : spec.places) {
        if (!places.contains(place))
            places.append(place);
    }
    dialog.setSidebarUrls(places);
}

// The file chosen, or none; the dialog goes with its parent if that closes meanwhile.
QString ChosenFile(QFileDialog& dialog) {
    // The QPointer tells whether the dialog was deleted during exec, so selectedFiles is read only
    // on a live dialog.
    const QPointer<QFileDialog> alive(&dialog);
    if (dialog.exec() != QDialog::Accepted || alive == nullptr || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QFileDialog& WidgetPrompter::KeptDialog(QPointer<QFileDialog>& kept, QWidget* parent) {
    // Created on first use with the header proxy; later calls re-parent it, passing its current
    // window flags because setParent would reset them.
    if (kept == nullptr) {
        kept = new QFileDialog(parent);
        kept->setProxyModel(new KeptHeaderImage(kept));
    } else if (kept->parentWidget() != parent)
        kept->setParent(parent, kept->windowFlags());
    return *kept;
}

QString WidgetPrompter::OpenFileName(QWidget* parent, const FileDialogSpec& spec) {
    QFileDialog& dialog = KeptDialog(openDialog_, parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    Prepare(dialog, spec);
    return ChosenFile(dialog);
}

QString WidgetPrompter::SaveFileName(QWidget* parent, const FileDialogSpec& spec) {
    QFileDialog& dialog = KeptDialog(saveDialog_, parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Set on every call, since the kept dialog still carries the last caller's choice.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !spec.confirmOverwrite);
    Prepare(dialog, spec);
    return ChosenFile(dialog);
}

std::optional<QTextCharFormat> WidgetPrompter::ChooseFont(QWidget* parent,
                                                          const QTextCharFormat& initial) {
    // A fresh font dialog each time; cancel gives none.
    FontDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenFormat();
}

int WidgetPrompter::Exec(QDialog& dialog) {
    // Returns the dialog's result code, e.g. QDialog::Accepted.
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
    // The box is owned here and destroyed on return; only a click on the action button gives true,
    // Ok or closing gives false.
    const auto box = MakeTopMostNotice(parent, text, caption);
    box->setInformativeText(detail);
    QPushButton* button = box->addButton(action, QMessageBox::ActionRole);
    button->setAccessibleName(action);
    box->exec();
    return box->clickedButton() == button;
}

}  // namespace ledsign
