/*
 * Tests the font dialog and the choice helpers behind it. A format goes through ChoiceFromFormat,
 * FontDialog and FormatFromChoice, and Describe flattens each result into one string, so a
 * parameterised case compares face, size, weight, italic, underline, strike-out and colour at
 * once, with "-" for any property left unset. Named finds controls by their accessible names, so
 * the tests drive the dialog through its labelled lists, combo boxes, check boxes and buttons.
 * Further tests cover list building, typed sizes, the sample font and the prompter's modal path.
 */
#include "ui/dialogs/font_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "render/font_faces.h"
#include "ui/common/text_panel_lists.h"
#include "ui/dialogs/font_choice.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {
namespace {

// The colour is set only when valid, so the default QColor() leaves the foreground unset; the
// NoColourSetStartsRed case relies on that.
QTextCharFormat Format(const QString& face, double points, QColor color = QColor()) {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{face});
    format.setFontPointSize(points);
    if (color.isValid())
        format.setForeground(color);
    return format;
}

// Every property the dialog sets, as "face size weight i u s #rrggbb"; a property the format
// does not set shows as "-", so a result that would not apply it on merging is caught.
std::string Describe(const QTextCharFormat& f) {
    // For a flag property this gives "-" when it is absent, the given letter when it is set true
    // and "0" when it is set false. For example, italic set false gives "0", and italic never set
    // gives "-".
    const auto flag = [&](QTextFormat::Property p, bool on, const char* text) {
        return !f.hasProperty(p) ? std::string("-") : on ? std::string(text) : std::string("0");
    };
    QStringList parts;
    // All families are joined with commas, so a format that carries more than one family shows
    // every one of them.
    parts << (f.hasProperty(QTextFormat::FontFamilies) ? f.fontFamilies().toStringList().join(',')
                                                       : QStringLiteral("-"));
    parts << (f.hasProperty(QTextFormat::FontPointSize) ? QString::number(f.fontPointSize())
                                                        : QStringLiteral("-"));
    // The weight is QFont's number; in the cases below, 400 is regular and 700 is bold.
    parts << (f.hasProperty(QTextFormat::FontWeight) ? QString::number(f.fontWeight())
                                                     : QStringLiteral("-"));
    parts << QString::fromStdString(flag(QTextFormat::FontItalic, f.fontItalic(), "i"));
    parts << QString::fromStdString(flag(QTextFormat::TextUnderlineStyle, f.fontUnderline(), "u"));
    parts << QString::fromStdString(flag(QTextFormat::FontStrikeOut, f.fontStrikeOut(), "s"));
    // QColor::name() gives lower-case "#rrggbb", so QColor(10, 20, 30) shows as "#0a141e".
    parts << (f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                          : QStringLiteral("-"));
    return parts.join(' ').toStdString();
}

template <typename W>
W* Named(QWidget& parent, const QString& accessibleName) {
    // Returns the first child of type W whose accessible name matches exactly; findChildren
    // searches all descendants, not only direct children.
    for (W* w : parent.findChildren<W*>()) {
        if (w->accessibleName() == accessibleName)
            return w;
    }
    // This records a non-fatal failure and returns null, so every caller asserts on the pointer
    // before using it.
    ADD_FAILURE() << "no control named " << accessibleName.toStdString();
    return nullptr;
}

struct RoundTripCase {
    const char* name;
    QTextCharFormat initial;
    std::string expected;  // Describe() of the result
};

class FontRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(FontRoundTripTest, FormatThroughStateAndDialogUnchanged_ComesBackWhole) {
    const RoundTripCase& c = GetParam();
    // First the pure conversion round trip with no widget, then the dialog built from the same
    // format with no control touched; both must give the same string.
    EXPECT_EQ(Describe(FormatFromChoice(ChoiceFromFormat(c.initial))), c.expected);

    FontDialog dialog(c.initial);
    EXPECT_EQ(Describe(dialog.chosenFormat()), c.expected);
    // The face and colour the format names are what the lists show selected.
    auto* faces = Named<QListWidget>(dialog, QStringLiteral("字体(F)"));
    ASSERT_NE(faces, nullptr);
    ASSERT_NE(faces->currentItem(), nullptr);
    // The selected face must be the choice's face even when it is not installed, as in
    // FaceNotInTheList, where FaceListFor appends it to the list.
    EXPECT_EQ(faces->currentItem()->text(), ChoiceFromFormat(c.initial).face);
    auto* colors = Named<QComboBox>(dialog, QStringLiteral("颜色(C)"));
    ASSERT_NE(colors, nullptr);
    // The colour combo keeps a QColor as item data, so a custom colour such as (10, 20, 30) can be
    // selected only if it was added as an extra item.
    EXPECT_EQ(colors->currentData().value<QColor>(), ChoiceFromFormat(c.initial).color);
}

