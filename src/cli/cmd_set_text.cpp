// ledsign-cli set-text: puts text and pictures into a text area of a project, for scripts.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <variant>
#include <vector>

#include "cli/area_text.h"
#include "cli_command.h"
#include "model/bounded_file.h"
#include "model/project_file.h"
#include "model/text_area.h"
#include "project_loading.h"
#include "render/text_fit.h"
#include "rtf/import_notes.h"
#include "rtf/picture_file.h"

namespace ledsign::cli {

namespace {

// Command name used in every usage message of this file.
constexpr const char* kName = "set-text";
// What the editor's text control holds.
constexpr qsizetype kMaxChars = 5000;
// Cap on a --text-file read. A larger file fails with the reason FileReadFailureText gives.
constexpr qint64 kMaxTextFileBytes = 1024 * 1024;
// What 载入文本 reads (pictures make documents large).
constexpr qint64 kMaxRtfFileBytes = 4 * 1024 * 1024;

// Filled by Parse before the project is opened. Program and area are 1-based and default to the
// first of each.
struct SetTextOptions {
    QString project;
    int program = 1;
    int area = 1;
    // Pieces in the order given: text, or the path of a picture file.
    std::vector<std::variant<QString, QString>> pieces;
    // Dot method, level, inversion and size shared by every --picture. Its areaHeight is set later
    // from the chosen area.
    PictureRequest picture;
    QString document;  // --rtf: a document replacing the text, as 载入文本 takes it
};

// Accepts only whole numbers of 1 or more, so "0", "-3" and "abc" all give nothing.
std::optional<int> PositiveNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= 1 ? std::optional<int>(value) : std::nullopt;
}

// Accepts WIDTHxHEIGHT with one to five digits per side, then limits each side to 1 through 8192.
// "640x32" passes, while "0x32" and "9000x32" do not.
std::optional<QSize> SizeOf(const QString& text) {
    static const QRegularExpression kSize(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
    const QRegularExpressionMatch match = kSize.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() < 1 || size.height() < 1 || size.width() > 8192 || size.height() > 8192)
        return std::nullopt;
    return size;
}

// Returns the exit status of a failure, or nothing when the options are good.
std::optional<int> Parse(const QStringList& args, SetTextOptions& options) {
    // Options may come in any order. value() advances i past the word it takes, so the loop
    // resumes after that value, and an option given last with no value gets the missing-value
    // error.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        const auto missing = [&] {
            return UsageError(kName, QStringLiteral("%1 needs a value").arg(arg));
        };
        const auto bad = [&](const QString& given) {
            return UsageError(kName, QStringLiteral("bad value \"%1\" for %2").arg(given, arg));
        };
        // --program and --area share their parsing; the conditional picks which field receives the
        // number.
        if (arg == QStringLiteral("--program") || arg == QStringLiteral("--area")) {
            const std::optional<QString> given = value();
            if (!given)
                return missing();
            const std::optional<int> number = PositiveNumber(*given);
            if (!number)
                return bad(*given);
            (arg == QStringLiteral("--program") ? options.program : options.area) = *number;
        } else if (arg == QStringLiteral("--text")) {
            const std::optional<QString> given = value();
            if (!given)
                return missing();
            options.pieces.emplace_back(std::in_place_index<0>, *given);
        } else if (arg == QStringLiteral("--text-file")) {
            const std::optional<QString> given = value();
            if (!given)
                return missing();
            const FileRead file = ReadRegularFile(*given, kMaxTextFileBytes);
            if (!file) {
                return Fail(QCoreApplication::translate("CmdSetText", "无法读取文件 %1：%2")
                                .arg(*given, FileReadFailureText(file, kMaxTextFileBytes)));
            }
            // Read as UTF-8. One trailing newline is dropped, so a file ending in a line break
            // adds no empty line to the area.
            QString text = QString::fromUtf8(file.bytes);
            if (text.endsWith(u'\n'))
                text.chop(1);
            options.pieces.emplace_back(std::in_place_index<0>, text);
        } else if (arg == QStringLiteral("--rtf")) {
            const std::optional<QString> given = value();
            if (!given)
                return missing();
            // A later --rtf replaces an earlier one. Mixing it with text or pictures is refused
            // after the loop.
            options.document = *given;
        } else if (arg == QStringLiteral("--picture")) {
            const std::optional<QString> given = value();
            if (!given)
                return missing();
            options.pieces.emplace_back(std::in_place_index<1>, *given);
        } else if (arg == QStringLiteral("--dots")) {
            const std::optional<QString> given = value();
            if (!given)
                return missing();
            // The last --dots given wins; any word other than these three is a bad value.
            if (*given == QStringLiteral("threshold"))
                options.picture.dots.method = DotOptions::kThreshold;
            else if (*given == QStringLiteral("ordered"))
                options.picture.dots.method = DotOptions::kOrdered;
            else if (*given == QStringLiteral("diffusion"))
                options.picture.dots.method = DotOptions::kDiffusion;
            else
                return bad(*given);
        } else if (arg == QStringLiteral("--level")) {
            const std::optional<QString> given = value();
            if (!given)
                return missing();
            const std::optional<int> level = PositiveNumber(*given);
            // Only 1 through 255 is accepted, so "0" and "300" are both bad values.
            if (!level || *level > 255)
                return bad(*given);
            options.picture.dots.level = *level;
        } else if (arg == QStringLiteral("--invert")) {
            options.picture.dots.invert = true;
        } else if (arg == QStringLiteral("--picture-size")) {
            const std::optional<QString> given = value();
            if (!given)
                return missing();
            const std::optional<QSize> size = SizeOf(*given);
            if (!size)
                return bad(*given);
            options.picture.size = *size;
        } else if (arg.startsWith(u'-') || !options.project.isEmpty()) {
            return UnexpectedArgument(kName, arg);
        } else {
            options.project = arg;
        }
    }
    // Both a project and something to put are required. --rtf excludes every other piece, so a
    // call has either a document or a list of pieces, never both.
    if (options.project.isEmpty())
        return UsageError(kName, QStringLiteral("no project file given"));
    if (!options.document.isEmpty() && !options.pieces.empty())
        return UsageError(kName, QStringLiteral("--rtf replaces the whole text: give it alone, "
                                                "without --text, --text-file or --picture"));
    if (options.pieces.empty() && options.document.isEmpty())
        return UsageError(
            kName, QStringLiteral("nothing to put: give --text, --text-file, --picture or --rtf"));
    return std::nullopt;
}

