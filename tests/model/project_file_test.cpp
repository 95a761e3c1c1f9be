/*
 * Exercises reading and writing project files. ProjectToXml builds the document and SaveProject
 * writes it to a path. LoadProject and LoadProjectFromBytes parse a file or a byte string into a
 * ProjectModel and return a LoadResult, whose status and detail explain any refusal. The tests pin
 * the element and attribute layout, byte-identical re-saving, the rule that a refused load leaves
 * the target project as it was, the accepted encodings, size and nesting bounds, special files,
 * and saves that fail part-way. ReadFile and WriteFile move raw bytes, and FileSizeLimit imitates
 * a full disk for one scope.
 */
#include "model/project_file.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "model/ansi_codec.h"
#include "model/bounded_file.h"
#include "model/clock_area.h"
#include "model/text_area.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

// A failed open is recorded by EXPECT but does not stop the test. The caller then compares
// whatever readAll returns, which is empty for an unopened file.
std::string ReadFile(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

// ASSERT inside this void helper returns only from the helper, so a failed open skips the write
// but lets the calling test go on.
void WriteFile(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A "Screen" element with every required attribute; extra is spliced into the start tag.
std::string ScreenXml(const std::string& attributes, const std::string& body) {
    // No XML declaration or byte-order mark is added; cases that need one prepend it to the
    // result.
    return "<LEDProject><Screen " + attributes + ">" + body + "</Screen></LEDProject>";
}

// The eight Screen attributes in the order the writer emits them, all with valid values. Refusal
// cases change one of them or add a faulty body, so each case fails for one reason.
const std::string kScreenAttrs =
    R"(NodeName="屏" Width="256" Height="80" OpenColseFlag="1" openTime="7-5" closeTime="22-45" ScanMode="8" OE="0")";

// The rich text holds <, > and & and ends in a CR LF pair. The round trip therefore shows that
// element content survives escaping and keeps its line ending byte for byte.
const std::string kRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 宋体;}}\\f0\\fs24 欢迎 <光临> & 再见\\par\r\n}";

TEST(ProjectFileTest, DefaultProjectDocument) {
    ProjectModel p;
    p.MakeDefault();
    const std::string xml = ProjectToXml(p);
    // UTF-8 without byte-order mark or declaration: the document starts with the root.
    EXPECT_EQ(xml.rfind("<LEDProject>", 0), 0u) << xml;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str()));
    const pugi::xml_node screen = doc.child("LEDProject").child("Screen");
    std::vector<std::string> names;
    for (const auto& a : screen.attributes())
        names.push_back(a.name());
    // Comparing vectors fixes the order of the attributes, not just their presence.
    EXPECT_EQ(names, (std::vector<std::string>{"NodeName", "Width", "Height", "OpenColseFlag",
                                               "openTime", "closeTime", "ScanMode", "OE"}));
    EXPECT_STREQ(screen.attribute("NodeName").value(), "显示屏");
    EXPECT_STREQ(screen.attribute("OpenColseFlag").value(), "0");
    // Times are written as hour, hyphen, minute, with no zero padding.
    EXPECT_STREQ(screen.attribute("openTime").value(), "8-0");
    EXPECT_STREQ(screen.attribute("closeTime").value(), "17-30");
    const pugi::xml_node unit = screen.child("Program").child("Unit");
    EXPECT_STREQ(screen.child("Program").attribute("NodeName").value(), "节目0");
    names.clear();
    for (const auto& a : unit.attributes())
        names.push_back(a.name());
    EXPECT_EQ(names, (std::vector<std::string>{"NodeName", "type", "left", "top", "right", "bottom",
                                               "EnterMode", "EnterSpeed", "StillTime"}));
    EXPECT_STREQ(unit.attribute("type").value(), "0");
    EXPECT_STREQ(unit.attribute("left").value(), "3");
    EXPECT_STREQ(unit.attribute("top").value(), "3");
    EXPECT_STREQ(unit.attribute("EnterMode").value(), "17");
    EXPECT_STREQ(unit.attribute("EnterSpeed").value(), "10");
    EXPECT_STREQ(unit.attribute("StillTime").value(), "0");
    // The default single-line area starts with no rich text, so its Unit element has no content.
    EXPECT_STREQ(unit.child_value(), "");
}