QTextCharFormat BoldItalicUnderlined() {
    QTextCharFormat f = Format(QStringLiteral("黑体"), 24, QColor(0, 128, 0));
    f.setFontWeight(QFont::Bold);
    f.setFontItalic(true);
    f.setFontUnderline(true);
    return f;
}

QTextCharFormat StruckOut() {
    QTextCharFormat f = Format(QStringLiteral("宋体"), 12, QColor(255, 0, 0));
    f.setFontStrikeOut(true);
    return f;
}

// The expected strings show weight written as 400 even when the initial format sets none, a
// missing colour coming back as red, an empty format becoming 宋体 12 red, and 10.5 points kept as
// long as no size is picked.
INSTANTIATE_TEST_SUITE_P(
    Formats, FontRoundTripTest,
    ::testing::Values(
        RoundTripCase{"SongTi12Red", Format(QStringLiteral("宋体"), 12, QColor(255, 0, 0)),
                      "宋体 12 400 0 0 0 #ff0000"},
        RoundTripCase{"HeiTi24BoldItalicUnderline", BoldItalicUnderlined(),
                      "黑体 24 700 i u 0 #008000"},
        RoundTripCase{"StrikeOut", StruckOut(), "宋体 12 400 0 0 s #ff0000"},
        RoundTripCase{"FaceNotInTheList",
                      Format(QStringLiteral("No Such Face 42"), 16, QColor(255, 255, 0)),
                      "No Such Face 42 16 400 0 0 0 #ffff00"},
        RoundTripCase{"CustomColour", Format(QStringLiteral("宋体"), 12, QColor(10, 20, 30)),
                      "宋体 12 400 0 0 0 #0a141e"},
        RoundTripCase{"NoColourSetStartsRed", Format(QStringLiteral("楷体_GB2312"), 36),
                      "楷体_GB2312 36 400 0 0 0 #ff0000"},
        RoundTripCase{"NothingSetIsSongTi12Red", QTextCharFormat(), "宋体 12 400 0 0 0 #ff0000"},
        RoundTripCase{"HalfPointKeptUntilASizeIsChosen",
                      Format(QStringLiteral("宋体"), 10.5, QColor(0, 0, 255)),
                      "宋体 10.5 400 0 0 0 #0000ff"}),
    [](const auto& info) { return std::string(info.param.name); });

// FaceListFor returns the list unchanged when the face is present and appends a missing face at
// the end. ColorListFor gives 16 named colours, plus a 17th custom entry in last place only for a
// colour outside them.
TEST(FontChoiceTest, FaceAndColourLists_AddWhatTheyLackAtTheEndOnly) {
    const QStringList faces{"A", "宋体"};
    EXPECT_EQ(FaceListFor(faces, QStringLiteral("宋体")), faces);
    EXPECT_EQ(FaceListFor(faces, QStringLiteral("B")), (QStringList{"A", "宋体", "B"}));

    EXPECT_EQ(ColorListFor(QColor(0, 0, 255)).size(), 16u);
    const std::vector<NamedColor> custom = ColorListFor(QColor(1, 2, 3));
    ASSERT_EQ(custom.size(), 17u);
    EXPECT_EQ(custom.back().name, CustomColorName());
    EXPECT_EQ(custom.back().color, QColor(1, 2, 3));
}

TEST(FontChoiceTest, TypedSizes_OnlyWholePointsInRange) {
    struct Case {
        const char* text;
        std::optional<int> size;
    };
    // Accepted sizes are whole numbers from 1 to 1638, with surrounding spaces trimmed. Zero,
    // 1639, empty text, fractions, negatives and letters all give nullopt.
    for (const Case& c :
         {Case{"12", 12}, Case{" 7 ", 7}, Case{"1", 1}, Case{"1638", 1638}, Case{"0", std::nullopt},
          Case{"1639", std::nullopt}, Case{"", std::nullopt}, Case{"10.5", std::nullopt},
          Case{"-3", std::nullopt}, Case{"abc", std::nullopt}})
        EXPECT_EQ(ParsePointSize(QString::fromUtf8(c.text)), c.size) << c.text;
}

TEST(FontChoiceTest, Sample_DrawsTheStoredFaceWithItsInstalledStandIn) {
    FontChoice choice = ChoiceFromFormat(QTextCharFormat());
    choice.setStyle(FontStyle::kBoldItalic);
    const QFont font = SampleFont(choice);
    // The sample font uses the family that ResolveFace maps the face to, while the choice keeps
    // the stored face name unchanged.
    EXPECT_EQ(font.family(), ResolveFace(QStringLiteral("宋体")));
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_EQ(choice.face, QStringLiteral("宋体"));
}

class FontDialogTest : public ::testing::Test {
  protected:
    // Every test here starts from 宋体, 12 points, red.
    const QTextCharFormat initial = Format(QStringLiteral("宋体"), 12, QColor(255, 0, 0));
};

