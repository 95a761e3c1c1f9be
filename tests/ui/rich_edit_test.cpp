/*
 * Tests the rich edit control, which is built on a ScriptedPrompter. They cover the format it
 * types in when empty, the order and enabled state of its context menu, and the kMaxChars cap on
 * typing, pasting, input method commits and RTF loading. Font choice is driven by answers queued
 * on the prompter. Each test gets a fresh fixture; the clipboard is application-wide, so tests
 * that depend on it set or clear it first.
 */
#include "ui/richtext/rich_edit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "ui/common/char_formats.h"
#include "ui/scripted_prompter.h"

namespace ledsign {
namespace {

// QTextCursor::charFormat gives the format of the character just before the cursor, so the cursor
// goes one past the wanted character: CharAt(edit, 0) stands at 1 and reads the first character.
QTextCharFormat CharAt(const CLEDRichEditCtrl& edit, int position) {
    QTextCursor cursor(edit.document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// textCursor returns a copy, so the moved cursor takes effect only once it is handed back; the
// anchor stays at from and the selection runs to to.
void Select(CLEDRichEditCtrl& edit, int from, int to) {
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

void MoveToEnd(CLEDRichEditCtrl& edit) {
    QTextCursor cursor = edit.textCursor();
    cursor.movePosition(QTextCursor::End);
    edit.setTextCursor(cursor);
}

class RichEditTest : public ::testing::Test {
  protected:
    // The menu's items by their text without the mnemonic marker; separators as "-".
    QStringList MenuTexts(QMenu& menu) {
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(u'&'));
        return texts;
    }
    // Enabled state of each item of the menu, by text without the mnemonic marker.
    bool Enabled(QMenu& menu, const QString& text) {
        // An unknown text records a failure as well as returning false, so a renamed item cannot
        // slip through the EXPECT_FALSE checks.
        for (QAction* a : menu.actions()) {
            if (a->text().remove(u'&') == text)
                return a->isEnabled();
        }
        ADD_FAILURE() << "no menu item " << text.toStdString();
        return false;
    }

    // Declared before edit, which takes it in its constructor, because members are built in
    // declaration order.
    test::ScriptedPrompter prompter;
    CLEDRichEditCtrl edit{prompter};
};

TEST_F(RichEditTest, EmptyControl_TypesInTheDefaultFormat) {
    EXPECT_EQ(edit.accessibleName(), QStringLiteral("字幕编辑"));
    QTest::keyClicks(&edit, "a");
    const QTextCharFormat f = CharAt(edit, 0);
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    EXPECT_EQ(f.fontPointSize(), 12);
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    EXPECT_LT(f.fontWeight(), QFont::Bold);
    EXPECT_FALSE(f.fontItalic());
    EXPECT_FALSE(f.fontUnderline());
    EXPECT_FALSE(f.fontStrikeOut());
}

TEST_F(RichEditTest, ContextMenu_ItemsInOrder) {
    std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
    EXPECT_EQ(MenuTexts(*menu),
              (QStringList{"撤销(Z)", "-", "剪贴(X)", "复制(C)", "粘贴(V)", "清除", "-",
                           "选择全部(A)", "-", "修改字体", "插入图片"}));
}

TEST_F(RichEditTest, ContextMenu_EmptyControlGreysUndoAndSelectionCommands) {
    // Emptied so that 粘贴(V) is greyed whatever an earlier test left on the clipboard.
    QApplication::clipboard()->clear();
    std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
    for (const char* text : {"撤销(Z)", "剪贴(X)", "复制(C)", "清除", "粘贴(V)"})
        EXPECT_FALSE(Enabled(*menu, QString::fromUtf8(text))) << text;
    EXPECT_TRUE(Enabled(*menu, QStringLiteral("选择全部(A)")));
    EXPECT_TRUE(Enabled(*menu, QStringLiteral("修改字体")));
}

TEST_F(RichEditTest, ContextMenu_SelectionUndoAndClipboardEnableTheirCommands) {
    QTest::keyClicks(&edit, "abc");
    Select(edit, 0, 2);
    QApplication::clipboard()->setText(QStringLiteral("x"));
    std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
    for (const char* text : {"撤销(Z)", "剪贴(X)", "复制(C)", "清除", "粘贴(V)"})
        EXPECT_TRUE(Enabled(*menu, QString::fromUtf8(text))) << text;
}

TEST_F(RichEditTest, ContextMenu_ClearDeletesOnlyTheSelection) {
    QTest::keyClicks(&edit, "abcd");
    Select(edit, 1, 3);
    std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
    // The item is found by its data code, not its text; with "bc" selected, "abcd" becomes "ad".
    for (QAction* a : menu->actions()) {
        if (a->data().toInt() == kRichEditClear)
            a->trigger();
    }
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("ad"));
}

TEST_F(RichEditTest, TypingAtTheLimit_IsRefused) {
    // One place is left, so of "ab" only "a" fits, and the Return that follows, which would add a
    // second block, is refused.
    edit.setPlainText(QString(CLEDRichEditCtrl::kMaxChars - 1, u'x'));
    MoveToEnd(edit);
    QTest::keyClicks(&edit, "ab");
    EXPECT_EQ(edit.TextLength(), CLEDRichEditCtrl::kMaxChars);
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("xa")));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.document()->blockCount(), 1);