// One line for each thing of the text the sign will not show as the document does.
void WarnAboutText(const QStringList& notes, const CText& area) {
    for (const QString& note : notes)
        Err() << "warning: " << note << Qt::endl;
    if (const std::optional<TooTallRun> tall =
            FirstTooTallRun(area.RichTextBytes(), area.Height())) {
        Err() << "warning: "
              << QCoreApplication::translate("CmdSetText",
                                             "“%1”字号 %2 行高 %3 点，超过区域高度 %4 点，"
                                             "屏上无法显示；字号 %5 可以放下")
                     .arg(tall->text)
                     .arg(tall->points)
                     .arg(tall->cellHeight)
                     .arg(area.Height())
                     .arg(tall->fittingPoints)
              << Qt::endl;
    }
}

// Handles the --rtf case. It reads the file within its size cap, refuses it if it holds a NUL
// byte, imports at most kMaxChars characters into the area, saves the project, then warns. Unlike
// pieces, an overlong document is cut and saved with a note rather than refused.
int SetDocument(const SetTextOptions& options, ProjectModel& project, CText& area) {
    const FileRead file = ReadRegularFile(options.document, kMaxRtfFileBytes);
    if (!file) {
        return Fail(QCoreApplication::translate("CmdSetText", "无法读取文件 %1：%2")
                        .arg(options.document, FileReadFailureText(file, kMaxRtfFileBytes)));
    }
    // Neither an RTF document nor text holds a NUL byte: a picture or another binary file
    // would otherwise come in as a line of stray characters.
    if (file.bytes.contains('\0')) {
        return Fail(QCoreApplication::translate("CmdSetText", "文件 %1 不是 RTF 文档或文本文件")
                        .arg(options.document));
    }
    const ImportedText imported = ImportAreaDocument(file.bytes, kMaxChars);
    area.SetRichTextBytes(imported.rtf);
    QStringList notes = ImportNotes(imported.report);
    // whole is false when the import stopped at kMaxChars. The note about the cut text is put
    // ahead of the import notes.
    if (!imported.whole) {
        notes.prepend(
            QCoreApplication::translate("CmdSetText", "文本超过%1个字符，超出的部分没有载入。")
                .arg(kMaxChars));
    }
    QString reason;
    // Warnings are printed only after a successful save, so they always describe text that was
    // written.
    if (!SaveProject(project, options.project, &reason))
        return Fail(QCoreApplication::translate("CmdSetText", "无法保存项目文件 %1：%2")
                        .arg(options.project, reason));
    WarnAboutText(notes, area);
    Out() << "program " << options.program << " area " << options.area << " (" << area.NodeName
          << "): " << QDir::toNativeSeparators(options.document) << " written to "
          << options.project << Qt::endl;
    return 0;
}

}  // namespace

