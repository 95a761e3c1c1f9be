/*
 * Builds the password prompt and checks the typed code through VerifyAccessPassword against the
 * settings it was given. Confirm maps each verdict to either accepting the dialog or informing the
 * operator through the prompter and keeping the field ready for another try. The key and show
 * handlers keep Escape from closing the dialog and put focus in the field whenever it appears.
 */
#include "ui/dialogs/password_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/access_password.h"
#include "ui/common/editor_panel.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {

CDiaPwd::CDiaPwd(const Settings& settings, Prompter& prompter, QWidget* parent)
    : QDialog(parent), settings_(settings), prompter_(prompter) {
    setWindowTitle(QCoreApplication::translate("PasswordDialog", "请输入密码"));

    auto* label = new QLabel(QCoreApplication::translate("PasswordDialog", "密码："), this);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("password"));
    // Password echo mode hides the typed characters.
    code_->setEchoMode(QLineEdit::Password);
    LabelField(label, code_);

    ok_ = new QPushButton(QCoreApplication::translate("PasswordDialog", "确认"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setAccessibleName(ok_->text());
    // As the default button, Enter anywhere in the dialog runs Confirm.
    ok_->setDefault(true);
    cancel_ = new QPushButton(QCoreApplication::translate("PasswordDialog", "取消"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setAccessibleName(cancel_->text());
    connect(ok_, &QPushButton::clicked, this, &CDiaPwd::Confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(label);
    codeRow->addWidget(code_, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ok_);
    buttonRow->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(codeRow);
    layout->addLayout(buttonRow);
}

void CDiaPwd::Confirm() {
    // Each verdict is handled; only a match leaves the dialog, and the other cases fall through to
    // re-arm the field.
    switch (VerifyAccessPassword(settings_, code_->text())) {
        case AccessPasswordVerdict::kMatch:
            accept();
            return;
        case AccessPasswordVerdict::kStoredCodeDamaged:
            prompter_.Inform(this, DamagedPasswordText());
            break;
        case AccessPasswordVerdict::kWrong:
            prompter_.Inform(this, WrongPasswordText());
            break;
    }
    // Selecting the old text lets the operator simply type the code again, replacing what was
    // there.
    code_->selectAll();
    code_->setFocus();
}

void CDiaPwd::keyPressEvent(QKeyEvent* event) {
    // Escape is swallowed so that it never rejects the dialog; only the cancel button or the
    // window's close button can.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDiaPwd::showEvent(QShowEvent* event) {
    // Focus is set after the base class shows the window, so the field has it even when the dialog
    // is shown again.
    QDialog::showEvent(event);
    code_->setFocus();
}

}  // namespace ledsign
