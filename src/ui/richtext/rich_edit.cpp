#include "ui/richtext/rich_edit.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"
#include "ui/common/char_formats.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {

namespace {

// The characters a key press would insert; 0 for keys that insert nothing.
int InsertedByKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return 1;
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return 0;
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    for (const QChar c : text) {
        if (!c.isPrint() && c != QLatin1Char('\t'))
            return 0;
    }
    return static_cast<int>(text.size());
}

QTextDocumentFragment FragmentOf(const QMimeData& source, bool rich, QTextDocument* resources) {
    const QString richType = QStringLiteral("application/x-qrichtext");
    if (rich && source.hasFormat(richType))
        return QTextDocumentFragment::fromHtml(QString::fromUtf8(source.data(richType)), resources);
    if (rich && source.hasHtml())
        return QTextDocumentFragment::fromHtml(source.html(), resources);
    return QTextDocumentFragment::fromPlainText(source.text());
}

}  // namespace

CLEDRichEditCtrl::CLEDRichEditCtrl(Prompter& prompter, QWidget* parent)
    : QTextEdit(parent), prompter_(prompter), defaultFormat_(DefaultCharFormat()) {
    setAccessibleName(QCoreApplication::translate("RichEdit", "字幕编辑"));
    setTabChangesFocus(false);
    setCurrentCharFormat(defaultFormat_);
}

void CLEDRichEditCtrl::setDefaultCharFormat(const QTextCharFormat& format) {
    defaultFormat_ = format;
    if (document()->isEmpty())
        setCurrentCharFormat(defaultFormat_);
}

int CLEDRichEditCtrl::TextLength() const {
    return document()->characterCount() - 1;
}

int CLEDRichEditCtrl::Room() const {
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    return kMaxChars - (TextLength() - selected);
}

bool CLEDRichEditCtrl::LoadRtf(const QByteArray& rtf, bool keepUndo) {
    const bool whole = ImportRtf(rtf, *document(), defaultFormat_, kMaxChars);
    if (!keepUndo)
        document()->clearUndoRedoStacks();
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    if (document()->isEmpty())
        setCurrentCharFormat(defaultFormat_);
    return whole;
}

bool CLEDRichEditCtrl::CutToLimit() {
    if (TextLength() <= kMaxChars)
        return false;
    int end = kMaxChars;
    if (document()->characterAt(end - 1).isHighSurrogate())
        --end;
    QTextCursor cursor(document());
    cursor.setPosition(end);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return true;
}

QByteArray CLEDRichEditCtrl::SaveRtf() const {
    return ExportRtf(*document());
}

QMenu* CLEDRichEditCtrl::CreateContextMenu() {
    auto* menu = new QMenu(this);
    menu->setAccessibleName(QCoreApplication::translate("RichEdit", "编辑"));
    const bool selected = textCursor().hasSelection();
    const auto add = [&](int id, const QString& text, bool enabled, auto slot) {
        QAction* action = menu->addAction(text, this, slot);
        action->setData(id);
        action->setEnabled(enabled);
    };
    add(kRichEditUndo, QCoreApplication::translate("RichEdit", "撤销(&Z)"),
        document()->isUndoAvailable(), &CLEDRichEditCtrl::undo);
    menu->addSeparator();
    add(kRichEditCut, QCoreApplication::translate("RichEdit", "剪贴(&X)"), selected,
        &CLEDRichEditCtrl::cut);
    add(kRichEditCopy, QCoreApplication::translate("RichEdit", "复制(&C)"), selected,
        &CLEDRichEditCtrl::copy);
    add(kRichEditPaste, QCoreApplication::translate("RichEdit", "粘贴(&V)"), canPaste(),
        &CLEDRichEditCtrl::paste);
    add(kRichEditClear, QCoreApplication::translate("RichEdit", "清除"), selected,
        [this] { textCursor().removeSelectedText(); });
    menu->addSeparator();
    add(kRichEditSelectAll, QCoreApplication::translate("RichEdit", "选择全部(&A)"), true,
        &CLEDRichEditCtrl::selectAll);
    menu->addSeparator();
    add(kRichEditFont, QCoreApplication::translate("RichEdit", "修改字体"), true,
        &CLEDRichEditCtrl::ChooseFont);
    return menu;
}

void CLEDRichEditCtrl::ChooseFont() {
    const std::optional<QTextCharFormat> chosen =
        prompter_.ChooseFont(this, ShownCharFormat(textCursor()));
    if (chosen)
        mergeCurrentCharFormat(*chosen);
}

void CLEDRichEditCtrl::contextMenuEvent(QContextMenuEvent* event) {
    setFocus(Qt::PopupFocusReason);
    QMenu* menu = CreateContextMenu();
    menu->exec(event->globalPos());
    delete menu;
}

void CLEDRichEditCtrl::keyPressEvent(QKeyEvent* event) {
    const int inserted = InsertedByKey(*event);
    if (inserted > 0 && !isReadOnly() && inserted > Room()) {
        event->accept();  // refused: the text is full
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CLEDRichEditCtrl::inputMethodEvent(QInputMethodEvent* event) {
    const int room = Room();
    if (event->commitString().size() > room)
        event->setCommitString(event->commitString().left(qMax(0, room)));
    QTextEdit::inputMethodEvent(event);
}

void CLEDRichEditCtrl::insertFromMimeData(const QMimeData* source) {
    if (!source || isReadOnly())
        return;
    const int room = Room();
    if (room <= 0)
        return;
    QTextDocument incoming;
    QTextCursor incomingCursor(&incoming);
    incomingCursor.insertFragment(FragmentOf(*source, acceptRichText(), document()));
    if (incoming.characterCount() - 1 <= room) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // Too long: keep the part that fits, with its formats.
    incomingCursor.setPosition(0);
    incomingCursor.setPosition(room, QTextCursor::KeepAnchor);
    QTextCursor cursor = textCursor();
    cursor.insertFragment(incomingCursor.selection());
    setTextCursor(cursor);
    ensureCursorVisible();
}

}  // namespace ledsign