// Parses the options, opens the project and picks the program and area by 1-based number. It then
// either loads a document or composes the pieces into the area's rich text, and saves the project
// in place.
int RunSetText(const QStringList& args) {
    SetTextOptions options;
    if (const std::optional<int> status = Parse(args, options))
        return *status;
    ProjectModel project;
    if (!OpenProjectOrReport(options.project, project))
        return 1;
    // Numbers are 1-based, and Parse already keeps them at 1 or more. For example, --program 3 on
    // a two-program project gives null and the message below.
    ProgramNode* program = options.program <= static_cast<int>(project.programs().size())
                               ? project.programs()[options.program - 1].get()
                               : nullptr;
    if (!program) {
        return Fail(QStringLiteral("the project has %1, no program %2")
                        .arg(Counted(static_cast<qsizetype>(project.programs().size()), "program",
                                     "programs"))
                        .arg(options.program));
    }
    CUnit* unit =
        options.area <= program->areaCount() ? program->AreaAt(options.area - 1) : nullptr;
    if (!unit) {
        return Fail(QStringLiteral("program %1 has %2, no area %3")
                        .arg(options.program)
                        .arg(Counted(program->areaCount(), "area", "areas"))
                        .arg(options.area));
    }
    // Any area that is not a CText is refused here, before anything is changed.
    auto* area = dynamic_cast<CText*>(unit);
    if (!area) {
        return Fail(QStringLiteral("area %1 of program %2 is a clock, not a text area")
                        .arg(options.area)
                        .arg(options.program));
    }

    if (!options.document.isEmpty())
        return SetDocument(options, project, *area);

    // Pictures are fitted to the area's height, so this must be set before any picture file is
    // converted.
    options.picture.areaHeight = area->Height();
    std::vector<AreaPiece> pieces;
    int pictures = 0;
    // Pieces keep their command-line order. Index 0 holds text and index 1 a picture path, and a
    // picture that fails stops the command before anything is saved.
    for (const auto& piece : options.pieces) {
        if (piece.index() == 0) {
            pieces.emplace_back(std::get<0>(piece));
            continue;
        }
        const PictureMade made = PictureFromFile(std::get<1>(piece), options.picture);
        if (!made.picture)
            return Fail(made.error);
        pieces.emplace_back(*made.picture);
        ++pictures;
    }
    // The whole length is checked and refused rather than cut. The final report subtracts the
    // picture count from it to give the characters of text.
    const qsizetype length = AreaTextLength(pieces);
    if (length > kMaxChars) {
        return Fail(
            QCoreApplication::translate("CmdSetText", "文本有 %1 个字符，超过 %2 个，没有写入")
                .arg(length)
                .arg(kMaxChars));
    }
    // ComposeAreaText receives the area's current rich text along with the pieces; its result
    // replaces the area's text before the save.
    area->SetRichTextBytes(ComposeAreaText(area->RichTextBytes(), pieces));
    QString reason;
    if (!SaveProject(project, options.project, &reason))
        return Fail(QCoreApplication::translate("CmdSetText", "无法保存项目文件 %1：%2")
                        .arg(options.project, reason));
    WarnAboutText({}, *area);
    Out() << "program " << options.program << " area " << options.area << " (" << area->NodeName
          << "): " << Counted(length - pictures, "character", "characters") << " of text and "
          << Counted(pictures, "picture", "pictures") << " written to " << options.project
          << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
