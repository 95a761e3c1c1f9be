// ledsign-cli preview: the animated preview of a project, as the editor plays it, recorded to
// an animated GIF or to numbered PNG pictures.
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <optional>

#include "animated_gif.h"
#include "cli_command.h"
#include "glyph_warnings.h"
#include "output_files.h"
#include "project_loading.h"
#include "render/preview_player.h"
#include "render/screen_view_frame.h"

namespace ledsign::cli {

namespace {

constexpr int kMaxScale = 32;
constexpr int kMaxSeconds = 3600;
// Without --seconds the show is recorded once round; a program that never ends its cycle
// would keep it from coming round, so the recording stops here.
constexpr int kDefaultLimitSeconds = 120;
// Pictures beyond this many pixels a side are refused rather than allocated.
constexpr int kMaxPictureSide = 16384;

// Printed by Usage below, which this command uses in place of UsageError.
const char kUsage[] =
    "usage: ledsign-cli preview PROJECT.pro (-o OUT.gif | --frames DIR) [--seconds N] "
    "[--scale N] [--time \"YYYY-MM-DD HH:MM:SS\"]";

// After a successful parse exactly one of gif and framesDir is set. With no seconds, one round of
// the show is recorded; with no time, recording starts from now.
struct PreviewOptions {
    QString project;
    QString gif;
    QString framesDir;
    std::optional<int> seconds;
    int scale = 1;
    std::optional<QDateTime> time;
};

// Always returns 2, the usage-error status.
int Usage(const QString& why) {
    Fail(why);
    Err() << kUsage << Qt::endl;
    return 2;
}

// Parses a whole number from 1 to max; none when it is not one.
std::optional<int> WholeNumber(const QString& text, int max) {
    // For example, with max 32, "0", "33" and "abc" all give none.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 1 || value > max)
        return std::nullopt;
    return value;
}

// 0 when the options are good, else the exit status after saying why.
int ParseOptions(const QStringList& args, PreviewOptions& options) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone "-" counts as the project, not as an option.
        if (!arg.startsWith(u'-') || arg == QStringLiteral("-")) {
            if (!options.project.isEmpty())
                return Usage(QStringLiteral("more than one project given"));
            options.project = arg;
            continue;
        }
        static const QStringList kValued = {QStringLiteral("-o"),       QStringLiteral("--output"),
                                            QStringLiteral("--frames"), QStringLiteral("--seconds"),
                                            QStringLiteral("--scale"),  QStringLiteral("--time")};
        // Every option here takes a value; there are no bare flags.
        if (!kValued.contains(arg))
            return Usage(QStringLiteral("unknown option \"%1\"").arg(arg));
        if (i + 1 >= args.size())
            return Usage(QStringLiteral("%1 needs a value").arg(arg));
        // The value is consumed even when it starts with '-'.
        const QString value = args[++i];
        if (arg == QStringLiteral("-o") || arg == QStringLiteral("--output")) {
            options.gif = value;
        } else if (arg == QStringLiteral("--frames")) {
            options.framesDir = value;
        } else if (arg == QStringLiteral("--seconds")) {
            options.seconds = WholeNumber(value, kMaxSeconds);
            if (!options.seconds) {
                return Usage(QStringLiteral("--seconds takes a whole number from 1 to %1, not "
                                            "\"%2\"")
                                 .arg(kMaxSeconds)
                                 .arg(value));
            }
        } else if (arg == QStringLiteral("--scale")) {
            const auto scale = WholeNumber(value, kMaxScale);
            if (!scale) {
                return Usage(QStringLiteral("--scale takes a whole number from 1 to %1, not \"%2\"")
                                 .arg(kMaxScale)
                                 .arg(value));
            }
            options.scale = *scale;
        } else {
            // The parsed time is stored before it is checked, but an invalid one makes the parse
            // fail.
            options.time = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!options.time->isValid())
                return Usage(
                    QStringLiteral("--time takes \"YYYY-MM-DD HH:MM:SS\", not \"%1\"").arg(value));
        }
    }
    if (options.project.isEmpty())
        return Usage(QStringLiteral("no project given"));
    // Both given or neither given is refused.
    if (options.gif.isEmpty() == options.framesDir.isEmpty())
        return Usage(QStringLiteral("give either -o OUT.gif or --frames DIR"));
    return 0;
}