    // Replacing a selection keeps the length and is allowed.
    Select(edit, 0, 1);
    QTest::keyClicks(&edit, "z");
    EXPECT_TRUE(edit.toPlainText().startsWith(u'z'));
    EXPECT_EQ(edit.TextLength(), CLEDRichEditCtrl::kMaxChars);
}

TEST_F(RichEditTest, PastingPastTheLimit_KeepsTheTextAndTheStartOfThePaste) {
    // Four places are left, so of the nine pasted characters only "1234" are kept.
    const QString existing(CLEDRichEditCtrl::kMaxChars - 4, u'x');
    edit.setPlainText(existing);
    MoveToEnd(edit);
    QApplication::clipboard()->setText(QStringLiteral("123456789"));
    edit.paste();
    EXPECT_EQ(edit.toPlainText(), existing + QStringLiteral("1234"));

    edit.paste();  // full: nothing more
    EXPECT_EQ(edit.TextLength(), CLEDRichEditCtrl::kMaxChars);
    // One undo brings back the text from before the first paste, so the refused second paste left
    // no undo step of its own.
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), existing);
}

TEST_F(RichEditTest, InputMethodCommitPastTheLimit_IsCut) {
    edit.setPlainText(QString(CLEDRichEditCtrl::kMaxChars - 1, u'x'));
    MoveToEnd(edit);
    // A commit with no preedit text; with one place left, only its first character is kept.
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(&edit, &event);
    EXPECT_TRUE(edit.toPlainText().endsWith(QStringLiteral("x中")));
    EXPECT_EQ(edit.TextLength(), CLEDRichEditCtrl::kMaxChars);
}

// Laying out a longer text would freeze the window: the control shows what it holds and says
// it cut (the panel keeps the stored text whole).
TEST_F(RichEditTest, LoadingLongText_ShowsWhatTheControlHoldsAndSaysItCut) {
    // 6000 characters are more than the control holds, so LoadRtf returns false, keeps kMaxChars
    // of them and leaves nothing to undo. A text of exactly kMaxChars loads whole and returns
    // true.
    const QByteArray rtf = "{\\rtf1\\ansi " + QByteArray(6000, 'y') + "\\par}";
    EXPECT_FALSE(edit.LoadRtf(rtf));
    EXPECT_EQ(edit.TextLength(), CLEDRichEditCtrl::kMaxChars);
    EXPECT_FALSE(edit.document()->isUndoAvailable());
    EXPECT_TRUE(
        edit.LoadRtf("{\\rtf1\\ansi " + QByteArray(CLEDRichEditCtrl::kMaxChars, 'y') + "\\par}"));
    EXPECT_EQ(edit.TextLength(), CLEDRichEditCtrl::kMaxChars);
}

TEST_F(RichEditTest, ChooseFontWithNothingSelected_AppliesOnlyToTextTypedNext) {
    QTest::keyClicks(&edit, "ab");
    // Only family, size and weight are set, so the typed "c" keeps the red foreground of the
    // default format.
    QTextCharFormat chosen;
    chosen.setFontFamilies(QStringList{QStringLiteral("黑体")});
    chosen.setFontPointSize(20);
    chosen.setFontWeight(QFont::Bold);
    prompter.QueueFont(chosen);
    edit.ChooseFont();
    QTest::keyClicks(&edit, "c");

    for (int i : {0, 1}) {
        // With no selection, the chosen font goes only to the insertion point, so "a" and "b" keep
        // the default 12-point regular format.
        EXPECT_EQ(CharAt(edit, i).fontPointSize(), 12) << i;
        EXPECT_LT(CharAt(edit, i).fontWeight(), QFont::Bold) << i;
    }
    const QTextCharFormat c = CharAt(edit, 2);
    EXPECT_EQ(c.fontFamilies().toStringList(), QStringList{QStringLiteral("黑体")});
    EXPECT_EQ(c.fontPointSize(), 20);
    EXPECT_EQ(c.fontWeight(), QFont::Bold);
    EXPECT_EQ(c.foreground().color(), QColor(255, 0, 0));
}

TEST_F(RichEditTest, ChooseFont_SelectionTakesTheFontAndCancelChangesNothing) {
    QTest::keyClicks(&edit, "abc");
    Select(edit, 1, 2);
    QTextCharFormat chosen;
    chosen.setFontPointSize(30);
    prompter.QueueFont(chosen);
    edit.ChooseFont();
    EXPECT_EQ(CharAt(edit, 0).fontPointSize(), 12);
    EXPECT_EQ(CharAt(edit, 1).fontPointSize(), 30);
    EXPECT_EQ(CharAt(edit, 2).fontPointSize(), 12);

    const QString html = edit.document()->toHtml();
    // std::nullopt is the cancel answer, and the document's HTML, formats included, must come out
    // identical.
    prompter.QueueFont(std::nullopt);
    edit.ChooseFont();
    EXPECT_EQ(edit.document()->toHtml(), html);
}

}  // namespace
}  // namespace ledsign