TEST_F(FontDialogTest, ChoosingAColour_ChangesOnlyTheColour) {
    FontDialog dialog(initial);
    auto* colors = Named<QComboBox>(dialog, QStringLiteral("颜色(C)"));
    ASSERT_NE(colors, nullptr);
    // The colour is found by its display name; setting the index in code still updates
    // chosenFormat.
    colors->setCurrentIndex(colors->findText(QStringLiteral("蓝色")));
    EXPECT_EQ(Describe(dialog.chosenFormat()), "宋体 12 400 0 0 0 #0000ff");
}

TEST_F(FontDialogTest, Controls_FoundByTheirLabelsDriveTheResult) {
    FontDialog dialog(initial);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("字体"));
    auto* faces = Named<QListWidget>(dialog, QStringLiteral("字体(F)"));
    auto* styles = Named<QListWidget>(dialog, QStringLiteral("字形(Y)"));
    auto* size = Named<QComboBox>(dialog, QStringLiteral("大小(S)"));
    auto* strike = Named<QCheckBox>(dialog, QStringLiteral("删除线(K)"));
    auto* underline = Named<QCheckBox>(dialog, QStringLiteral("下划线(U)"));
    auto* colors = Named<QComboBox>(dialog, QStringLiteral("颜色(C)"));
    auto* ok = Named<QPushButton>(dialog, QStringLiteral("确定"));
    ASSERT_TRUE(faces && styles && size && strike && underline && colors && ok);
    // The sample is looked up as a plain QWidget, because only its presence is checked.
    EXPECT_NE(Named<QWidget>(dialog, QStringLiteral("示例")), nullptr);
    EXPECT_NE(Named<QPushButton>(dialog, QStringLiteral("取消")), nullptr);

    // The initial face is already in FaceItems, so nothing is appended and the counts match.
    EXPECT_EQ(faces->count(), FaceItems().size());
    EXPECT_EQ(styles->currentItem()->text(), QStringLiteral("常规"));
    EXPECT_EQ(size->currentText(), QStringLiteral("12"));
    EXPECT_EQ(colors->count(), 16);
    EXPECT_EQ(colors->currentText(), QStringLiteral("红色"));

    faces->setCurrentItem(faces->findItems(QStringLiteral("黑体"), Qt::MatchExactly).value(0));
    styles->setCurrentRow(
        styles->row(styles->findItems(QStringLiteral("粗偏斜体"), Qt::MatchExactly).value(0)));
    // The size goes in through the line edit by key clicks, so the validator and the text-change
    // handling see it as typed input.
    size->lineEdit()->clear();
    QTest::keyClicks(size->lineEdit(), "36");
    strike->setChecked(true);
    underline->setChecked(true);
    colors->setCurrentIndex(colors->findText(QStringLiteral("酸橙色")));
    ok->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // 粗偏斜体 gives weight 700 plus italic, and 酸橙色 is #00ff00.
    EXPECT_EQ(Describe(dialog.chosenFormat()), "黑体 36 700 i u s #00ff00");
}

TEST_F(FontDialogTest, SizeField_RefusesLettersAndGreysOkUntilASize) {
    FontDialog dialog(initial);
    auto* size = Named<QComboBox>(dialog, QStringLiteral("大小(S)"));
    ASSERT_NE(size, nullptr);
    size->lineEdit()->clear();
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    // The validator refuses the letter, so only "0" arrives; zero is out of range, so OK stays
    // disabled.
    QTest::keyClicks(size->lineEdit(), "x0");
    EXPECT_EQ(size->currentText(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.choice().pointSize, 12);  // the last good size stays

    // Picking from the list of common sizes gives a size again.
    size->setCurrentIndex(size->findText(QStringLiteral("72")));
    // A size picked from the list runs the same handling as typed text and enables OK again.
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    EXPECT_EQ(dialog.choice().pointSize, 72);
}

TEST_F(FontDialogTest, PrompterDialog_OkReturnsTheFormatAndCancelNone) {
    WidgetPrompter prompter;
    const auto answer = [](bool ok) {
        // The zero-delay timer fires only once ChooseFont's modal loop is running, so the dialog
        // is then the active modal widget and can be clicked.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<FontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            (ok ? dialog->okButton() : dialog->cancelButton())->click();
        });
    };
    const QTextCharFormat start = Format(QStringLiteral("宋体"), 12);

    answer(true);
    const std::optional<QTextCharFormat> chosen = prompter.ChooseFont(nullptr, start);
    ASSERT_TRUE(chosen.has_value());
    // The start format has no colour, so the answer comes back red.
    EXPECT_EQ(Describe(*chosen), "宋体 12 400 0 0 0 #ff0000");

    answer(false);
    // Cancel gives an empty optional rather than the start format.
    EXPECT_FALSE(prompter.ChooseFont(nullptr, start).has_value());
}

}  // namespace
}  // namespace ledsign
