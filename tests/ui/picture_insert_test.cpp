// 插入图片 and pasting a picture into the text control: the dialog's choices, refusals, and
// the same card pages by every road.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include "model/text_area.h"
#include "render/page_bits.h"
#include "render/text_area_draw.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_picture.h"
#include "ui/dialogs/picture_dialog.h"
#include "ui/richtext/rich_edit.h"
#include "ui/scripted_prompter.h"

namespace ledsign {
namespace {

// A 48×24 picture with a black background, a white square and a grey block, so the dot conversion
// has three tones to work on.
QImage Logo() {
    QImage logo(48, 24, QImage::Format_RGB32);
    logo.fill(Qt::black);
    QPainter painter(&logo);
    painter.fillRect(QRect(2, 2, 20, 20), Qt::white);
    painter.fillRect(QRect(26, 6, 18, 12), QColor(180, 180, 180));
    return logo;
}

// Puts the RTF into a single-line area 96 dots wide and 24 high and builds its card data. Only the
// dot bytes are returned, so two RTFs compare equal when they give the same pages.
ByteVector CardDots(const QByteArray& rtf) {
    CText area(kAreaSingleLine, kAreaMargin, kAreaMargin, kAreaMargin + 96, kAreaMargin + 24);
    area.SetRichTextBytes(rtf.toStdString());
    ByteVector dots;
    ByteVector entries;
    BuildTextCardData(area, dots, entries);
    return dots;
}

// Each inline image occupies one U+FFFC character in the plain text, so counting those counts
// pictures.
int Pictures(const QTextDocument& document) {
    return static_cast<int>(document.toPlainText().count(QChar(QChar::ObjectReplacementCharacter)));
}

class PictureInsertTest : public ::testing::Test {
  protected:
    // The logo is saved as a PNG for the file-based roads. The editor's picture height of 24
    // matches the area height used by `CardDots`.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("logo.png"));
        ASSERT_TRUE(Logo().save(path));
        edit.setPictureHeight(24);
    }

    QTemporaryDir dir;
    QString path;
    test::ScriptedPrompter prompter;
    // Declared after `prompter` because the editor is built with a reference to it.
    CLEDRichEditCtrl edit{prompter};
};

TEST_F(PictureInsertTest, InsertAndPaste_GiveTheSameCardPagesAsTheFileRoad) {
    // 插入图片 with the dialog's defaults: as high as the area.
    prompter.QueueFile(path);
    // The dialog's default is the logo's own 48×24, since it is already as high as the area.
    prompter.QueueExec([](QDialog& dialog) {
        auto& picture = dynamic_cast<CDiaInsertPicture&>(dialog);
        EXPECT_EQ(picture.choice().size(), QSize(48, 24));
        EXPECT_FALSE(picture.previewDots().isNull());
        return int(QDialog::Accepted);
    });
    edit.InsertPictureFile();
    ASSERT_EQ(Pictures(*edit.document()), 1);
    // The dots from the insert road become the reference the other two roads must match.
    const ByteVector inserted = CardDots(edit.SaveRtf());

    // The file road without the editor.
    PictureRequest fit;
    // The same height the editor was given, so `PictureFromFile` fits the picture the same way.
    fit.areaHeight = 24;
    const PictureMade made = PictureFromFile(path, fit);
    ASSERT_TRUE(made.picture);
    QTextDocument document;
    QTextCursor cursor(&document);
    // Inserting with the editor's default character format keeps the text formatting the same as
    // in the editor.
    InsertPicture(cursor, *made.picture, edit.defaultCharFormat());
    EXPECT_TRUE(CardDots(ExportRtf(document)) == inserted);

    // Paste of the same picture from the clipboard.
    CLEDRichEditCtrl pasted{prompter};
    pasted.setPictureHeight(24);
    // `setMimeData` hands ownership to the clipboard, so this object is not deleted here.
    auto* mime = new QMimeData;
    mime->setImageData(Logo());
    QApplication::clipboard()->setMimeData(mime);
    ASSERT_TRUE(pasted.canPaste());
    pasted.paste();
    ASSERT_EQ(Pictures(*pasted.document()), 1);
    EXPECT_TRUE(CardDots(pasted.SaveRtf()) == inserted);
    // None of the three roads may have shown an "inform" message.
    for (const auto& asked : prompter.asked())
        EXPECT_NE(asked.kind, QStringLiteral("inform")) << asked.text.toStdString();
}

TEST_F(PictureInsertTest, DialogChoices_AreStoredWithThePicture) {
    prompter.QueueFile(path);
    prompter.QueueExec([](QDialog& dialog) {
        auto& picture = dynamic_cast<CDiaInsertPicture&>(dialog);
        picture.heightBox()->setValue(12);  // width follows: 24
        // Index 2 is stored as `kDiffusion`, as the check below shows. With that method the level
        // box is disabled.
        picture.methodList()->setCurrentIndex(2);
        picture.invertCheck()->setChecked(true);
        EXPECT_EQ(picture.widthBox()->value(), 24);
        EXPECT_FALSE(picture.levelBox()->isEnabled());
        return int(QDialog::Accepted);
    });
    edit.InsertPictureFile();
    QTextCursor cursor(edit.document());
    // `charFormat` reports the format of the character before the cursor, so moving one step reads
    // the picture's format.
    cursor.movePosition(QTextCursor::NextCharacter);
    const std::optional<RtfPicture> picture = PictureOfFormat(cursor.charFormat());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth, 24);
    EXPECT_EQ(picture->pixelHeight, 12);
    // The level keeps its 128 default, while the method and the inversion are what the dialog set.
    EXPECT_EQ(picture->dots, (DotOptions{DotOptions::kDiffusion, 128, true}));