TEST(ProjectFileTest, RoundTripKeepsEverythingStored) {
    test::TempDir dir;
    ProjectModel p;
    p.screen.Width = 256;
    p.screen.Height = 64;
    p.screen.ScanMode = 16;
    p.screen.OE = 0;
    p.screen.OpenColseFlag = true;
    p.screen.openTime = {6, 5};
    p.screen.closeTime = {23, 59};
    p.screen.NodeName = QStringLiteral("门口 \"大屏\" <1>");
    // The name is assigned again after Clear, so the saved name holds quotes and angle brackets
    // whatever Clear does to it.
    p.Clear();
    p.screen.NodeName = QStringLiteral("门口 \"大屏\" <1>");
    ProgramNode* first = p.AddProgram();
    first->NodeName = QStringLiteral("早安 & 问候");
    // The static_casts rely on CreateArea returning the text and clock types for these kinds.
    auto* text = static_cast<CText*>(first->CreateArea(kAreaMultiLine));
    text->SetRichText(QString::fromStdString(kRtf));
    text->EnterMode = 5;
    text->EnterSpeed = 3;
    text->StillTime = 7;
    text->NodeName = QStringLiteral("正文");
    auto* clock = static_cast<CTimeItem*>(first->CreateArea(kAreaClock));
    // Style 16 on this 256 × 64 screen puts the text at left 83, the rectangle checked after
    // loading.
    first->SetClockStyle(16);
    clock->NodeName = QStringLiteral("钟");
    ProgramNode* second = p.AddProgram();
    // The second program keeps its clock's default style, which reads back as 1 below.
    second->CreateArea(kAreaClock);

    const QString path = dir.Path(QStringLiteral("round.pro"));
    ASSERT_TRUE(SaveProject(p, path));
    const std::string saved = ReadFile(path);

    ProjectModel q;
    ASSERT_TRUE(LoadProject(path, q));
    EXPECT_EQ(q.screen.Width, 256);
    EXPECT_EQ(q.screen.Height, 64);
    EXPECT_EQ(q.screen.ScanMode, 16);
    EXPECT_EQ(q.screen.OE, 0);
    EXPECT_TRUE(q.screen.OpenColseFlag);
    EXPECT_EQ(q.screen.openTime, (TimeOfDay{6, 5}));
    EXPECT_EQ(q.screen.closeTime, (TimeOfDay{23, 59}));
    EXPECT_EQ(q.screen.NodeName, p.screen.NodeName);
    // ASSERT is used here because the checks below index both programs.
    ASSERT_EQ(q.programCount(), 2);
    const ProgramNode* a = q.ProgramAt(0);
    EXPECT_EQ(a->NodeName, QStringLiteral("早安 & 问候"));
    ASSERT_NE(a->TextArea(), nullptr);
    EXPECT_EQ(a->TextArea()->type, kAreaMultiLine);
    EXPECT_EQ(a->TextArea()->RichTextBytes(), text->RichTextBytes());
    EXPECT_EQ(a->TextArea()->EnterMode, 5);
    EXPECT_EQ(a->TextArea()->EnterSpeed, 3);
    EXPECT_EQ(a->TextArea()->StillTime, 7);
    EXPECT_EQ(a->TextArea()->NodeName, QStringLiteral("正文"));
    // The loader derives this rectangle from the screen and the clock style rather than from
    // stored coordinates, as the clock-before-text case shows. Style 16 gives left 83, and 259 = 3
    // + 256 and 67 = 3 + 64.
    EXPECT_EQ(a->TextArea()->Rect(), (AreaRect{83, 3, 259, 67}));
    EXPECT_EQ(a->Clock()->timeFlag, 16);
    EXPECT_EQ(a->Clock()->NodeName, QStringLiteral("钟"));
    EXPECT_EQ(q.ProgramAt(1)->Clock()->timeFlag, 1);
    // After loading, the program counter equals the number of programs read.
    EXPECT_EQ(q.nextProgramNumber, 2);

    // Saving what was loaded writes the same bytes.
    const QString again = dir.Path(QStringLiteral("again.pro"));
    ASSERT_TRUE(SaveProject(q, again));
    EXPECT_EQ(ReadFile(again), saved);
}

