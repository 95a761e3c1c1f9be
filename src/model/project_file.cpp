/*
 * Converts between a ProjectModel and its LEDProject XML file with pugixml. ProjectToXml writes
 * the screen, each program with its areas, and an optional list of send ports; SaveProject checks
 * that text's size, writes it atomically and can return a stamp of the written bytes. LoadProject
 * reads the file within kMaxProjectFileBytes. LoadProjectFromBytes checks the size and the GBK
 * converter, prepares and parses the XML, and reads the screen, programs and ports into a scratch
 * model. That model replaces the edited project's content only when every step succeeds. Failures
 * come back as a LoadResult with a status and a detail, and are flagged notAProject when the bytes
 * do not look like XML.
 */
#include "project_file.h"

#include <QCoreApplication>
#include <algorithm>
#include <pugixml.hpp>

#include "ansi_codec.h"
#include "atomic_file.h"
#include "bounded_file.h"
#include "clock_area.h"
#include "decimal.h"
#include "text_area.h"
#include "xml_input.h"
#include "xml_util.h"

namespace ledsign {

namespace {

constexpr size_t kMiB = 1024 * 1024;

QString FormatTime(const TimeOfDay& t) {
    // Numbers are not padded, so 7:05 is written "7-5"; ScanTime reads this form back.
    return QStringLiteral("%1-%2").arg(t.hour).arg(t.minute);
}

// Reads one int the way sscanf's %d does; false (value untouched) when there is none.
bool ScanInt(std::string_view& text, int& value) {
    size_t pos = 0;
    // Skips what C's isspace accepts: space and tab through carriage return.
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    size_t digits = pos;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    size_t end = digits;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    // A sign with no digits after it, as in "-x", reads nothing, and both text and value are left
    // as they were.
    if (end == digits)
        return false;
    value = ParseLeadingInt(text.substr(pos, end - pos));
    // The number is consumed, so ScanTime finds the '-' separator next.
    text.remove_prefix(end);
    return true;
}

// "%d-%d", hour then minute. A number that cannot be read keeps the previous value, which
// is why hour and minute carry over from one time to the next.
void ScanTime(std::string_view text, int& hour, int& minute) {
    // Example: with open "8-30" and close "20", the close time reads as 20:30, because minute
    // keeps the 30 from the open time.
    if (!ScanInt(text, hour))
        return;
    if (text.empty() || text.front() != '-')
        return;
    text.remove_prefix(1);
    ScanInt(text, minute);
}

QString NameOr(const QString& name, const QString& fallback) {
    return name.isEmpty() ? fallback : name;
}

QString DefaultAreaName(const CUnit& area) {
    if (area.IsClock())
        return QStringLiteral("时间");
    return area.type != 0 ? QStringLiteral("多行文本") : QStringLiteral("单行文本");
}

LoadResult Fail(LoadStatus status, std::string detail) {
    return {status, std::move(detail)};
}

// Whether bytes begin as a text document could: a byte-order mark, or '<' after blanks. A
// picture or a program opened by mistake does not.
bool StartsLikeXml(std::string_view bytes) {
    for (const std::string_view bom :
         {std::string_view("\xEF\xBB\xBF"), std::string_view("\xFF\xFE"),
          std::string_view("\xFE\xFF")}) {
        if (bytes.substr(0, bom.size()) == bom)
            return true;
    }
    // Empty or all-blank input does not look like XML.
    const size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '<';
}

LoadResult NotAProject(LoadStatus status, std::string detail) {
    LoadResult result = Fail(status, std::move(detail));
    result.notAProject = true;
    return result;
}

class StringWriter : public pugi::xml_writer {
  public:
    // Collects pugixml's output in memory so ProjectToXml can return it as a string.
    void write(const void* data, size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
    std::string text;
};

LoadResult ReadScreen(const pugi::xml_node& screenNode, ScreenParams& screen) {
    static const char* const kRequired[] = {"Width",    "Height",   "ScanMode",  "OE",
                                            "NodeName", "openTime", "closeTime", "OpenColseFlag"};
    // values[i] holds kRequired[i], so 0 is Width, 1 is Height and so on up to 7, the on/off flag.
    std::string values[std::size(kRequired)];
    for (size_t i = 0; i < std::size(kRequired); ++i) {
        auto value = RequiredAttribute(screenNode, kRequired[i]);
        if (!value) {
            return Fail(LoadStatus::kDamaged, std::string("Screen attribute \"") + kRequired[i] +
                                                  "\" is missing or empty");
        }
        values[i] = std::move(*value);
    }
    const int width = ParseLeadingInt(values[0]);
    const int height = ParseLeadingInt(values[1]);
    // The range is checked before anything is stored, so screen is untouched when this fails.
    if (width < 0 || height < 0 || width > kMaxScreenDots || height > kMaxScreenDots) {
        return Fail(LoadStatus::kDamaged, "screen size " + values[0] + " x " + values[1] +
                                              " is outside 0.." + std::to_string(kMaxScreenDots));
    }
    int hour = 0;
    int minute = 0;
    ScanTime(values[5], hour, minute);
    const TimeOfDay openTime{hour, minute};
    ScanTime(values[6], hour, minute);
    const TimeOfDay closeTime{hour, minute};
    if (!openTime.IsValid() || !closeTime.IsValid()) {
        // The detail quotes the open time when it is invalid, otherwise the close time.
        return Fail(
            LoadStatus::kTimeOutOfRange,
            "on/off time \"" + values[openTime.IsValid() ? 6 : 5] + "\" is not a time of day");
    }
    screen.Width = width;
    screen.Height = height;
    screen.ScanMode = ParseLeadingInt(values[2]);
    screen.OE = ParseLeadingInt(values[3]);
    screen.NodeName = FromUtf8(values[4]);
    screen.openTime = openTime;
    screen.closeTime = closeTime;
    // Any nonzero number turns the flag on.
    screen.OpenColseFlag = ParseLeadingInt(values[7]) != 0;
    return {};
}

LoadResult ReadPrograms(const pugi::xml_node& screenNode, ProjectModel& project) {
    int programIndex = 0;
    for (const pugi::xml_node& programNode : screenNode.children("Program")) {
        const std::string where = "program " + std::to_string(programIndex++);
        ProgramNode* program = project.AddProgram();
        // A null program is reported as too many programs, the limit being kMaxPrograms.
        if (program == nullptr) {
            return Fail(LoadStatus::kDamaged,
                        "more than " + std::to_string(kMaxPrograms) + " programs");
        }
        const auto name = RequiredAttribute(programNode, "NodeName");
        if (!name)
            return Fail(LoadStatus::kDamaged, where + ": NodeName is missing or empty");
        program->NodeName = FromUtf8(*name);

        int unitIndex = 0;
        for (const pugi::xml_node& unitNode : programNode.children("Unit")) {
            const std::string unitWhere = where + ", unit " + std::to_string(unitIndex++);
            const auto type = RequiredAttribute(unitNode, "type");
            if (!type)
                return Fail(LoadStatus::kDamaged, unitWhere + ": type is missing or empty");
            // CreateArea refuses a second area of the same kind, an unknown type and a clock no
            // style fits; a file holding any of these is damaged.
            CUnit* area = program->CreateArea(ParseLeadingInt(*type));
            if (area == nullptr) {
                return Fail(LoadStatus::kDamaged,
                            unitWhere + ": area of type " + *type + " cannot be added here");
            }
            if (!area->LoadXml(unitNode)) {
                return Fail(LoadStatus::kDamaged,
                            unitWhere + ": a required attribute is missing or empty");
            }
            if (area->IsClock()) {
                // LoadXml has just set the stored style, so the text area is re-placed for it
                // rather than for the style the clock was created with.
                program->SetClockStyle(static_cast<CTimeItem*>(area)->timeFlag);
            }
        }
    }
    return {};
}

// The signs last sent to together: an element after "Screen" that readers of the plain
// format pass over, written only once the project has been sent to several signs.
constexpr const char* kSendPortsElement = "SendTo";
constexpr const char* kSendPortElement = "Sign";
constexpr const char* kSendPortAttribute = "port";
constexpr int kFirstSendPort = 1;  // COM1 … COM1024, as the port map numbers them
constexpr int kLastSendPort = 1024;

void WriteSendPorts(pugi::xml_node root, const std::vector<int>& ports) {
    if (ports.empty())
        return;
    pugi::xml_node list = root.append_child(kSendPortsElement);
    // Each port becomes one element with its number as an attribute.
    for (const int port : ports)
        list.append_child(kSendPortElement).append_attribute(kSendPortAttribute) = port;
}

// Entries that name no COM number, or one named before, are passed over: the list only
// offers signs, so a damaged one must not cost the project.
std::vector<int> ReadSendPorts(const pugi::xml_node& root) {
    std::vector<int> ports;
    for (const pugi::xml_node& sign : root.child(kSendPortsElement).children(kSendPortElement)) {
        // A missing or non-numeric attribute reads as 0, which falls outside the range and is
        // skipped.
        const int port = sign.attribute(kSendPortAttribute).as_int(0);
        if (port < kFirstSendPort || port > kLastSendPort ||
            std::find(ports.begin(), ports.end(), port) != ports.end())
            continue;
        ports.push_back(port);
        if (ports.size() >= static_cast<size_t>(kLastSendPort))
            break;
    }
    return ports;
}

}  // namespace

QString SavedScreenName(const ScreenParams& screen) {
    return NameOr(screen.NodeName, kDefaultScreenName);
}

std::string ProjectToXml(const ProjectModel& project) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("LEDProject");
    pugi::xml_node screenNode = root.append_child("Screen");
    const ScreenParams& s = project.screen;
    // An empty screen name is saved as the default name, not left empty.
    SetAttribute(screenNode, "NodeName", SavedScreenName(s));
    SetAttribute(screenNode, "Width", s.Width);
    SetAttribute(screenNode, "Height", s.Height);
    SetAttribute(screenNode, "OpenColseFlag", s.OpenColseFlag ? 1 : 0);
    SetAttribute(screenNode, "openTime", FormatTime(s.openTime));
    SetAttribute(screenNode, "closeTime", FormatTime(s.closeTime));
    SetAttribute(screenNode, "ScanMode", s.ScanMode);
    SetAttribute(screenNode, "OE", s.OE);
    for (int i = 0; i < project.programCount(); ++i) {
        const ProgramNode& program = *project.ProgramAt(i);
        pugi::xml_node programNode = screenNode.append_child("Program");
        // An unnamed program is saved with a default name ending in its index, 0 for the first
        // program.
        SetAttribute(programNode, "NodeName",
                     NameOr(program.NodeName, QStringLiteral("节目%1").arg(i)));
        for (const auto& area : program.areas()) {
            area->SaveXml(programNode);
            // An area with no name gets a default by kind in the file (clock, multi-line or
            // single-line text), while the model keeps the empty name.
            if (area->NodeName.isEmpty()) {
                programNode.last_child()
                    .attribute("NodeName")
                    .set_value(DefaultAreaName(*area).toUtf8().constData());
            }
        }
    }
    WriteSendPorts(root, project.sendPorts);
    StringWriter writer;
    // The output has tab indents, no XML declaration and UTF-8 text; HasUnsavedChanges compares
    // this string, so its form also decides what counts as changed.
    doc.save(writer, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.text;
}

bool SaveProject(const ProjectModel& project, const QString& path, QString* reason,
                 FileStamp* written) {
    const std::string xml = ProjectToXml(project);
    // This is the same limit loading applies, so anything written here can be opened again.
    if (xml.size() > static_cast<size_t>(kMaxProjectFileBytes)) {
        // Written, it would open as a damaged file: the work would be lost at the next start.
        if (reason != nullptr) {
            *reason = QStringLiteral("项目有 %1 MiB，超过能再次打开的 %2 MiB，请减少文本")
                          .arg((xml.size() + kMiB - 1) / kMiB)
                          .arg(kMaxProjectFileBytes / kMiB);
        }
        return false;
    }
    const QByteArrayView bytes(xml.data(), static_cast<qsizetype>(xml.size()));
    if (!WriteFileAtomically(path, bytes.toByteArray(), reason))
        return false;
    if (written != nullptr)
        *written = StampOfBytes(bytes);
    return true;
}

LoadResult LoadProjectFromBytes(std::string_view bytes, ProjectModel& project) {
    // The size is checked here as well, because callers may pass bytes that did not come through
    // LoadProject.
    if (bytes.size() > static_cast<size_t>(kMaxProjectFileBytes)) {
        return Fail(LoadStatus::kTooLarge,
                    QCoreApplication::translate("ProjectFile", "文件大于 32 MiB").toStdString());
    }
    if (!AnsiCodecAvailable()) {
        // Every text area's rich text is kept in code page 936; without the converter the
        // project could only be read as garbage and saved so.
        return Fail(LoadStatus::kUnreadable,
                    "this system cannot convert code page 936 (GBK), the text areas' encoding");
    }
    const XmlInput input = PrepareXmlInput(bytes);
    if (!input.error.empty()) {
        // Input that fails preparation but starts like XML is damaged; anything else is flagged as
        // not a project at all.
        return StartsLikeXml(bytes) ? Fail(LoadStatus::kDamaged, input.error)
                                    : NotAProject(LoadStatus::kDamaged, input.error);
    }
    const std::string_view text = input.useConverted ? input.converted : bytes;
    pugi::xml_document doc;
    // Line ends are kept as stored so that rich text survives a save and load unchanged.
    const unsigned options = pugi::parse_default & ~pugi::parse_eol;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), options, input.encoding);
    if (!parsed) {
        std::string detail =
            std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
        if (!StartsLikeXml(text))
            return NotAProject(LoadStatus::kNotWellFormed, std::move(detail));
        LoadResult result = Fail(LoadStatus::kNotWellFormed, std::move(detail));
        const size_t end =
            std::min(text.size(), static_cast<size_t>(std::max<ptrdiff_t>(parsed.offset, 0)));
        result.line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + end, '\n'));
        return result;
    }
    // A well-formed document with another root is some other file, not a damaged project.
    if (!doc.child("LEDProject"))
        return NotAProject(LoadStatus::kDamaged, "no LEDProject element");
    const pugi::xml_node screenNode = doc.child("LEDProject").child("Screen");
    if (!screenNode) {
        return Fail(LoadStatus::kDamaged, "no LEDProject/Screen element");
    }

    // Everything is read into a scratch project placed with the real card model, so the
    // project being edited changes only when the whole file has been accepted.
    ProjectModel loaded;
    // The current screen settings are copied in, so fields ReadScreen does not set keep their
    // present values.
    loaded.screen = project.screen;
    if (LoadResult r = ReadScreen(screenNode, loaded.screen); !r)
        return r;
    if (LoadResult r = ReadPrograms(screenNode, loaded); !r)
        return r;
    loaded.sendPorts = ReadSendPorts(doc.child("LEDProject"));
    if (loaded.programCount() == 0) {
        // A project always has a program to edit and send: a file without one opens with the
        // default program, as a new project does.
        loaded.AddProgram()->CreateArea(kAreaSingleLine);
    }
    // This is reached only after every check has passed, so a failed load leaves the edited
    // project as it was.
    project.TakeContentFrom(std::move(loaded));
    return {};
}

QString UnreadableReason(const LoadResult& result) {
    // Only the two read-level failures have a reason meant for the operator; every other status
    // gives an empty string.
    if (result.status != LoadStatus::kUnreadable && result.status != LoadStatus::kTooLarge)
        return {};
    return QString::fromStdString(result.detail);
}

LoadResult LoadProject(const QString& path, ProjectModel& project, FileStamp* read) {
    const FileRead file = ReadRegularFile(path, kMaxProjectFileBytes);
    if (!file) {
        // A file that is too large keeps its own status, and every other read failure counts as
        // unreadable.
        return Fail(file.status == FileReadStatus::kTooLarge ? LoadStatus::kTooLarge
                                                             : LoadStatus::kUnreadable,
                    FileReadFailureText(file, kMaxProjectFileBytes).toStdString());
    }
    const QByteArray& bytes = file.bytes;
    LoadResult result = LoadProjectFromBytes(
        std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), project);
    // A stamp is taken only after a successful load, from the raw file bytes rather than any
    // converted text.
    if (result && read != nullptr)
        *read = StampOfBytes(bytes);
    return result;
}

}  // namespace ledsign
