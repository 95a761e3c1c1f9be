/*
 * Builds the about box as one label showing AboutPicture, with the name and version as its
 * accessible name and tool tip.
 */
#include "ui/dialogs/about_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/common/icons.h"

namespace ledsign {

QString ProgramNameAndVersion() {
    QString version = QApplication::applicationVersion();
    if (version.isEmpty())
        version = ProgramVersion();
    return ProgramName() + QStringLiteral(" V") + version;
}

CDiaHelp::CDiaHelp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(AboutTitle());
    setAccessibleName(AboutTitle());

    picture_ = new QLabel(this);
    picture_->setPixmap(AboutPicture());
    picture_->setAccessibleName(ProgramNameAndVersion());
    picture_->setToolTip(ProgramNameAndVersion());

    auto* layout = new QVBoxLayout(this);
    // No margins and a fixed size constraint: the dialog is exactly the picture's size and cannot
    // be resized.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace ledsign
