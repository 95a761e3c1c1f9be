#pragma once
// CLEDRichEditCtrl: the rich text entry of the text panel, a QTextEdit with a right-click menu
// (撤销(Z), 剪贴(X), 复制(C), 粘贴(V), 清除, 选择全部(A), 修改字体) and a text limit of 5000
// characters. Formatting applies to the selection when there is one, otherwise to the format
// typed next. "撤销(Z)" undoes the control's own edits since its text was last loaded; the
// project's history (Ctrl+Z, the 编辑 menu) is the window's, not this menu's. UI thread only.
//
// The limit counts characters as the document holds them, a paragraph break as one. Typing
// past it is refused and a paste or drop is cut to what fits; LoadRtf shows no more than the
// limit either, since laying out a longer text would freeze the window, and says when it cut.

#include <QByteArray>
#include <QTextCharFormat>
#include <QTextEdit>

class QMenu;

#include "rtf/picture_file.h"

namespace ledsign {

class Prompter;
struct ImportReport;

// Context menu command ids, kept as each menu action's data.
enum RichEditCommand : int {
    kRichEditUndo = 183,
    kRichEditCut = 184,
    kRichEditCopy = 185,
    kRichEditPaste = 186,
    kRichEditClear = 187,
    kRichEditSelectAll = 188,
    kRichEditFont = 189,
    kRichEditInsertPicture = 190,
};

class CLEDRichEditCtrl : public QTextEdit {
    Q_OBJECT

  public:
    static constexpr int kMaxChars = 5000;

    // prompter answers the font dialog; it must outlive the control.
    CLEDRichEditCtrl(Prompter& prompter, QWidget* parent = nullptr);

    // The context menu as the right button opens it, items enabled by the current state.
    // The caller owns the menu.
    QMenu* CreateContextMenu();
    // 修改字体: the font dialog for the selection or the format typed next.
    void ChooseFont();

    // Replaces the content with RTF (an area's stored text or a file), characters starting
    // from the default format; the caret ends after the text, the undo history is kept only
    // when keepUndo is set. Takes the first kMaxChars characters; false when there were more.
    // What the document held that could not be taken goes to report when given.
    bool LoadRtf(const QByteArray& rtf, bool keepUndo = false, ImportReport* report = nullptr);
    // Cuts the text to kMaxChars characters (never half a surrogate pair); true when there
    // was more. For text loaded from a file, which typing could not have made that long.
    bool CutToLimit();
    // The content as RTF in the area's stored form (code page 936).
    QByteArray SaveRtf() const;

    // The format text starts with when nothing else applies (宋体 12 pt red by default).
    const QTextCharFormat& defaultCharFormat() const { return defaultFormat_; }
    void setDefaultCharFormat(const QTextCharFormat& format);

    // Characters held, each paragraph break counting one.
    int TextLength() const;

    // 插入图片: asks for an image file and the size and dots it is inserted with (made as
    // high as pictureHeight() unless the operator chooses), and inserts it at the caret.
    // Refusals (no room, unreadable or too large a file) are told through the prompter.
    void InsertPictureFile();
    // The height pictures are made when inserted or pasted: the area's, in dots.
    int pictureHeight() const { return pictureHeight_; }
    void setPictureHeight(int dots) { pictureHeight_ = dots > 0 ? dots : 16; }
    // True while a key that types or deletes (or an input method's text) is being handled:
    // the change it makes belongs to a typing burst.
    bool typing() const { return typing_; }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    // Copies carry the selection as RTF too, so pictures keep what makes them pictures.
    QMimeData* createMimeDataFromSelection() const override;

  private:
    // Characters that may still be added in place of the current selection.
    int Room() const;
    // Inserts a picture made for the area, or says why not.
    void InsertMadePicture(const PictureMade& made);

    Prompter& prompter_;
    QTextCharFormat defaultFormat_;
    int pictureHeight_ = 16;
    bool typing_ = false;
};

}  // namespace ledsign
