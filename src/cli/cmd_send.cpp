#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include "cli_command.h"
#include "delivery/project_delivery.h"
#include "interrupt_cancels.h"
#include "link_options.h"
#include "project_loading.h"
#include "render/card_ranges.h"
#include "render/font_size_limit.h"
#include "render/project_values.h"
#include "send_progress.h"
#include "send_to_signs.h"

namespace ledsign::cli {

namespace {

QString SendFailed() {
    return QCoreApplication::translate("CmdSend", "发送失败");
}

constexpr int kCancelledExitCode = 130;  // the shell's code for "ended by Ctrl-C"

}  // namespace

int ReadProjectToSend(QStringList& rest, LinkOptions& options, ProjectModel& project) {
    if (!TakeLinkOptions(rest, options))
        return 2;
    if (rest.isEmpty())
        return UsageError("send", QStringLiteral("no project given"));
    if (rest[0].startsWith(u'-'))
        return UnexpectedArgument("send", rest[0]);
    if (rest.size() > 1)
        return UnexpectedArgument("send", rest[1]);

    // The project is read before any card is looked for, so that a bad file is reported as
    // such; a single send reads it again for the model the card names: clocks are placed for
    // that model.
    project.screen.DataReversed = SettingsDataReversed();
    project.screen.cardType = options.cardType.value_or(kCardKvS1);
    if (!OpenProjectOrReport(rest[0], project))
        return 1;
    if (const QString problems = ProjectValueProblems(project); !problems.isEmpty()) {
        Out() << ValueProblemsText() << problems << Qt::endl;
        return Fail(QStringLiteral("%1 (nothing was sent)").arg(SendFailed()));
    }
    if (const QString problem = FontSizeProblem(project); !problem.isEmpty()) {
        Out() << problem << Qt::endl;
        return Fail(QStringLiteral("%1 (nothing was sent)").arg(SendFailed()));
    }
    // A model given by name is checked before any port is opened; one the card names is
    // checked as the image is prepared, before the transfer opens the port.
    if (options.cardType) {
        const CardLimitCheck size = CheckScreenSize(*options.cardType, project.screen.ScanMode,
                                                    project.screen.Width, project.screen.Height);
        if (!size) {
            Out() << size.message << Qt::endl;
            return Fail(QStringLiteral("%1 (nothing was sent)").arg(SendFailed()));
        }
    }
    return 0;
}

int RunSend(const QStringList& args) {
    QStringList rest = args;
    // Several signs (--port more than once, or --all) take the fleet's road; one --port stays
    // on the single-sign road below, word for word as it was.
    QStringList ports;
    bool all = false;
    if (!TakeSendPorts(rest, ports, all))
        return 2;
    if (all || ports.size() > 1)
        return RunSendToSigns(rest, ports, all);
    if (ports.size() == 1)
        rest << QStringLiteral("--port") << ports.front();
    LinkOptions options;
    ProjectModel project;
    if (const int status = ReadProjectToSend(rest, options, project); status != 0)
        return status;
    options.askCardModel = true;
    const auto link = ResolveLink(options);
    if (!link)
        return 1;
    if (link->cardType != project.screen.cardType) {
        project.screen.cardType = link->cardType;
        if (!OpenProjectOrReport(rest.front(), project))
            return 1;
    }

    SerialPortOpener opener(link->ports);
    SendProgress progress(Out(), isatty(fileno(stdout)) != 0);
    ProjectDelivery delivery(
        project, opener,
        {.line = link->line, .cardType = link->cardType, .lineFailure = link->lineFailure},
        progress);
    TransferReport report;
    {
        InterruptCancels<ProjectDelivery> interrupts(delivery);
        report = delivery.Run();
    }

    switch (report.outcome) {
        case TransferOutcome::kSent:
            Out() << QCoreApplication::translate("CmdSend", "发送完成") << Qt::endl;
            return 0;
        case TransferOutcome::kRefused:
            return Fail(QStringLiteral("%1 (nothing was sent)").arg(SendFailed()));
        case TransferOutcome::kOpenFailed: {
            // The reason as probe gives it (a silent server, a refused connection, a busy
            // port), which names the port itself.
            const QString reason = QString::fromStdString(OpenFailureText(report.openFailure));
            if (reason.isEmpty())
                return Fail(QStringLiteral("%1 (%2 did not open)").arg(SendFailed(), link->label));
            return Fail(QStringLiteral("%1 (%2)").arg(SendFailed(), reason));
        }
        case TransferOutcome::kHandshakeFailed:
            return Fail(
                QStringLiteral("%1 (no card answered on %2)").arg(SendFailed(), link->label));
        case TransferOutcome::kNotAcknowledged:
            return Fail(QStringLiteral("%1 (frame %2 of %3 was not acknowledged)")
                            .arg(SendFailed())
                            .arg(report.failedFrame)
                            .arg(report.frames));
        case TransferOutcome::kCancelled:
            Fail(QStringLiteral("%1 (cancelled after %2 of %3 frames)")
                     .arg(SendFailed())
                     .arg(report.framesSent)
                     .arg(report.frames));
            return kCancelledExitCode;
    }
    return 1;
}

}  // namespace ledsign::cli
