#pragma once
// CDiaPwd: asks for the code that guards the screen settings. "确认" or Enter checks the
// typed code against the settings file (never kept anywhere in the clear): a match ends the
// dialog with Accepted; otherwise "密码错误，请重新输入" is shown (or, when the stored code is
// damaged, how to set a new one) and the dialog stays open.
// "取消" and the window's close button end it with Rejected; Escape does nothing.
// UI thread only.

#include <QCoreApplication>
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace ledsign {

class Prompter;
class Settings;

inline QString WrongPasswordText() {
    return QCoreApplication::translate("PasswordDialog", "密码错误，请重新输入");
}
// When the stored code is damaged no code can match; retrying is pointless.
inline QString DamagedPasswordText() {
    return QCoreApplication::translate(
        "PasswordDialog", "保存的密码已损坏，无法核对。请用命令 ledsign-cli password 设置新密码。");
}

class CDiaPwd : public QDialog {
    Q_OBJECT

  public:
    // settings and prompter must outlive the dialog.
    CDiaPwd(const Settings& settings, Prompter& prompter, QWidget* parent = nullptr);

    QLineEdit* codeEdit() const { return code_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The "确认" action: accept on a match, else tell the operator and stay.
    void Confirm();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    const Settings& settings_;
    Prompter& prompter_;
    QLineEdit* code_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ledsign
