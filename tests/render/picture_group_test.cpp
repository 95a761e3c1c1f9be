// The RTF picture group, read and written, and the picture runs the rich text reader makes
// of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_fixture.h"
#include "render/picture_group.h"
#include "render/rich_text_reader.h"
#include "render/run_text.h"

namespace ledsign {
namespace {

// ReadPictureGroup reads text that starts just after "\pict". It advances `position` to where it
// stopped, which Read returns through `end` when asked.
RtfPicture Read(const std::string& afterPict, size_t* end = nullptr) {
    size_t position = 0;
    RtfPicture picture = ReadPictureGroup(afterPict, position);
    if (end)
        *end = position;
    return picture;
}

TEST(PictureGroupTest, PandocForm_GivesKindSizesAndDataAndStopsOnTheClosingBrace) {
    size_t end = 0;
    // The hex data may be broken by a line feed. The 'x' after the brace must be left unread.
    const std::string group =
        "\\pngblip\\picw40\\pich20\\picwgoal800\\pichgoal400 89504e47\n0d0a}x";
    const RtfPicture picture = Read(group, &end);
    EXPECT_EQ(picture.kind, RtfPicture::kPng);
    EXPECT_EQ(picture.data, std::string("\x89PNG\r\n", 6));
    EXPECT_EQ(picture.pixelWidth, 40);
    EXPECT_EQ(picture.pixelHeight, 20);
    EXPECT_EQ(picture.goalWidthTwips, 800);
    EXPECT_EQ(picture.goalHeightTwips, 400);
    // Reading stops on the closing brace itself rather than past it, so the caller can close the
    // group.
    EXPECT_EQ(end, group.find('}'));
}

TEST(PictureGroupTest, KindsAndInnerGroups) {
    struct Case {
        std::string group;
        RtfPicture::Kind kind;
        std::string data;
        DotOptions dots;
    };
    // Metafile kinds are marked unsupported, but their data is still read. When ledsigndots gives
    // no threshold, the threshold is 128.
    const std::vector<Case> cases = {
        {"\\jpegblip ffd8}", RtfPicture::kJpeg, "\xff\xd8", {}},
        {"\\dibitmap0 2800}", RtfPicture::kDib, std::string("\x28\x00", 2), {}},
        {"\\wmetafile8 0100}", RtfPicture::kUnsupported, std::string("\x01\x00", 2), {}},
        {"\\emfblip 0100}", RtfPicture::kUnsupported, std::string("\x01\x00", 2), {}},
        // Hexadecimal-looking words of inner groups are no data.
        {"{\\*\\blipuid abcdef}\\pngblip 01}", RtfPicture::kPng, "\x01", {}},
        {"{\\*\\picprop{\\sp{\\sn a}{\\sv b}}}\\pngblip 02}", RtfPicture::kPng, "\x02", {}},
        {"{\\*\\ledsigndots\\ordered\\invert}\\pngblip 03}",
         RtfPicture::kPng,
         "\x03",
         {DotOptions::kOrdered, 128, true}},
        {"{\\*\\ledsigndots\\threshold200}\\pngblip 04}",
         RtfPicture::kPng,
         "\x04",
         {DotOptions::kThreshold, 200, false}},
        {"{\\*\\ledsigndots\\diffusion\\unknown5}\\pngblip 05}",
         RtfPicture::kPng,
         "\x05",
         {DotOptions::kDiffusion, 128, false}},
        {"{\\*\\ledsigndots\\threshold999}\\pngblip 06}",
         RtfPicture::kPng,
         "\x06",
         {DotOptions::kThreshold, 255, false}},
        // \binN: raw bytes, braces among them.
        {"\\pngblip\\bin3 }{\\}", RtfPicture::kPng, "}{\\", {}},
        // An odd digit at the end is dropped.
        {"\\pngblip 0a0}", RtfPicture::kPng, "\x0a", {}},
    };
    for (const Case& c : cases) {
        size_t end = 0;
        const RtfPicture picture = Read(c.group, &end);
        EXPECT_EQ(picture.kind, c.kind) << c.group;
        EXPECT_EQ(picture.data, c.data) << c.group;
        EXPECT_EQ(picture.dots, c.dots) << c.group;
        // Each case ends on its last character, the closing brace.
        EXPECT_EQ(end, c.group.size() - 1) << c.group;
    }
}

TEST(PictureGroupTest, MalformedInput_NeverReadsPastTheEnd) {
    // These inputs are cut off, unclosed, or have out-of-range numbers. Each must leave the
    // position inside the input and the pixel width not negative.
    const std::vector<std::string> inputs = {
        "",
        "\\",
        "\\pngblip",
        "\\pngblip 0",
        "{\\*\\ledsigndots",
        "\\bin99 ab",
        "\\'",
        "{{{{",
        "\\picw-5\\pich99999999999999 00",
    };
    for (const std::string& input : inputs) {
        size_t end = 0;
        const RtfPicture picture = Read(input, &end);
        EXPECT_LE(end, input.size()) << input;
        EXPECT_GE(picture.pixelWidth, 0) << input;
    }
}

TEST(PictureGroupTest, DataBeyondTheBound_IsRefusedNotKept) {
    // 2 × (kMaxPictureBytes + 1) hex digits decode to one byte over the bound. The picture is then
    // marked too large, and its data is dropped.
    const std::string digits(2 * (kMaxPictureBytes + 1), 'a');
    const RtfPicture picture = Read("\\pngblip " + digits + "}");
    EXPECT_TRUE(picture.tooLarge);
    EXPECT_TRUE(picture.data.empty());
    EXPECT_FALSE(picture.usable());

    // Exactly kMaxPictureBytes bytes is still accepted.
    const RtfPicture atBound = Read("\\pngblip " + std::string(2 * kMaxPictureBytes, 'a') + "}");
    EXPECT_FALSE(atBound.tooLarge);
    EXPECT_EQ(atBound.data.size(), kMaxPictureBytes);
}

TEST(PictureGroupTest, Written_ReadsBackTheSame) {
    RtfPicture picture;
    picture.kind = RtfPicture::kPng;
    picture.data = std::string(300, '\xA5');
    picture.pixelWidth = 171;
    picture.pixelHeight = 128;
    picture.goalWidthTwips = 2565;
    picture.goalHeightTwips = 1920;
    for (const DotOptions dots : {DotOptions{}, DotOptions{DotOptions::kThreshold, 90, true},
                                  DotOptions{DotOptions::kOrdered, 128, false},
                                  DotOptions{DotOptions::kDiffusion, 128, true}}) {
        picture.dots = dots;
        const std::string group = WritePictureGroup(picture);
        // "{\pict" is six characters long, so reading resumes at position 6 below, just where
        // ReadPictureGroup expects to start.
        ASSERT_TRUE(group.starts_with("{\\pict"));
        // The ledsigndots group is written only for options other than the defaults.
        EXPECT_EQ(group.find("ledsigndots") != std::string::npos, dots != DotOptions{});
        size_t position = 6;
        const RtfPicture back = ReadPictureGroup(group, position);
        EXPECT_EQ(position, group.size() - 1);
        EXPECT_EQ(back.kind, picture.kind);
        EXPECT_EQ(back.data, picture.data);
        EXPECT_EQ(back.pixelWidth, 171);
        EXPECT_EQ(back.goalHeightTwips, 1920);
        EXPECT_EQ(back.dots, dots);
    }
    picture.kind = RtfPicture::kUnsupported;
    // A kind that cannot be written gives an empty group.
    EXPECT_EQ(WritePictureGroup(picture), "");
}

// Runs as (text with pictures shown as '#', has picture).
std::vector<std::string> Runs(const std::string& rtf) {
    RichTextReader reader(rtf);
    // PrepareScan is called before the first NextRun. Runs are then taken until NextRun reports
    // anything but kRun.
    reader.PrepareScan();
    std::vector<std::string> runs;
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        QString text = DecodeRunText(run.text);
        // A picture run holds kPictureCharacter in its text. Here it is shown as '#', and the run
        // is tagged "[picture]".
        if (run.picture)
            text.replace(QChar(kPictureCharacter), QChar('#'));
        runs.push_back(text.toStdString() + (run.picture ? "[picture]" : ""));
    }
    return runs;
}

TEST(PictureRunTest, PictureBetweenTexts_IsARunOfItsOwn) {
    // An empty rect leaves the 4 × 4 image all black, which is still a valid PNG picture.
    const std::string group = WritePictureGroup(test::PngPicture(test::BoxImage(4, 4, {})));
    EXPECT_EQ(Runs(test::DocumentWithPicture("AB", group, "CD")),
              (std::vector<std::string>{"AB", "#[picture]", "CD"}));
    // Line feeds before a picture end their lines as text; the picture follows alone.
    EXPECT_EQ(Runs(test::DocumentWithPicture("AB\\par ", group, "CD")),
              (std::vector<std::string>{"AB", "\n", "#[picture]", "CD"}));
}

TEST(PictureRunTest, WordProcessorForms_GiveOnePictureEach) {
    const std::string png = WritePictureGroup(test::PngPicture(test::BoxImage(4, 4, {})));
    // The shape form carries the PNG inside \shppict and a metafile in \nonshppict. Only one
    // picture run is expected from the pair.
    const std::string shape = "{\\*\\shppict" + png + "}{\\nonshppict{\\pict\\wmetafile8 0100}}";
    EXPECT_EQ(Runs(test::DocumentWithPicture("A", shape, "B")),
              (std::vector<std::string>{"A", "#[picture]", "B"}));
    // Kinds nobody here decodes, and damaged data, are passed over as before.
    EXPECT_EQ(Runs(test::DocumentWithPicture("A", "{\\pict\\wmetafile8 0100}", "B")),
              (std::vector<std::string>{"A", "B"}));
    // A \pngblip with no data is dropped just like an unsupported kind.
    EXPECT_EQ(Runs(test::DocumentWithPicture("A", "{\\pict\\pngblip}", "B")),
              (std::vector<std::string>{"A", "B"}));
    // A Unicode U+FFFC in the text is a character, not a picture.
    EXPECT_EQ(Runs(test::DocumentWithPicture("A\\u-4?", "", "")),
              (std::vector<std::string>{"A\xef\xbf\xbc"}));
}

}  // namespace
}  // namespace ledsign
