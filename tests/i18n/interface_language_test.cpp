/*
 * Checks how the interface language is picked and applied: from the locale variables, from a
 * --lang option on the command line, and from a choice saved earlier. The option ranks first, the
 * saved choice second and the locale last. LanguageForEnvironment takes the three variables as
 * strings, so the locale tests never touch the process environment, and ChooseInterfaceLanguage
 * combines the sources. InstalledLanguageTest installs translations on the running application and
 * checks Qt texts and link texts together. It then removes every translator, so one test's
 * language never carries into the next. The last suite checks placeholder replacement in link
 * texts.
 */
#include "i18n/interface_language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "link/link_text.h"
#include "link/open_failure.h"

namespace ledsign {
namespace {

// One row of LC_ALL, LC_MESSAGES and LANG values with the language expected from them; an empty
// field is a variable that is not set.
struct LocaleCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    InterfaceLanguage expected;
};

// The first non-empty variable in the order LC_ALL, LC_MESSAGES, LANG decides, and only its
// language part counts. So zh with any territory, codeset or modifier gives Chinese, and so do C,
// POSIX, C.UTF-8 and an empty environment; any other language gives English. For example, LC_ALL=C
// outranks LC_MESSAGES=en_GB and yields Chinese, and zhx_XX is English because its language part
// is not exactly zh.
TEST(InterfaceLanguageTest, LocaleOfTheEnvironment_ChoosesChineseForZhAndNoLocale) {
    constexpr auto zh = InterfaceLanguage::kChinese;
    constexpr auto en = InterfaceLanguage::kEnglish;
    const LocaleCase cases[] = {
        {"", "", "", zh},                         // nothing set
        {"", "", "C", zh},                        //
        {"", "", "POSIX", zh},                    //
        {"", "", "C.UTF-8", zh},                  //
        {"", "", "zh_CN.UTF-8", zh},              //
        {"", "", "zh_TW.Big5", zh},               //
        {"", "", "zh_SG", zh},                    //
        {"", "", "zh", zh},                       //
        {"", "", "en_US.UTF-8", en},              //
        {"", "", "de_DE@euro", en},               //
        {"", "", "ja_JP.UTF-8", en},              //
        {"", "", "fr", en},                       //
        {"", "en_GB.UTF-8", "zh_CN.UTF-8", en},   // LC_MESSAGES before LANG
        {"", "zh_CN.UTF-8", "en_US.UTF-8", zh},   //
        {"C", "en_GB.UTF-8", "en_US.UTF-8", zh},  // LC_ALL before both
        {"de_DE.UTF-8", "zh_CN", "zh_CN", en},    //
        {"", "", "zhx_XX", en},                   // a language that only starts with zh
    };
    // The streamed text names the row's three variables, so a failure shows which combination
    // broke.
    for (const LocaleCase& c : cases) {
        EXPECT_EQ(
            LanguageForEnvironment(QString::fromLatin1(c.lcAll), QString::fromLatin1(c.lcMessages),
                                   QString::fromLatin1(c.lang)),
            c.expected)
            << "LC_ALL=" << c.lcAll << " LC_MESSAGES=" << c.lcMessages << " LANG=" << c.lang;
    }
}

// --lang counts both with its value as the next argument and as --lang=value, and also after other
// arguments such as a project file. A bare --lang at the end gives no value, and nothing after --
// is read as an option. ParseLanguageName ignores case and any territory part, so EN_us is
// English. It returns nothing for other languages and for an empty name.
TEST(InterfaceLanguageTest, LangOption_WinsOverTheLocaleAndRefusesOtherValues) {
    const QString program = QStringLiteral("ledsign");
    EXPECT_EQ(LanguageOptionValue({program, QStringLiteral("--lang"), QStringLiteral("en")}),
              QStringLiteral("en"));
    EXPECT_EQ(LanguageOptionValue({program, QStringLiteral("a.pro"), QStringLiteral("--lang=zh")}),
              QStringLiteral("zh"));
    EXPECT_EQ(LanguageOptionValue({program, QStringLiteral("--lang")}), std::nullopt);
    EXPECT_EQ(LanguageOptionValue({program, QStringLiteral("--"), QStringLiteral("--lang=en")}),
              std::nullopt);
    EXPECT_EQ(LanguageOptionValue({program, QStringLiteral("x.pro")}), std::nullopt);

    EXPECT_EQ(ParseLanguageName(QStringLiteral("en")), InterfaceLanguage::kEnglish);
    EXPECT_EQ(ParseLanguageName(QStringLiteral("EN_us")), InterfaceLanguage::kEnglish);
    EXPECT_EQ(ParseLanguageName(QStringLiteral("zh")), InterfaceLanguage::kChinese);
    EXPECT_EQ(ParseLanguageName(QStringLiteral("zh_CN")), InterfaceLanguage::kChinese);
    EXPECT_EQ(ParseLanguageName(QStringLiteral("fr")), std::nullopt);
    EXPECT_EQ(ParseLanguageName(QString()), std::nullopt);

    const QStringList english = {program, QStringLiteral("--lang"), QStringLiteral("en")};
    const QStringList chinese = {program, QStringLiteral("--lang=zh")};
    // Here the option is present, so the result does not depend on the locale of the machine
    // running the test.
    EXPECT_EQ(ChooseInterfaceLanguage(english), InterfaceLanguage::kEnglish);
    EXPECT_EQ(ChooseInterfaceLanguage(chinese), InterfaceLanguage::kChinese);
}

// The option outranks what the operator saved in the editor, which outranks the locale.
TEST(InterfaceLanguageTest, Choose_OptionThenSavedChoiceThenLocale) {
    const QString program = QStringLiteral("ledsign");
    const QStringList english = {program, QStringLiteral("--lang"), QStringLiteral("en")};
    const QStringList none = {program};
    EXPECT_EQ(ChooseInterfaceLanguage(english, InterfaceLanguage::kChinese),
              InterfaceLanguage::kEnglish);
    EXPECT_EQ(ChooseInterfaceLanguage(none, InterfaceLanguage::kChinese),
              InterfaceLanguage::kChinese);
    EXPECT_EQ(ChooseInterfaceLanguage(none, InterfaceLanguage::kEnglish),
              InterfaceLanguage::kEnglish);
    // With neither an option nor a saved choice, the choice falls through to the locale of
    // whatever machine runs the test.
    EXPECT_EQ(ChooseInterfaceLanguage(none, std::nullopt), SystemInterfaceLanguage());
    // LanguageName and ParseLanguageName round-trip for both languages, so a saved name reads back
    // as the same language.
    for (const InterfaceLanguage l : {InterfaceLanguage::kChinese, InterfaceLanguage::kEnglish})
        EXPECT_EQ(ParseLanguageName(LanguageName(l)), l);
}

// Installs the translations for one test and takes them away after it.
class InstalledLanguageTest : public ::testing::Test {
  protected:
    // The installed translators are found as QTranslator children of the application, so this
    // relies on InstallInterfaceTranslations parenting them to qApp. Each one is unregistered
    // before it is deleted. LinkText gets its translator through SetLinkTextTranslator, apart from
    // Qt's list, so that one is reset as well.
    void TearDown() override {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        SetLinkTextTranslator(nullptr);
    }
};

TEST_F(InstalledLanguageTest, English_TranslatesInterfaceAndLinkTexts) {
    // English maps menu texts, link-layer texts and open-failure texts alike. A placeholder
    // survives translation, so WithArgs can fill it afterwards: 2 and 9 here.
    InstallInterfaceTranslations(*qApp, InterfaceLanguage::kEnglish);
    EXPECT_EQ(QCoreApplication::translate("MainMenu", "文件(&F)"), QStringLiteral("&File"));
    EXPECT_EQ(LinkText("CardCommands", "复位成功"), "Reset done");
    EXPECT_EQ(WithArgs(LinkText("ProjectTransfer", "共有%1屏，总%2帧需要发送。"), {"2", "9"}),
              "Screens: 2, frames to send: 9.");
    // OpenFailureText renders kNoDevice as the device path followed by the translated reason.
    OpenFailure missing{OpenFailureKind::kNoDevice, 0, "/dev/ttyUSB9", 0, 0};
    EXPECT_EQ(OpenFailureText(missing), "/dev/ttyUSB9: no such device");
    // Texts that are stored stay as they are.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "单行文本"), QStringLiteral("单行文本"));
}

TEST_F(InstalledLanguageTest, Chinese_LeavesTheSourceTexts) {
    // With Chinese selected, every source text comes back unchanged.
    InstallInterfaceTranslations(*qApp, InterfaceLanguage::kChinese);
    EXPECT_EQ(QCoreApplication::translate("MainMenu", "文件(&F)"), QStringLiteral("文件(&F)"));
    EXPECT_EQ(LinkText("CardCommands", "复位成功"), "复位成功");
}

// WithArgs replaces each %n once with argument n, so a %2 inside an inserted argument such as
// 100%2 is not expanded again. A placeholder without an argument, such as %3 here, stays as
// written, and so does a lone percent sign.
TEST(LinkTextTest, WithArgs_ReplacesEachPlaceholderOnce) {
    EXPECT_EQ(WithArgs("%1：%2", {"COM3", "100%2"}), "COM3：100%2");
    EXPECT_EQ(WithArgs("%2 before %1", {"a", "b"}), "b before a");
    EXPECT_EQ(WithArgs("%3 stays, 50% too", {"a"}), "%3 stays, 50% too");
    EXPECT_EQ(LinkText("Any", ""), "");
}

}  // namespace
}  // namespace ledsign