QImage Scaled(const QImage& image, int scale) {
    if (scale == 1)
        return image;
    // FastTransformation copies the nearest pixel, so each dot becomes a sharp block of scale ×
    // scale pixels.
    return image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Where the ticks go: an animated GIF, or one PNG per tick (a flash as its own picture first).
class Recording {
  public:
    // options_ is a reference, so the options must outlive the Recording, as they do in
    // RunPreview. The GIF writer exists only for -o.
    explicit Recording(const PreviewOptions& options) : options_(options) {
        if (!options.gif.isEmpty())
            gif_.emplace(options.gif);
    }

    bool Add(const PreviewPaint& paint, int tick) {
        if (gif_) {
            // Each phase goes to the GIF with its own duration, and the writer merges repeated
            // frames.
            for (const PreviewPhase& phase : paint.phases) {
                if (!gif_->AddFrame(Scaled(phase.image, options_.scale), phase.durationMs))
                    return Failed();
            }
            return true;
        }
        // Five-digit, zero-padded names: tick 42 becomes "00042.png". When a tick has more than
        // one phase, its first phase is written first as "00042-flash.png".
        const QString number = QStringLiteral("%1").arg(tick, 5, 10, QLatin1Char('0'));
        if (paint.phases.size() > 1 &&
            !WritePng(options_.framesDir, number + QStringLiteral("-flash.png"),
                      Scaled(paint.phases.front().image, options_.scale))) {
            return false;
        }
        return WritePng(options_.framesDir, number + QStringLiteral(".png"),
                        Scaled(paint.image(), options_.scale));
    }

    // With PNG output there is nothing to finish. A failed GIF Finish is reported through Failed.
    bool Finish() { return !gif_ || gif_->Finish() || Failed(); }

  private:
    // Called only when gif_ is set.
    bool Failed() {
        Fail(QStringLiteral("cannot write %1: %2").arg(options_.gif, gif_->errorString()));
        return false;
    }

    const PreviewOptions& options_;
    std::optional<AnimatedGif> gif_;
};

// On a terminal, how far the recording has got, redrawn on one line of standard error a few
// times a second however slow each tick is (large scales).
class RecordingProgress {
  public:
    RecordingProgress(bool terminal, int limitSeconds, bool fixedLength)
        : terminal_(terminal), limitSeconds_(limitSeconds), fixedLength_(fixedLength) {
        sinceShown_.start();
    }

    void Show(int tick) {
        // Nothing is drawn off a terminal. The first call always draws; after that, the line is
        // redrawn at most once every kRedrawMs.
        if (!terminal_ || (shown_ && sinceShown_.elapsed() < kRedrawMs))
            return;
        // "\r" returns to the start of the line, and "\x1b[K" erases what is left of it, so a
        // shorter line leaves no stray characters.
        Err() << "\rrecording " << tick * kPreviewTickMs / 1000 << " s "
              << (fixedLength_ ? "of " : "(at most ") << limitSeconds_
              << (fixedLength_ ? " s" : " s)") << "\x1b[K" << Qt::flush;
        shown_ = true;
        sinceShown_.restart();
    }
    void Clear() {
        // The line is cleared only if something was drawn on it.
        if (shown_)
            Err() << "\r\x1b[K" << Qt::flush;
    }

  private:
    static constexpr int kRedrawMs = 250;
    bool terminal_;
    int limitSeconds_;
    bool fixedLength_;
    bool shown_ = false;
    QElapsedTimer sinceShown_;
};

}  // namespace