    // Cancelled: nothing more.
    prompter.QueueFile(path);
    // Rejecting the dialog leaves the document with its one picture.
    prompter.QueueExec([](QDialog&) { return int(QDialog::Rejected); });
    edit.InsertPictureFile();
    EXPECT_EQ(Pictures(*edit.document()), 1);
}

TEST_F(PictureInsertTest, CopiedWithinTheEditor_StaysAPicture) {
    QTextCursor cursor = edit.textCursor();
    PictureRequest fit;
    fit.areaHeight = 24;
    // Inserted directly, without the dialog, as in the file road of the first test.
    InsertPicture(cursor, *PictureFromFile(path, fit).picture, edit.defaultCharFormat());
    edit.selectAll();
    edit.copy();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // The copy carries the editor's own MIME type, with RTF that embeds the PNG data.
    EXPECT_TRUE(copied->hasFormat(QStringLiteral("application/x-ledsign-rtf")))
        << copied->formats().join(' ').toStdString();
    EXPECT_TRUE(copied->data(QStringLiteral("application/x-ledsign-rtf")).contains("pngblip"));
    // Pasting at the end leaves the copied picture at position 0 and the pasted one at 1.
    cursor.movePosition(QTextCursor::End);
    edit.setTextCursor(cursor);
    edit.paste();
    ASSERT_EQ(Pictures(*edit.document()), 2);
    EXPECT_EQ(edit.SaveRtf().count("\\pngblip"), 2);
    // Both are shown in the editor.
    QTextCursor second(edit.document());
    // At position 2 the character before the cursor is the pasted picture. Its image name must
    // resolve to a resource the document holds, or the editor would show nothing.
    second.setPosition(2);
    const QString name = second.charFormat().toImageFormat().name();
    EXPECT_FALSE(edit.document()->resource(QTextDocument::ImageResource, QUrl(name)).isNull());
}

TEST_F(PictureInsertTest, Refusals_AreToldAndInsertNothing) {
    // A file named as a PNG but holding text. The refusal message names the file.
    const QString words = dir.filePath(QStringLiteral("words.png"));
    QFile file(words);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no picture here");
    file.close();
    prompter.QueueFile(words);
    edit.InsertPictureFile();
    EXPECT_TRUE(prompter.LastText().contains(QStringLiteral("words.png")))
        << prompter.LastText().toStdString();

    // A full text takes no picture.
    edit.setPlainText(QString(CLEDRichEditCtrl::kMaxChars, u'x'));
    // With the text at `kMaxChars`, inserting is refused with its own message and no picture is
    // added.
    edit.InsertPictureFile();
    EXPECT_TRUE(prompter.LastText().contains(QStringLiteral("不能再插入图片")));
    EXPECT_EQ(Pictures(*edit.document()), 0);
}

TEST(PictureChoiceTest, FitsTheAreaAndKeepsTheAspectUnlessTold) {
    // A 4000×3000 source fitted to height 128 keeps 4:3: 4000·128/3000 = 170.67, which becomes
    // 171.
    PictureChoice choice(QSize(4000, 3000), 128);
    EXPECT_EQ(choice.size(), QSize(171, 128));
    // With the aspect kept, width 400 gives height 400·3000/4000 = 300.
    choice.SetWidth(400);
    EXPECT_EQ(choice.size(), QSize(400, 300));
    choice.SetKeepAspect(false);
    // With the aspect freed, setting the height leaves the width at 400.
    choice.SetHeight(64);
    EXPECT_EQ(choice.size(), QSize(400, 64));
    // An oversized width is held at `kMaxSide`.
    choice.SetWidth(100000);
    EXPECT_EQ(choice.size().width(), CDiaInsertPicture::kMaxSide);
    // The request built from the choice carries the same size.
    EXPECT_EQ(choice.Request().size, choice.size());
}

}  // namespace
}  // namespace ledsign