TEST(ProjectFileTest, ClockUnitHasNoRectangleAndNoContent) {
    ProjectModel p;
    p.MakeDefault();
    p.ProgramAt(0)->CreateArea(kAreaClock);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(ProjectToXml(p).c_str()));
    const pugi::xml_node clock = doc.child("LEDProject")
                                     .child("Screen")
                                     .child("Program")
                                     .find_child_by_attribute("Unit", "type", "3");
    ASSERT_TRUE(clock);
    std::vector<std::string> names;
    for (const auto& a : clock.attributes())
        names.push_back(a.name());
    // A clock unit is written with only its name, type and style. Its rectangle is never stored,
    // and the element stays empty.
    EXPECT_EQ(names, (std::vector<std::string>{"NodeName", "type", "timeFlag"}));
    EXPECT_FALSE(clock.first_child());
}

// Each case starts from a default project with a renamed program. Afterwards it checks that
// program, the screen width, the open time and the program counter, so a refused load must not
// have touched the target.
TEST(ProjectFileTest, RefusedFilesLeaveTheProjectUntouched) {
    // Text units load without rectangle attributes, so this unit is valid on its own and each case
    // fails only for its stated reason.
    const std::string good_unit =
        R"(<Unit NodeName="t" type="0" EnterMode="1" EnterSpeed="2" StillTime="3"/>)";
    // An empty file counts as not well-formed rather than damaged. An hour of 24 or more, a minute
    // of 60 or more, or a negative hour gets its own status. A width past int range, a missing or
    // empty required name or flag, an unknown unit type, a second text unit or clock, a clock no
    // style fits, and bytes invalid for the encoding in effect all count as damage.
    const struct {
        const char* why;
        std::string xml;
        LoadStatus status;
    } cases[] = {
        {"not XML", "<LEDProject><Screen", LoadStatus::kNotWellFormed},
        {"empty file", "", LoadStatus::kNotWellFormed},
        {"wrong root", "<Project><Screen/></Project>", LoadStatus::kDamaged},
        {"no Screen", "<LEDProject/>", LoadStatus::kDamaged},
        {"Screen without OpenColseFlag",
         ScreenXml(
             R"(NodeName="a" Width="1" Height="1" openTime="1-1" closeTime="1-1" ScanMode="1" OE="1")",
             ""),
         LoadStatus::kDamaged},
        {"empty OpenColseFlag",
         ScreenXml(
             R"(NodeName="a" Width="1" Height="1" OpenColseFlag="" openTime="1-1" closeTime="1-1" ScanMode="1" OE="1")",
             ""),
         LoadStatus::kDamaged},
        {"empty screen name",
         ScreenXml(
             R"(NodeName="" Width="1" Height="1" OpenColseFlag="0" openTime="1-1" closeTime="1-1" ScanMode="1" OE="1")",
             ""),
         LoadStatus::kDamaged},
        {"hour 24",
         ScreenXml(
             R"(NodeName="a" Width="256" Height="80" OpenColseFlag="0" openTime="24-0" closeTime="1-1" ScanMode="1" OE="1")",
             ""),
         LoadStatus::kTimeOutOfRange},
        {"minute 60",
         ScreenXml(
             R"(NodeName="a" Width="256" Height="80" OpenColseFlag="0" openTime="8-0" closeTime="17-60" ScanMode="1" OE="1")",
             ""),
         LoadStatus::kTimeOutOfRange},
        {"negative hour",
         ScreenXml(
             R"(NodeName="a" Width="256" Height="80" OpenColseFlag="0" openTime="-1-0" closeTime="1-1" ScanMode="1" OE="1")",
             ""),
         LoadStatus::kTimeOutOfRange},
        {"absurd width",
         ScreenXml(
             R"(NodeName="a" Width="99999999999" Height="80" OpenColseFlag="0" openTime="8-0" closeTime="1-1" ScanMode="1" OE="1")",
             ""),
         LoadStatus::kDamaged},
        {"program without name", ScreenXml(kScreenAttrs, "<Program>" + good_unit + "</Program>"),
         LoadStatus::kDamaged},
        {"unit without type",
         ScreenXml(
             kScreenAttrs,
             R"(<Program NodeName="p"><Unit NodeName="t" EnterMode="1" EnterSpeed="2" StillTime="3"/></Program>)"),
         LoadStatus::kDamaged},
        {"type 2",
         ScreenXml(
             kScreenAttrs,
             R"(<Program NodeName="p"><Unit NodeName="t" type="2" EnterMode="1" EnterSpeed="2" StillTime="3"/></Program>)"),
         LoadStatus::kDamaged},
        {"two text units",
         ScreenXml(kScreenAttrs, "<Program NodeName=\"p\">" + good_unit + good_unit + "</Program>"),
         LoadStatus::kDamaged},
        {"two clocks",
         ScreenXml(
             kScreenAttrs,
             R"(<Program NodeName="p"><Unit NodeName="c" type="3" timeFlag="1"/><Unit NodeName="c" type="3" timeFlag="1"/></Program>)"),
         LoadStatus::kDamaged},
        {"text without StillTime",
         ScreenXml(
             kScreenAttrs,
             R"(<Program NodeName="p"><Unit NodeName="t" type="0" EnterMode="1" EnterSpeed="2"/></Program>)"),
         LoadStatus::kDamaged},
        {"clock without timeFlag",
         ScreenXml(kScreenAttrs,
                   R"(<Program NodeName="p"><Unit NodeName="c" type="3"/></Program>)"),
         LoadStatus::kDamaged},
        {"GBK bytes without a declaration",
         ScreenXml("NodeName=\"\xC6\xC1\" Width=\"1\" Height=\"1\" OpenColseFlag=\"0\" "
                   "openTime=\"1-1\" closeTime=\"1-1\" ScanMode=\"1\" OE=\"1\"",
                   ""),
         LoadStatus::kDamaged},
        {"declared GB2312 with bytes that are not",
         "<?xml version=\"1.0\" encoding=\"GB2312\"?>" +
             ScreenXml(kScreenAttrs, "<Program NodeName=\"\xFF\xFF\"/>"),
         LoadStatus::kDamaged},
        {"declared encoding unknown",
         "<?xml version='1.0' encoding='x-no-such'?>" + ScreenXml(kScreenAttrs, ""),
         LoadStatus::kDamaged},
        {"UTF-8 mark before bytes that are not UTF-8",
         "\xEF\xBB\xBF" + ScreenXml(kScreenAttrs, "<Program NodeName=\"\xC6\xC1\"/>"),
         LoadStatus::kDamaged},
        {"clock on a screen too small",
         ScreenXml(
             R"(NodeName="a" Width="64" Height="16" OpenColseFlag="0" openTime="8-0" closeTime="1-1" ScanMode="1" OE="1")",
             R"(<Program NodeName="p"><Unit NodeName="c" type="3" timeFlag="1"/></Program>)"),
         LoadStatus::kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ProjectModel p;
        p.MakeDefault();
        p.ProgramAt(0)->NodeName = QStringLiteral("mine");
        const LoadResult r = LoadProjectFromBytes(c.xml, p);
        EXPECT_EQ(r.status, c.status) << r.detail;
        // Every refusal carries a non-empty detail, which is also printed when the status check
        // fails.
        EXPECT_FALSE(r.detail.empty());
        EXPECT_EQ(p.programCount(), 1);
        EXPECT_EQ(p.ProgramAt(0)->NodeName, QStringLiteral("mine"));
        EXPECT_EQ(p.screen.Width, 256);
        EXPECT_EQ(p.screen.openTime, (TimeOfDay{8, 0}));
        // The counter keeps the 1 that MakeDefault left.
        EXPECT_EQ(p.nextProgramNumber, 1);
    }
}

// One hundred is the program limit. A hundred-and-first program fails the whole load, and the
// fresh project q keeps its zero programs instead of the first hundred.
TEST(ProjectFileTest, HundredProgramsLoadAndOneMoreIsRefused) {
    std::string programs;
    for (int i = 0; i < 100; ++i)
        programs += "<Program NodeName=\"p\"/>";
    ProjectModel p;
    // LoadResult converts to true on success, which EXPECT_TRUE uses here.
    EXPECT_TRUE(LoadProjectFromBytes(ScreenXml(kScreenAttrs, programs), p));
    EXPECT_EQ(p.programCount(), 100);
    ProjectModel q;
    const LoadResult r =
        LoadProjectFromBytes(ScreenXml(kScreenAttrs, programs + "<Program NodeName=\"x\"/>"), q);
    EXPECT_EQ(r.status, LoadStatus::kDamaged);
    EXPECT_EQ(q.programCount(), 0);
}

// Only the hour is required, and leading spaces and zeros are accepted. A missing minute keeps the
// value left by the previous time, which is 0 before the open time, and an unreadable open time
// gives 0:00.
TEST(ProjectFileTest, TimesAreReadLikeScanf) {
    const struct {
        const char* open;
        const char* close;
        TimeOfDay openTime, closeTime;
    } cases[] = {
        {"7", "17-30", {7, 0}, {17, 30}},
        {"8-15", "9", {8, 15}, {9, 15}},  // the minute carries over from the previous time
        {"x", "18-0", {0, 0}, {18, 0}},
        {" 6-7", "23-59", {6, 7}, {23, 59}},
        {"06-05", "7-", {6, 5}, {7, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " / " + c.close);
        ProjectModel p;
        const std::string attrs =
            std::string(
                R"(NodeName="a" Width="256" Height="80" OpenColseFlag="0" ScanMode="1" OE="1" openTime=")") +
            c.open + "\" closeTime=\"" + c.close + "\"";
        ASSERT_TRUE(LoadProjectFromBytes(ScreenXml(attrs, ""), p));
        EXPECT_EQ(p.screen.openTime, c.openTime);
        EXPECT_EQ(p.screen.closeTime, c.closeTime);
    }
}

// The clock's position among the units does not matter. Both orders give style 4's text rectangle
// on 256 × 80: left 83, and bottom 83 = 3 + 80. The stored 0, 0, 1, 1 coordinates are ignored.
TEST(ProjectFileTest, ClockBeforeTextGivesTheSameGeometry) {
    const std::string clock = R"(<Unit NodeName="c" type="3" timeFlag="4"/>)";
    const std::string text =
        R"(<Unit NodeName="t" type="1" left="0" top="0" right="1" bottom="1" EnterMode="1" EnterSpeed="2" StillTime="3">{\rtf1 x}</Unit>)";
    ProjectModel a;
    ProjectModel b;
    ASSERT_TRUE(LoadProjectFromBytes(
        ScreenXml(kScreenAttrs, "<Program NodeName=\"p\">" + clock + text + "</Program>"), a));
    ASSERT_TRUE(LoadProjectFromBytes(
        ScreenXml(kScreenAttrs, "<Program NodeName=\"p\">" + text + clock + "</Program>"), b));
    EXPECT_EQ(a.ProgramAt(0)->TextArea()->Rect(), (AreaRect{83, 3, 259, 83}));
    EXPECT_EQ(b.ProgramAt(0)->TextArea()->Rect(), (AreaRect{83, 3, 259, 83}));
    // Unit content is kept as the raw rich-text bytes between the tags.
    EXPECT_EQ(a.ProgramAt(0)->TextArea()->RichTextBytes(), "{\\rtf1 x}");
}

TEST(ProjectFileTest, StoredStyleIsKeptOnKvS3AndLoadUsesTheRealCardType) {
    const std::string clock =
        R"(<Program NodeName="p"><Unit NodeName="c" type="3" timeFlag="1"/></Program>)";
    ProjectModel p;
    // The card type comes from the target project, since the file's Screen attributes name none.
    p.screen.cardType = kCardKvS3;
    ASSERT_TRUE(LoadProjectFromBytes(ScreenXml(kScreenAttrs, clock), p));
    // A stored style is kept as it stands, not re-chosen for the card model.
    EXPECT_EQ(p.ProgramAt(0)->Clock()->timeFlag, 1);
    EXPECT_EQ(p.ProgramAt(0)->cardType, kCardKvS3);
    EXPECT_EQ(p.screen.cardType, kCardKvS3);

    // 160 x 16 with a clock: only style 1 fits, which KV-S3 excludes. The load is refused
    // and the project stays as it was, instead of passing a trial and failing half-way.
    const std::string small = ScreenXml(
        R"(NodeName="a" Width="160" Height="16" OpenColseFlag="0" openTime="8-0" closeTime="1-1" ScanMode="1" OE="1")",
        clock);
    ProjectModel s1;
    // The same file loads on a default project, whose card type accepts the style.
    EXPECT_TRUE(LoadProjectFromBytes(small, s1));
    ProjectModel s3;
    s3.screen.cardType = kCardKvS3;
    s3.MakeDefault();
    // The load is refused on KV-S3 before anything is replaced: one program and the default width
    // of 256 remain.
    EXPECT_EQ(LoadProjectFromBytes(small, s3).status, LoadStatus::kDamaged);
    EXPECT_EQ(s3.programCount(), 1);
    EXPECT_EQ(s3.screen.Width, 256);
}

TEST(ProjectFileTest, UnknownTimeFlagIsAcceptedAndLeavesWholeScreenToText) {
    const std::string body =
        R"(<Program NodeName="p"><Unit NodeName="c" type="3" timeFlag="0"/><Unit NodeName="t" type="0" EnterMode="1" EnterSpeed="2" StillTime="3"/></Program>)";
    ProjectModel p;
    ASSERT_TRUE(LoadProjectFromBytes(ScreenXml(kScreenAttrs, body), p));
    EXPECT_EQ(p.ProgramAt(0)->Clock()->timeFlag, 0);
    // Style 0 matches no layout, so the text area keeps the whole screen, 3 to 259 by 3 to 83.
    EXPECT_EQ(p.ProgramAt(0)->TextArea()->Rect(), (AreaRect{3, 3, 259, 83}));
}

TEST(ProjectFileTest, OtherEncodingsAndUnknownContentAreAccepted) {
    // A byte-order mark and a declaration, unknown elements and attributes between ours.
    const std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" +
                            ScreenXml(kScreenAttrs + " Extra=\"1\"",
                                      "<Note/><Program NodeName=\"p\" x=\"y\"><Other/></Program>");
    ProjectModel p;
    ASSERT_TRUE(LoadProjectFromBytes(xml, p));
    EXPECT_EQ(p.screen.NodeName, QStringLiteral("屏"));
    EXPECT_EQ(p.screen.ScanMode, 8);
    // The Program's unknown child is ignored and is not counted as an area.
    EXPECT_EQ(p.ProgramAt(0)->areaCount(), 0);
}

TEST(ProjectFileTest, Utf16FileWithMarkIsRead) {
    const std::u16string wide =
        u"\uFEFF" +
        QString::fromStdString(ScreenXml(kScreenAttrs, "<Program NodeName=\"节目甲\"/>"))
            .toStdU16String();
    // The bytes are the char16_t values in host byte order, and the leading U+FEFF mark tells the
    // reader which order that is.
    const std::string bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    ProjectModel p;
    ASSERT_TRUE(LoadProjectFromBytes(bytes, p));
    EXPECT_EQ(p.ProgramAt(0)->NodeName, QStringLiteral("节目甲"));
}

// Files other tools wrote in the Chinese code page and said so in their declaration.
TEST(ProjectFileTest, DeclaredChineseCharset_NamesAndTextConvertedAndSavedAsUtf8) {
    const std::string rtf = "{\\rtf1\\ansi\\f0\\fs24 欢迎光临\\par\r\n}";
    const std::string body =
        ScreenXml(kScreenAttrs,
                  "<Program NodeName=\"节目甲\"><Unit NodeName=\"欢迎\" type=\"0\" "
                  "EnterMode=\"1\" EnterSpeed=\"2\" StillTime=\"3\">" +
                      rtf + "</Unit></Program>");
    // The lower-case gbk label shows that the case of the label does not matter.
    for (const char* label : {"GB2312", "gbk", "GB18030", "cp936"}) {
        SCOPED_TRACE(label);
        const std::string utf8 =
            std::string("<?xml version=\"1.0\" encoding=\"") + label + "\"?>\n" + body;
        // The whole document, declaration included, is converted by ToAnsi. ASSERT_NE proves the
        // conversion changed the bytes, so the load really has to decode them.
        const std::string bytes = ToAnsi(QString::fromStdString(utf8));
        ASSERT_NE(bytes, utf8);
        ProjectModel p;
        const LoadResult r = LoadProjectFromBytes(bytes, p);
        ASSERT_TRUE(r) << r.detail;
        // The same checks run on the loaded project and on a reload of the writer's XML, which has
        // no declaration, so the decoded names survive as UTF-8.
        const auto check = [&](const ProjectModel& q) {
            EXPECT_EQ(q.screen.NodeName, QStringLiteral("屏"));
            EXPECT_EQ(q.ProgramAt(0)->NodeName, QStringLiteral("节目甲"));
            EXPECT_EQ(q.ProgramAt(0)->TextArea()->NodeName, QStringLiteral("欢迎"));
            EXPECT_EQ(q.ProgramAt(0)->TextArea()->GetRichText(), QString::fromStdString(rtf));
        };
        check(p);
        ProjectModel reopened;
        ASSERT_TRUE(LoadProjectFromBytes(ProjectToXml(p), reopened));
        check(reopened);
    }
}

// A file without programs replaces the target's two programs with one default program. That
// program is sized to the file's screen and made current, and the counter is set to 1, while the
// screen name comes from the file.
TEST(ProjectFileTest, FileWithoutProgram_OpensWithTheDefaultProgram) {
    ProjectModel p;
    p.MakeDefault();
    p.AddProgram();
    ASSERT_TRUE(LoadProjectFromBytes(ScreenXml(kScreenAttrs, "<Note/>"), p));
    ASSERT_EQ(p.programCount(), 1);
    const ProgramNode& program = *p.ProgramAt(0);
    EXPECT_EQ(program.NodeName, QStringLiteral("节目0"));
    EXPECT_EQ(p.currentProgram, &program);
    EXPECT_EQ(p.nextProgramNumber, 1);
    ASSERT_EQ(program.areaCount(), 1);
    EXPECT_EQ(program.TextArea()->type, kAreaSingleLine);
    EXPECT_EQ(program.TextArea()->Rect(), (AreaRect{3, 3, 259, 83}));  // the file's 256 × 80
    EXPECT_EQ(p.screen.NodeName, QStringLiteral("屏"));
}

TEST(ProjectFileTest, SystemWithoutTheGbkConverter_RefusesInsteadOfReadingGarbage) {
    ProjectModel p;
    p.MakeDefault();
    // With no converter for the configured charset, even a file without any encoding declaration
    // is refused as unreadable.
    SetAnsiCharsetForTesting("NO-SUCH-CHARSET");
    const LoadResult r =
        LoadProjectFromBytes(ScreenXml(kScreenAttrs, "<Program NodeName=\"p\"/>"), p);
    // The charset is restored before the checks, so later tests run with the normal converter.
    SetAnsiCharsetForTesting(nullptr);
    EXPECT_EQ(r.status, LoadStatus::kUnreadable);
    EXPECT_NE(r.detail.find("GBK"), std::string::npos) << r.detail;
    // The screen keeps its default name, so nothing was read into p.
    EXPECT_EQ(p.screen.NodeName, QStringLiteral("显示屏"));
}

TEST(ProjectFileTest, EmptyNamesAreSavedAsDefaultsSoTheFileStaysReadable) {
    ProjectModel p;
    p.MakeDefault();
    p.screen.NodeName.clear();
    p.ProgramAt(0)->NodeName.clear();
    p.ProgramAt(0)->AreaAt(0)->NodeName.clear();
    p.ProgramAt(0)->CreateArea(kAreaClock)->NodeName.clear();
    ProjectModel q;
    // On writing, empty names are replaced by each kind's default name, since the reader refuses
    // an empty name.
    ASSERT_TRUE(LoadProjectFromBytes(ProjectToXml(p), q));
    EXPECT_EQ(q.screen.NodeName, QStringLiteral("显示屏"));
    EXPECT_EQ(q.ProgramAt(0)->NodeName, QStringLiteral("节目0"));
    EXPECT_EQ(q.ProgramAt(0)->TextArea()->NodeName, QStringLiteral("单行文本"));
    EXPECT_EQ(q.ProgramAt(0)->Clock()->NodeName, QStringLiteral("时间"));
}

TEST(ProjectFileTest, DeepNestingAndHugeValuesAreRefusedOrHarmless) {
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    ProjectModel p;
    // Two hundred thousand nested elements are refused outright, while a long flat text content
    // loads.
    EXPECT_FALSE(LoadProjectFromBytes(ScreenXml(kScreenAttrs, deep), p));
    std::string nested = ScreenXml(kScreenAttrs,
                                   "<Program NodeName=\"p\"><Unit NodeName=\"t\" type=\"0\" "
                                   "EnterMode=\"1\" EnterSpeed=\"2\" StillTime=\"3\">" +
                                       std::string(100000, 'x') + "</Unit></Program>");
    EXPECT_TRUE(LoadProjectFromBytes(nested, p));
    std::string huge(static_cast<size_t>(kMaxProjectFileBytes) + 1, ' ');
    // The size check comes before parsing: one byte over the bound gives kTooLarge even though the
    // content is only spaces.
    EXPECT_EQ(LoadProjectFromBytes(huge, p).status, LoadStatus::kTooLarge);
}

// A missing file gives kUnreadable, not a damaged status.
TEST(ProjectFileTest, UnreadablePathIsReportedAsSuch) {
    test::TempDir dir;
    ProjectModel p;
    EXPECT_EQ(LoadProject(dir.Path(QStringLiteral("missing.pro")), p).status,
              LoadStatus::kUnreadable);
}

// A FIFO would block the open until someone writes into it; a device never ends.
TEST(ProjectFileTest, FifoAndDeviceAreRefusedWithoutWaiting) {
    test::TempDir dir;
    const QString fifo = dir.Path(QStringLiteral("fifo.pro"));
    // mkfifo with mode 0600 creates the pipe in the temporary folder, and the test stops here if
    // it cannot.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        ProjectModel p;
        const LoadResult r = LoadProject(path, p);
        EXPECT_EQ(r.status, LoadStatus::kUnreadable) << path.toStdString();
        // Both report the same non-regular-file reason through UnreadableReason.
        EXPECT_EQ(UnreadableReason(r), QStringLiteral("不是普通文件"));
    }
}

TEST(ProjectFileTest, OnlyUnreadableFilesCarryAReasonForTheOperator) {
    ProjectModel p;
    EXPECT_TRUE(UnreadableReason(LoadProjectFromBytes("not xml", p)).isEmpty());
    std::string huge(static_cast<size_t>(kMaxProjectFileBytes) + 1, ' ');
    // An oversized input also carries a reason, which states the bound; a not-well-formed file
    // carries none.
    EXPECT_EQ(UnreadableReason(LoadProjectFromBytes(huge, p)), QStringLiteral("文件大于 32 MiB"));
}

// A save the reader would refuse must not happen: it would open as a damaged file and the
// next start would silently show the default project.
TEST(ProjectFileTest, ProjectLargerThanTheReaderTakesIsNotSaved) {
    test::TempDir dir;
    ProjectModel p;
    p.MakeDefault();
    auto* text = static_cast<CText*>(p.ProgramAt(0)->areas().front().get());
    // Rich text exactly as long as the bound is already too large once the rest of the document
    // surrounds it.
    text->SetRichTextBytes(std::string(static_cast<size_t>(kMaxProjectFileBytes), 'x'));
    const QString path = dir.Path(QStringLiteral("big.pro"));
    WriteFile(path, "previous");
    QString reason;
    // The save is refused without touching the path: the reason names the bound and the old bytes
    // stay.
    EXPECT_FALSE(SaveProject(p, path, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("32 MiB"))) << reason.toStdString();
    EXPECT_EQ(ReadFile(path), "previous");

    // Just under the bound: written, and read back.
    text->SetRichTextBytes(std::string(static_cast<size_t>(kMaxProjectFileBytes) - 2000, 'x'));
    ASSERT_TRUE(SaveProject(p, path));
    ProjectModel again;
    EXPECT_TRUE(LoadProject(path, again));
}

// Limits the size of files this process may write, as a full disk would, until destroyed.
class FileSizeLimit {
  public:
    // Only the soft limit is lowered. The hard limit stays as saved, so the destructor can raise
    // the soft limit back.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // fail the write instead of dying
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so SIGXFSZ is never back at its old action while
    // writes are still capped.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

TEST(ProjectFileTest, FailedSaveIsReportedAndKeepsThePreviousFile) {
    test::TempDir dir;
    ProjectModel p;
    p.MakeDefault();
    // A missing parent folder fails the save outright.
    EXPECT_FALSE(SaveProject(p, dir.Path(QStringLiteral("no/such/folder/x.pro"))));

    // The disk fills up half-way through the save: the previous file must survive whole.
    const QString path = dir.Path(QStringLiteral("keep.pro"));
    WriteFile(path, "previous");
    bool saved = true;
    QString reason;
    {
        // 64 bytes is less than the default document, so the write hits the limit mid-file. The
        // block ends the limit before the checks read any files.
        FileSizeLimit limit(64);
        saved = SaveProject(p, path, &reason);
    }
    EXPECT_FALSE(saved);
    // The reason is the system text for EFBIG, the error a write past RLIMIT_FSIZE gets while
    // SIGXFSZ is ignored.
    EXPECT_EQ(reason, SystemErrorText(EFBIG));
    EXPECT_EQ(ReadFile(path), "previous");
    // No partly written file is left beside the original.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.pro")});
}

}  // namespace
}  // namespace ledsign