int RunPreview(const QStringList& args) {
    PreviewOptions options;
    if (const int status = ParseOptions(args, options); status != 0)
        return status;

    ProjectModel project;
    if (!OpenProjectOrReport(options.project, project))
        return 1;
    WarnUndrawableCharacters(project);
    const int width = project.screen.Width;
    const int height = project.screen.Height;
    // The view size is worked out before the width and height are checked, but is used only after.
    const QSize view = ScreenViewSize(width, height);
    if (width <= 0 || height <= 0)
        return Fail(
            QStringLiteral("the screen is %1 × %2 dots: nothing to show").arg(width).arg(height));
    // The product is computed in long long. For example, a 600-pixel-wide view at scale 32 makes
    // 19200, which is refused.
    if (static_cast<long long>(view.width()) * options.scale > kMaxPictureSide ||
        static_cast<long long>(view.height()) * options.scale > kMaxPictureSide) {
        return Fail(QStringLiteral("a %1 × %2 screen at scale %3 makes too large a picture")
                        .arg(width)
                        .arg(height)
                        .arg(options.scale));
    }
    // Older numbered pictures are removed so that a shorter recording does not sit among frames
    // left from a longer one.
    if (!options.framesDir.isEmpty() &&
        (!EnsureFolder(options.framesDir) ||
         !RemoveEarlierOutputs(options.framesDir,
                               {QRegularExpression(QStringLiteral("^[0-9]+\\.png$")),
                                QRegularExpression(QStringLiteral("^[0-9]+-flash\\.png$"))}))) {
        return 1;
    }

    // The clocks show simulated time: the start time plus one tick period per tick.
    const QDateTime start = options.time.value_or(QDateTime::currentDateTime());
    int tick = 0;
    // The lambda captures tick by reference, so the player's clock follows the loop: at tick 3 it
    // reads start plus 3 × kPreviewTickMs.
    PreviewPlayer player(project, [&] { return start.addMSecs(qint64{tick} * kPreviewTickMs); });
    player.StartPreview();

    const int limitSeconds = options.seconds.value_or(kDefaultLimitSeconds);
    // Rounded up, so a partial tick still counts. If kPreviewTickMs were 30, one second would give
    // (1000 + 29) / 30 = 34 ticks. 3600 s × 1000 fits in an int.
    const int limitTicks = (limitSeconds * 1000 + kPreviewTickMs - 1) / kPreviewTickMs;
    RecordingProgress progress(isatty(STDERR_FILENO) != 0, limitSeconds,
                               options.seconds.has_value());
    Recording recording(options);
    int lastProgram = -1;
    int lastProgramSince = 0;  // the tick it came on
    bool cameRound = false;
    for (; tick < limitTicks; ++tick) {
        const PreviewPaint paint = player.Paint();
        if (!recording.Add(paint, tick))
            return 1;
        progress.Show(tick);
        // lastProgramSince stays 0 only while the first program shown plays from tick 0 onward.
        if (paint.program != lastProgram)
            lastProgramSince = tick;
        lastProgram = paint.program;
        // Without --seconds, a paint with no program marks the end of one round. tick is increased
        // before the break so that this empty tick counts in the summary.
        if (!options.seconds && paint.program < 0) {
            cameRound = true;  // the tick with no content before the first program again
            ++tick;
            break;
        }
    }
    // The progress line is cleared before any warning or the summary is printed.
    progress.Clear();
    // The warning appears only when the default limit cut the recording off while a program was
    // playing.
    if (!options.seconds && !cameRound && lastProgram >= 0) {
        // ProgramAt can return null, in which case the name is left empty.
        ProgramNode* program = project.ProgramAt(lastProgram);
        const QString named = QStringLiteral("program %1 \"%2\"")
                                  .arg(lastProgram + 1)
                                  .arg(program ? program->NodeName : QString());
        // Only a program that played the whole time is known not to end; otherwise the show
        // may simply be longer than the limit.
        Err() << "ledsign-cli: warning: "
              << (lastProgramSince == 0
                      ? QStringLiteral("%1 did not end its cycle within %2 s").arg(named)
                      : QStringLiteral("the show is longer than %2 s (%1 was playing when the "
                                       "recording stopped)")
                            .arg(named))
                     .arg(kDefaultLimitSeconds)
              << "; choose the length with --seconds" << Qt::endl;
    }
    // For a GIF this commits the file; for PNG frames there is nothing left to do.
    if (!recording.Finish())
        return 1;

    const QString target = options.gif.isEmpty() ? options.framesDir : options.gif;
    // tick is the number of ticks recorded, shown as seconds with two decimals.
    Out() << "wrote " << target << ": " << tick << " ticks ("
          << QString::number(tick * kPreviewTickMs / 1000.0, 'f', 2) << " s) of "
          << Counted(project.programCount(), "program", "programs") << ", "
          << view.width() * options.scale << " × " << view.height() * options.scale << " pixels"
          << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
