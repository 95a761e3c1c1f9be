/*
 * Turns the arguments of the commands that compile without sending into ImageOptions, and loads
 * the project they name. ParseImageOptions matches each argument against the kOptions table and
 * checks, through the accepted bitmask, that the command takes that option. It then reads the
 * value inline or from the next argument and hands it to Apply to check and store; a bare argument
 * is the project path. LoadProjectForImage runs after parsing: it copies the card type and data
 * inversion into the screen before opening the project, then refuses a project with a font size
 * problem.
 */
#include "image_options.h"

#include "cli_command.h"
#include "project_loading.h"
#include "render/card_screen_image.h"
#include "render/font_size_limit.h"

namespace ledsign::cli {

namespace {

// Prints the usage error and returns false, so that each refusal in ParseImageOptions fits in one
// return statement.
bool Refuse(const char* name, const QString& why) {
    UsageError(name, why);
    return false;
}

struct OptionSpec {
    const char* longName;
    const char* shortName;  // or nullptr
    ImageOptionFlag flag;
};

// Each entry's flag is the bit a caller sets in accepted; only the long name also matches in the
// --name=VALUE form.
const OptionSpec kOptions[] = {
    {"--output", "-o", kOutDirOption},
    {"--card", nullptr, kCardOption},
    {"--data-reversed", nullptr, kDataReversedOption},
    {"--scale", nullptr, kScaleOption},
    {"--time", nullptr, kTimeOption},
};

// Stores one option's value; false with a reason when the value is not acceptable.
bool Apply(ImageOptionFlag flag, const QString& value, ImageOptions& options, QString& why) {
    switch (flag) {
        case kOutDirOption:
            if (value.isEmpty()) {
                why = QStringLiteral("the output folder is empty");
                return false;
            }
            options.outDir = value;
            return true;
        case kCardOption:
            // CardTypeFromName gives a negative number for a name it does not know, which is
            // refused below.
            options.cardType = CardTypeFromName(value);
            if (options.cardType < 0) {
                why =
                    QStringLiteral("unknown card model \"%1\" (KV-S1, KV-S2, KV-S3, KV-M1, KV-M2)")
                        .arg(value);
                return false;
            }
            return true;
        case kDataReversedOption:
            // Only the exact strings 0 and 1 pass, so text such as 01 or true is refused rather
            // than read by toInt.
            if (value != QStringLiteral("0") && value != QStringLiteral("1")) {
                why = QStringLiteral("--data-reversed takes 0 or 1, not \"%1\"").arg(value);
                return false;
            }
            options.dataReversed = value.toInt();
            return true;
        case kScaleOption: {
            bool ok = false;
            options.scale = value.toInt(&ok);
            // ok is false for text that is not a whole number, so 2.5 is refused as well as 0 or a
            // number above kMaxDotScale.
            if (!ok || options.scale < 1 || options.scale > kMaxDotScale) {
                why = QStringLiteral("--scale takes a whole number from 1 to %1, not \"%2\"")
                          .arg(kMaxDotScale)
                          .arg(value);
                return false;
            }
            return true;
        }
        case kTimeOption: {
            const QDateTime time =
                QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // Text that does not fit the pattern gives an invalid QDateTime.
            if (!time.isValid()) {
                why = QStringLiteral("--time takes \"YYYY-MM-DD HH:MM:SS\", not \"%1\"").arg(value);
                return false;
            }
            options.time = time;
            return true;
        }
    }
    // Reached only for a flag value outside the enum.
    return false;
}

}  // namespace

bool ParseImageOptions(const char* name, const QStringList& args, int accepted,
                       ImageOptions& options) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const OptionSpec* spec = nullptr;
        QString value;
        bool inlineValue = false;
        // Stops at the first entry that matches; a match on the short name takes its value from
        // the next argument, since only the long name has the = form.
        for (const OptionSpec& s : kOptions) {
            const QString longName = QLatin1String(s.longName);
            if (arg == longName || (s.shortName && arg == QLatin1String(s.shortName))) {
                spec = &s;
            } else if (arg.startsWith(longName + u'=')) {
                spec = &s;
                value = arg.mid(longName.size() + 1);
                inlineValue = true;
            }
            if (spec)
                break;
        }
        if (spec == nullptr) {
            // A lone "-" is not taken as an option, so it falls through to become the project
            // path.
            if (arg.startsWith(u'-') && arg.size() > 1)
                return Refuse(name, QStringLiteral("unknown option \"%1\"").arg(arg));
            // Only one project may be given; a second bare argument is refused.
            if (!options.project.isEmpty())
                return Refuse(name, QStringLiteral("more than one project given"));
            options.project = arg;
            continue;
        }
        // The option is known, but this command did not set its bit in accepted; for example, a
        // command passing kOutDirOption | kCardOption refuses --time.
        if ((accepted & spec->flag) == 0)
            return Refuse(name, QStringLiteral("%1 does not take %2").arg(name, arg));
        if (!inlineValue) {
            // The next argument is taken as the value whatever it looks like, so "--output --card"
            // names a folder called --card.
            if (i + 1 >= args.size())
                return Refuse(name, QStringLiteral("%1 needs a value").arg(arg));
            // i moves past the value so that the loop does not read it again as the project.
            value = args[++i];
        }
        QString why;
        if (!Apply(spec->flag, value, options, why))
            return Refuse(name, why);
    }
    // Checked after the loop, so the project may come before or after the options.
    if (options.project.isEmpty())
        return Refuse(name, QStringLiteral("no project given"));
    return true;
}

bool LoadProjectForImage(const ImageOptions& options, ProjectModel& project) {
    // These are set before opening because loading keeps them; setting them afterwards would leave
    // clocks placed for the default card.
    project.screen.cardType = options.cardType;
    // Without --data-reversed, the value from the settings is used.
    project.screen.DataReversed = options.dataReversed.value_or(SettingsDataReversed());
    if (!OpenProjectOrReport(options.project, project))
        return false;
    // Refused before compiling: such a font draws only blobs, over many screens.
    if (const QString problem = FontSizeProblem(project); !problem.isEmpty()) {
        Fail(problem);
        return false;
    }
    return true;
}

}  // namespace ledsign::cli
