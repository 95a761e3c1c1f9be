/*
 * Implements the text panel's rich entry around a 5000-character cap. Keys, input method commits,
 * pastes, drops and picture insertions each ask Room(), which treats the selection as replaced,
 * and refuse or trim whatever would pass the cap. Copies add an RTF export of the selection to
 * Qt's formats. Rich pastes prefer that RTF and read it back with the same ImportRtf reader that
 * LoadRtf uses. Every picture path, whether from a file through the prompter's dialogs or from a
 * clipboard image, ends in InsertMadePicture.
 */
#include "ui/richtext/rich_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <algorithm>
#include <memory>

#include <QImageReader>

#include "render/picture_dots.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"
#include "rtf/rtf_picture.h"
#include "ui/common/char_formats.h"
#include "ui/dialogs/picture_dialog.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {

namespace {

// The characters a key press would insert; 0 for keys that insert nothing.
int InsertedByKey(const QKeyEvent& event) {
    // Return or Enter inserts one paragraph break; this is tested before the shortcut check, so
    // Ctrl+Enter still counts one.
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        return 1;
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return 0;
    const QString text = event.text();
    if (text.isEmpty())
        return 0;
    // A single control character other than tab makes the whole key count as inserting nothing.
    for (const QChar c : text) {
        if (!c.isPrint() && c != QLatin1Char('\t'))
            return 0;
    }
    // QString size counts UTF-16 units, as document positions do, so a character outside the BMP
    // counts two.
    return static_cast<int>(text.size());
}

// The selection as the area stores it: HTML cannot carry a picture's data.
const QString kRtfMimeType = QStringLiteral("application/x-ledsign-rtf");

// Sources are preferred in order: this program's RTF, Qt rich text, HTML, then plain text, which
// is the only one used when rich is false; base is the RTF import's starting format.
QTextDocumentFragment FragmentOf(const QMimeData& source, bool rich, QTextDocument* resources,
                                 const QTextCharFormat& base) {
    if (rich && source.hasFormat(kRtfMimeType)) {
        QTextDocument incoming;
        ImportRtf(source.data(kRtfMimeType), incoming, base);
        return QTextDocumentFragment(&incoming);
    }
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
    // Tab inserts a tab character instead of moving focus.
    setTabChangesFocus(false);
    setCurrentCharFormat(defaultFormat_);
}

void CLEDRichEditCtrl::setDefaultCharFormat(const QTextCharFormat& format) {
    defaultFormat_ = format;
    // Only an empty document adopts the new format for typing; existing text keeps its own
    // formats.
    if (document()->isEmpty())
        setCurrentCharFormat(defaultFormat_);
}

int CLEDRichEditCtrl::TextLength() const {
    // characterCount includes the final paragraph separator: an empty document gives 1 − 1 = 0,
    // and the two lines "ab" and "cd" give 6 − 1 = 5.
    return document()->characterCount() - 1;
}

int CLEDRichEditCtrl::Room() const {
    const QTextCursor cursor = textCursor();
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    // The selection counts as replaced: with 4990 characters and 20 selected, room is 5000 − 4970
    // = 30. Text over the limit gives a negative room.
    return kMaxChars - (TextLength() - selected);
}

bool CLEDRichEditCtrl::LoadRtf(const QByteArray& rtf, bool keepUndo, ImportReport* report) {
    const bool whole = ImportRtf(rtf, *document(), defaultFormat_, kMaxChars, report);
    // Clearing the stacks keeps undo from stepping back into the content held before loading.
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
    // Example: if position 4999 holds a high surrogate, the cut starts at 4999 so that the pair's
    // low half is not left alone.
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
    // Each action keeps its RichEditCommand id as data and takes its enabled state at the moment
    // the menu is built.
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
    add(kRichEditInsertPicture, QCoreApplication::translate("RichEdit", "插入图片"), !isReadOnly(),
        &CLEDRichEditCtrl::InsertPictureFile);
    return menu;
}

void CLEDRichEditCtrl::ChooseFont() {
    const std::optional<QTextCharFormat> chosen =
        prompter_.ChooseFont(this, ShownCharFormat(textCursor()));
    if (chosen)
        mergeCurrentCharFormat(*chosen);
}

namespace {

const QString kNoRoomText =
    QCoreApplication::translate("RichEdit", "文本已有%1个字符，不能再插入图片。")
        .arg(CLEDRichEditCtrl::kMaxChars);

// The picture decoded small enough for the dialog's preview; null when it cannot be read.
QImage PreviewSample(const QString& path, QSize natural) {
    PictureRequest request;
    // Example: a 2000×500 picture is scaled to 512×128, while a 300×200 picture is kept as it is,
    // since scaling would enlarge it.
    request.size = natural.scaled(QSize(512, 256), Qt::KeepAspectRatio);
    if (natural.width() <= 512 && natural.height() <= 256)
        request.size = natural;
    const PictureMade made = PictureFromFile(path, request);
    return made.picture ? DecodePicture(*made.picture) : QImage();
}

}  // namespace

void CLEDRichEditCtrl::InsertPictureFile() {
    if (isReadOnly())
        return;
    // Room is checked before any dialog, so a full text asks nothing of the operator.
    if (Room() < 1) {
        prompter_.Inform(this, kNoRoomText);
        return;
    }
    FileDialogSpec spec;
    spec.filter = QCoreApplication::translate("RichEdit",
                                              "图片(*.png *.bmp *.gif *.jpg *.jpeg *.svg *.svgz)");
    const QString path = prompter_.OpenFileName(this, spec);
    if (path.isEmpty())
        return;
    const QSize natural = PictureFileSize(path);
    // With no usable size the dialog is skipped and the file is made at the area's height.
    if (!natural.isValid() || natural.isEmpty()) {
        PictureRequest fit;
        fit.areaHeight = pictureHeight_;
        InsertMadePicture(PictureFromFile(path, fit));  // says why it cannot be read
        return;
    }
    CDiaInsertPicture dialog(natural, pictureHeight_, PreviewSample(path, natural), this);
    if (prompter_.Exec(dialog) != QDialog::Accepted)
        return;
    InsertMadePicture(PictureFromFile(path, dialog.choice().Request()));
}

void CLEDRichEditCtrl::InsertMadePicture(const PictureMade& made) {
    if (!made.picture) {
        prompter_.Inform(this, made.error);
        return;
    }
    // Checked again because pastes reach here without going through InsertPictureFile's check.
    if (Room() < 1) {
        prompter_.Inform(this, kNoRoomText);
        return;
    }
    QTextCursor cursor = textCursor();
    QTextCharFormat format = currentCharFormat();
    // A format taken from a picture at the caret is replaced by the default text format.
    if (format.isImageFormat())
        format = defaultFormat_;
    if (!InsertPicture(cursor, *made.picture, format)) {
        prompter_.Inform(this, QCoreApplication::translate("RichEdit", "图片无法显示，没有插入。"));
        return;
    }
    // Setting the edited cursor back puts the caret where InsertPicture left it.
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool CLEDRichEditCtrl::canInsertFromMimeData(const QMimeData* source) const {
    return (source && source->hasImage()) || QTextEdit::canInsertFromMimeData(source);
}

void CLEDRichEditCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // Takes focus before the menu opens; the menu is deleted after exec returns, since its caller
    // owns it.
    setFocus(Qt::PopupFocusReason);
    QMenu* menu = CreateContextMenu();
    menu->exec(event->globalPos());
    delete menu;
}

void CLEDRichEditCtrl::keyPressEvent(QKeyEvent* event) {
    const int inserted = InsertedByKey(*event);
    // Read-only controls skip the check and leave the key to QTextEdit. Example: with the text
    // full and three characters selected, room is 3, so one typed character may replace them.
    if (inserted > 0 && !isReadOnly() && inserted > Room()) {
        event->accept();  // refused: the text is full
        return;
    }
    const bool deletes = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    // typing_ is set only while QTextEdit handles the key, so change notifications raised inside
    // see typing() true; the rollback restores the old value afterwards.
    QScopedValueRollback<bool> typing(typing_, inserted > 0 || deletes);
    QTextEdit::keyPressEvent(event);
}

void CLEDRichEditCtrl::inputMethodEvent(QInputMethodEvent* event) {
    const int room = Room();
    if (event->commitString().size() > room)
        event->setCommitString(event->commitString().left(qMax(0, room)));
    QScopedValueRollback<bool> typing(typing_, true);
    QTextEdit::inputMethodEvent(event);
}

void CLEDRichEditCtrl::insertFromMimeData(const QMimeData* source) {
    if (!source || isReadOnly())
        return;
    // A picture copied from another program, made as high as the area.
    if (source->hasImage() && !source->hasText()) {
        PictureRequest fit;
        fit.areaHeight = pictureHeight_;
        InsertMadePicture(PictureFromImage(qvariant_cast<QImage>(source->imageData()), fit));
        return;
    }
    int room = Room();
    // With no room left, the paste is dropped without a message.
    if (room <= 0)
        return;
    QTextDocument incoming;
    QTextCursor incomingCursor(&incoming);
    incomingCursor.insertFragment(
        FragmentOf(*source, acceptRichText(), document(), currentCharFormat()));
    // Plain sources that are short enough go to QTextEdit unchanged; this program's RTF always
    // takes the fragment path below so its own import is used.
    if (incoming.characterCount() - 1 <= room && !source->hasFormat(kRtfMimeType)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    room = std::min(room, incoming.characterCount() - 1);
    // Too long: keep the part that fits, with its formats.
    incomingCursor.setPosition(0);
    incomingCursor.setPosition(room, QTextCursor::KeepAnchor);
    QTextCursor cursor = textCursor();
    cursor.insertFragment(incomingCursor.selection());
    RestorePictureImages(*document());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* CLEDRichEditCtrl::createMimeDataFromSelection() const {
    // Qt's own data lists a fixed set of formats; a plain copy of it takes one more.
    const std::unique_ptr<QMimeData> standard(QTextEdit::createMimeDataFromSelection());
    auto* data = new QMimeData;
    if (standard) {
        for (const QString& format : standard->formats())
            data->setData(format, standard->data(format));
    }
    // The RTF is exported from a separate document holding only the selection; without a selection
    // the data carries only Qt's formats.
    if (textCursor().hasSelection()) {
        QTextDocument selection;
        QTextCursor(&selection).insertFragment(textCursor().selection());
        data->setData(kRtfMimeType, ExportRtf(selection));
    }
    // Ownership of the returned data passes to the caller, as QTextEdit's contract for this
    // override requires.
    return data;
}

}  // namespace ledsign
