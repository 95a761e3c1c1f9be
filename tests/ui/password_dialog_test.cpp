// The password dialog in front of the screen settings, and the flow that joins the two.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "model/access_password.h"
#include "model/ini_file.h"
#include "model/screen_params.h"
#include "model/settings.h"
#include "scripted_prompter.h"
#include "support/temp_dir.h"
#include "ui/dialogs/password_dialog.h"
#include "ui/dialogs/screen_settings_flow.h"

namespace ledsign {
namespace {

// Members are built in declaration order: the temp folder, then `Settings` on its path, then the
// prompter, then the dialog that takes both. Reordering them would pass unconstructed objects to
// the dialog.
class PasswordDialogTest : public testing::Test {
  protected:
    PasswordDialogTest() : settings(folder.path()), dialog(settings, prompts) {}

    // The fatal assertion inside this void helper ends only the helper, not the calling test.
    void ShowAndWait() {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    test::TempDir folder;
    Settings settings;
    test::ScriptedPrompter prompts;
    CDiaPwd dialog;
};

TEST_F(PasswordDialogTest, ShowsAMaskedFocusedEditWithNamedControls) {
    ShowAndWait();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请输入密码"));
    EXPECT_EQ(dialog.codeEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog.codeEdit()->hasFocus());
    EXPECT_EQ(dialog.codeEdit()->accessibleName(), QStringLiteral("密码"));
    // `findChild` returns the first `QLabel` it finds, which the test expects to be the password
    // label.
    const QLabel* label = dialog.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("密码："));
    EXPECT_EQ(label->buddy(), dialog.codeEdit());
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("确认"));
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("取消"));
}

TEST_F(PasswordDialogTest, DefaultCodeAndEnterAccept) {
    ShowAndWait();
    QTest::keyClicks(dialog.codeEdit(), kDefaultAccessPassword);
    // Return in the edit is expected to accept the dialog, hide it and show no message.
    QTest::keyClick(dialog.codeEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_F(PasswordDialogTest, WrongCodeShowsTheMessageAndStaysOpen) {
    ShowAndWait();
    // Two wrong codes and an empty one. Each must be refused with the same message while the
    // dialog stays open.
    for (const QString& wrong : {QStringLiteral("123456"), QStringLiteral("8888888"), QString()}) {
        // Clearing before each try means the count below holds exactly that try's prompts.
        prompts.Clear();
        dialog.codeEdit()->setText(wrong);
        dialog.okButton()->click();
        EXPECT_TRUE(dialog.isVisible()) << wrong.toStdString();
        // Exactly one prompt per failed try, of kind "inform".
        ASSERT_EQ(prompts.asked().size(), 1u);
        EXPECT_EQ(prompts.asked()[0].kind, QStringLiteral("inform"));
        EXPECT_EQ(prompts.LastText(), QStringLiteral("密码错误，请重新输入"));
    }
    // A second try with the right code still gets through.
    dialog.codeEdit()->setText(kDefaultAccessPassword);
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PasswordDialogTest, OwnCodeReplacesTheDefault) {
    // A code stored in the settings makes the default code fail, as the next click shows.
    ASSERT_TRUE(WriteAccessPassword(settings, QStringLiteral("5150")));
    ShowAndWait();
    dialog.codeEdit()->setText(kDefaultAccessPassword);
    dialog.okButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.LastText(), WrongPasswordText());
    dialog.codeEdit()->setText(QStringLiteral("5150"));
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PasswordDialogTest, DamagedStoredCodeSaysSoAndHowToSetANewOne) {
    // The raw value is written under the password key through the INI layer, bypassing
    // `WriteAccessPassword`, so the stored value is one that cannot be read back as a code.
    IniFile ini(settings.FilePath());
    ini.SetValue(kSecuritySection, kAccessPasswordKey, QStringLiteral("pbkdf2-sha256$10$!!!$"));
    ASSERT_TRUE(ini.Save());
    ShowAndWait();
    dialog.codeEdit()->setText(kDefaultAccessPassword);
    dialog.okButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.LastText(), DamagedPasswordText());
    // The damaged-code message names the command for setting a new code, and differs from the
    // wrong-code text.
    EXPECT_TRUE(prompts.LastText().contains(QStringLiteral("ledsign-cli password")));
    EXPECT_NE(prompts.LastText(), WrongPasswordText());
}

TEST_F(PasswordDialogTest, EscapeDoesNothingWhileCancelAndCloseReject) {
    ShowAndWait();
    dialog.codeEdit()->setText(kDefaultAccessPassword);
    // Escape neither closes the dialog nor prompts, even with the right code typed.
    QTest::keyClick(dialog.codeEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(prompts.asked().empty());

    dialog.cancelButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);

    ShowAndWait();
    // The result is forced to Accepted first, so the check below shows that closing the window
    // sets it back to Rejected.
    dialog.setResult(QDialog::Accepted);
    dialog.close();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ---- the flow ----

class ScreenSettingsFlowTest : public testing::Test {
  protected:
    // Settings points at a fresh temp folder, so no stored code exists and the default code
    // applies.
    ScreenSettingsFlowTest() : settings(folder.path()) {}

    // A null parent is passed. The first callback records the width and height the flow applies,
    // and the second counts successful OKs.
    bool Run() {
        return RunScreenSettingsFlow(nullptr, prompts, screen, settings,
                                     {[this](int w, int h) {
                                          applied = {w, h};
                                      },
                                      [this] { ++afterOk; }});
    }

    test::TempDir folder;
    Settings settings;
    test::ScriptedPrompter prompts;
    ScreenParams screen;
    std::pair<int, int> applied{0, 0};
    int afterOk = 0;
};

TEST_F(ScreenSettingsFlowTest, CancelledPasswordNeverOpensTheSettings) {
    // The scripted prompter answers the next dialog exec with this function's return value.
    // Returning Rejected cancels at the password step.
    prompts.QueueExec([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("请输入密码"));
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(Run());
    // Only the password dialog was shown.
    EXPECT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(afterOk, 0);
}

TEST_F(ScreenSettingsFlowTest, RightPasswordOpensTheSettingsWhoseOkIsReported) {
    screen.cardType = kCardKvS1;
    screen.Width = 1024;
    screen.Height = 128;
    prompts.QueueExec([](QDialog& d) {
        // The `dynamic_cast` to a reference throws if the first dialog is not the password dialog,
        // which fails the test.
        auto& password = dynamic_cast<CDiaPwd&>(d);
        password.codeEdit()->setText(kDefaultAccessPassword);
        // `Confirm` is called directly, and the dialog's result after it is returned as the exec
        // result.
        password.Confirm();
        return password.result();
    });
    prompts.QueueExec([](QDialog& d) {
        // The second exec is expected to be the screen settings dialog, reached only after the
        // password was accepted.
        auto& dialog = dynamic_cast<CDiaSetScrennSys&>(d);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置屏参"));
        dialog.okButton()->click();
        return dialog.result();
    });
    EXPECT_TRUE(Run());
    // The apply callback gets 512 by 128 here, though the screen held 1024 by 128, and the OK
    // callback runs once.
    EXPECT_EQ(applied, std::make_pair(512, 128));
    EXPECT_EQ(afterOk, 1);
}

}  // namespace
}  // namespace ledsign
