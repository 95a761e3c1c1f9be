/*
 * Tests the icon lookups by rendering each picture and checking its size, that some pixel has
 * non-zero alpha, and that different ids do not render the same image. CommandIcon, NodeIcon and
 * FormatIcon each map an id to an icon and give a null icon for ids outside their own set, so the
 * three id lists also fix which ids have pictures. Further tests check that repeated lookups give
 * the same icon, that the SVG plugin is present, the version string, and the splash and about
 * pixmaps.
 */
#include "ui/common/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <vector>

#include "ui/common/command_ids.h"

namespace ledsign {
namespace {

QImage Render(const QIcon& icon, int size) {
    return icon.pixmap(QSize(size, size)).toImage();
}

bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any pixel with non-zero alpha counts as drawn, so a fully transparent render fails
            // HasInk.
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

// Renders each icon at each size and expects a picture of that size with something drawn.
void ExpectRenders(const QIcon& icon, std::initializer_list<int> sizes) {
    // A null icon would render an empty pixmap, so this is asserted before any size is checked.
    ASSERT_FALSE(icon.isNull());
    for (int size : sizes) {
        SCOPED_TRACE(size);
        const QImage image = Render(icon, size);
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(HasInk(image));
    }
}

// Two table rows pointing at the same drawing show up as equal renders.
void ExpectAllDifferent(const std::vector<int>& ids, QIcon (*iconOf)(int), int size) {
    for (size_t i = 0; i < ids.size(); ++i) {
        for (size_t j = i + 1; j < ids.size(); ++j) {
            // Every pair is compared once; the 17 commands make 136 pairs of renders.
            EXPECT_NE(Render(iconOf(ids[i]), size), Render(iconOf(ids[j]), size))
                << ids[i] << " and " << ids[j] << " share a picture";
        }
    }
}

// Commands that must have a menu picture; each is rendered at 32 and 16 pixels and compared
// pairwise.
const std::vector<int> kCommandsWithPictures = {
    kCmdNew,        kCmdOpen,          kCmdSave,           kCmdSaveAs,   kCmdClose,
    kCmdAddProgram, kCmdAddSingleLine, kCmdAddMultiLine,   kCmdAddClock, kCmdPreview,
    kCmdSyncTime,   kCmdSend,          kCmdScreenSettings, kCmdReset,    kCmdForceOn,
    kCmdForceOff,   kCmdTimedPower,
};

const std::vector<int> kNodePictures = {kPictureGroup, kPictureSingleLine, kPictureMultiLine,
                                        kPictureClock};

const std::vector<int> kFormatCommands = {kCmdBold, kCmdItalic, kCmdUnderline, kCmdStrikeout};

TEST(Icons, SvgSupportIsInstalled) {
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("svg"))
        << "Qt's SVG image format plugin is missing (Debian package libqt6svg6)";
}

TEST(Icons, EveryMenuCommandWithAPictureRendersAt32And16) {
    for (int id : kCommandsWithPictures) {
        SCOPED_TRACE(id);
        ExpectRenders(CommandIcon(id), {32, 16});
    }
    ExpectAllDifferent(kCommandsWithPictures, CommandIcon, 32);
}

TEST(Icons, CommandsWithoutAPictureGetAnEmptyIcon) {
    // The ids include a command without art, a format command (it has a FormatIcon but no
    // CommandIcon), 0, -1 and a node picture id, so the id sets of the lookups do not cross.
    for (int id : {int(kCmdAbout), int(kCmdDeleteProgram), int(kCmdDeleteArea), int(kCmdBold), 0,
                   -1, int(kPictureGroup)}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(CommandIcon(id).isNull());
    }
}

TEST(Icons, EveryTreeNodeKindRendersAndUnknownKindsGetNone) {
    for (int picture : kNodePictures) {
        SCOPED_TRACE(picture);
        ExpectRenders(NodeIcon(picture), {16, 32});
    }
    ExpectAllDifferent(kNodePictures, NodeIcon, 16);
    // An id outside the node pictures, and a command id, both give no node icon.
    EXPECT_TRUE(NodeIcon(152).isNull());
    EXPECT_TRUE(NodeIcon(kCmdOpen).isNull());
}

// A new icon of the same file would render into the pixmap cache again under keys of its own:
// the tree, rebuilt on every Open and New, then filled that cache with pictures of dead icons.
TEST(Icons, EachPictureIsOneIconForTheWholeRun) {
    // Equal cache keys on two calls show the same icon is handed back each time, not a new one
    // built from the file.
    for (int picture : kNodePictures)
        EXPECT_EQ(NodeIcon(picture).cacheKey(), NodeIcon(picture).cacheKey()) << picture;
    EXPECT_EQ(CommandIcon(kCmdOpen).cacheKey(), CommandIcon(kCmdOpen).cacheKey());
    EXPECT_EQ(AppIcon().cacheKey(), AppIcon().cacheKey());
}

TEST(Icons, ExpandButtonsRenderAt11AndDifferByState) {
    ExpectRenders(ExpandButtonIcon(false), {11});
    ExpectRenders(ExpandButtonIcon(true), {11});
    // The closed and open buttons must differ in at least one pixel at their only size.
    EXPECT_NE(Render(ExpandButtonIcon(false), 11), Render(ExpandButtonIcon(true), 11));
}

TEST(Icons, FormattingButtonsRenderAt18AndOtherCommandsGetNone) {
    for (int id : kFormatCommands) {
        SCOPED_TRACE(id);
        ExpectRenders(FormatIcon(id), {18});
    }
    ExpectAllDifferent(kFormatCommands, FormatIcon, 18);
    EXPECT_TRUE(FormatIcon(kCmdOpen).isNull());
}

TEST(Icons, AppIconRendersFromMenuSizeToDesktopSize) {
    ExpectRenders(AppIcon(), {16, 32, 48, 128});
}

TEST(Icons, ProgramVersionIsTheBuildsDottedVersion) {
    // The whole string must be three dot-separated numbers, such as "1.2.3".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(ProgramVersion())
                    .hasMatch())
        << ProgramVersion().toStdString();
}

TEST(Icons, SplashAndAboutPicturesAreOpaqueAndCarryTheVersion) {
    struct Case {
        const char* name;
        QPixmap (*picture)();
        const char* drawing;
    };
    for (const Case& c : {Case{"splash", SplashPicture, ":/pictures/splash.svg"},
                          Case{"about", AboutPicture, ":/pictures/about.svg"}}) {
        SCOPED_TRACE(c.name);
        const QPixmap pixmap = c.picture();
        ASSERT_FALSE(pixmap.isNull());
        // deviceIndependentSize keeps the check at 425 × 280 whatever the pixmap's device pixel
        // ratio.
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(425, 280));
        const QImage image = pixmap.toImage();
        for (QPoint corner : {QPoint(0, 0), QPoint(424, 0), QPoint(0, 279), QPoint(424, 279)}) {
            // All four corners must be fully opaque, which shows the picture has no transparent
            // margin.
            EXPECT_EQ(qAlpha(image.pixel(corner)), 255) << corner.x() << "," << corner.y();
        }
        // The bare drawing has no version; the picture must show more than the drawing.
        const QImage drawing = QIcon(QString::fromLatin1(c.drawing))
                                   .pixmap(QSize(425, 280))
                                   .toImage()
                                   .convertToFormat(image.format());
        ASSERT_EQ(drawing.size(), image.size());
        // The picture differs from the bare drawing, which is the sign that something such as the
        // version was drawn over it.
        EXPECT_NE(drawing, image);
    }
}

}  // namespace
}  // namespace ledsign
