// RTF written by other programs: pandoc's output and samples in the style of Word, LibreOffice
// and WordPad, with their headers, style sheets, info groups, \loch\hich\dbch and pictures.
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>

#include "rtf/rtf_document.h"

namespace ledsign {
namespace {

// file is a name in the sample data directory; runs is the whole expected test::Describe text of
// the imported document.
struct SampleCase {
    const char* file;
    const char* runs;  // test::Describe of the imported document
};

// Lets Google Test name a failing case by its file instead of dumping the struct's bytes.
void PrintTo(const SampleCase& c, std::ostream* os) {
    *os << c.file;
}

class RtfSampleFileTest : public ::testing::TestWithParam<SampleCase> {};

TEST_P(RtfSampleFileTest, ImportsTextAndFormats) {
    const QString path = QDir(LEDSIGN_RTF_DATA_DIR).filePath(GetParam().file);
    const QByteArray rtf = test::ReadTestFile(path);
    // An empty read means the sample is missing or unreadable, and the comparison would mean
    // nothing, so the test stops here.
    ASSERT_FALSE(rtf.isEmpty()) << path.toStdString();
    EXPECT_EQ(test::DescribeImport(rtf), QString::fromUtf8(GetParam().runs));
}

INSTANTIATE_TEST_SUITE_P(
    Files, RtfSampleFileTest,
    ::testing::Values(
        SampleCase{"pandoc_chinese.rtf",
                   "[Helvetica 18 b]欢迎光临 ¶ "
                   "[Helvetica]本店|[Helvetica b]营业时间|[Helvetica] 9:00-21:00，|"
                   "[Helvetica i]新品|[Helvetica]八折优惠。 ¶ "
                   "[Helvetica]Plain Latin text with |[Helvetica b]bold|[Helvetica] and |"
                   "[Helvetica i]italic|[Helvetica]."},
        SampleCase{"pandoc_list_breaks.rtf",
                   "[Helvetica]•→第一项 {括号} \\反斜杠 ¶ "
                   "[Helvetica]•→第二项 — “引号” ¶ "
                   "[Helvetica]第一行⏎第二行 |[Helvetica b i]粗斜体|[Helvetica] 😀 end"},
        SampleCase{"word_style.rtf", "欢迎|[b]光临|[Calibri] LED|[Calibri i] café"},
        SampleCase{"libreoffice_style.rtf",
                   "[SimHei 18 b]欢迎|[Liberation Serif]— Big5 |[PMingLiU]中文|"
                   "[Liberation Serif]– |[MS Mincho]日本 ¶ "
                   "[Liberation Serif u]underlined|[Liberation Serif] |"
                   "[Liberation Serif s]struck"},
        SampleCase{"wordpad_style.rtf",
                   "[Calibri 11 #008000]Naïve résumé→price: 5€ ¶ "
                   "[黑体 16 #0000ff]黑体|[楷体 16 #0000ff]楷体|[Calibri 11]⏎second line ¶ "}),
    [](const auto& info) {
        // The test name is the file name up to its first dot, e.g. pandoc_chinese.rtf gives
        // pandoc_chinese.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace ledsign
