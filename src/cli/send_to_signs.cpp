/*
 * Sends one project to several signs at once. RunSendToSigns takes the signs from explicit --port
 * values or, with --all, from probing every listed port, then gives each sign a SignProgress
 * observer and runs FleetDelivery on a background thread. The calling thread polls that run,
 * redraws the shared progress line on a terminal, and afterwards prints one result line per sign
 * and picks the exit status. SignProgress guards its fields with a mutex because transfer threads
 * write them while the calling thread reads them.
 */
#include "send_to_signs.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <set>

#include <QCoreApplication>
#include "cli_command.h"
#include "delivery/fleet_delivery.h"
#include "interrupt_cancels.h"
#include "link/answering_cards.h"
#include "link/serial_port_list.h"
#include "link_options.h"

namespace ledsign::cli {

namespace {

// Exit status used when any sign's transfer ended cancelled.
constexpr int kCancelledExitCode = 130;
QString SendFailed() {
    return QCoreApplication::translate("SendToSigns", "发送失败");
}  // the summary's word, as send says it

struct Sign {
    FleetSign target;
    QString label;
};

QString PortLabel(const PortMap& ports, int port) {
    return QString::fromStdString(SerialPortText(port, ports.DevicePath(port)));
}

// The signs named by --port, each asked for its model unless --card names it. 0, or the exit
// status after printing why.
int SignsFromPorts(const QStringList& texts, const LinkOptions& options, PortMap& ports,
                   std::vector<Sign>& signs) {
    // Port numbers already taken, so two texts that resolve to the same port number are refused.
    std::set<int> seen;
    for (const QString& text : texts) {
        const auto number = PortNumberFor(text, ports);
        if (!number)
            return 1;
        if (!seen.insert(*number).second) {
            return UsageError("send", QStringLiteral("\"%1\" names a port given before").arg(text));
        }
        Sign sign;
        // Without --baud the probe baud rate is used; without --card, KV-S1 is set and
        // askCardModel has the card asked for its model instead.
        sign.target.line = {*number, options.baud.value_or(kProbeBaud)};
        sign.target.cardType = options.cardType.value_or(kCardKvS1);
        sign.target.askCardModel = !options.cardType;
        // A text that names a line directly is kept as written; otherwise the label is built from
        // the port number and its device path.
        sign.label = NamesLineDirectly(text) ? text : PortLabel(ports, *number);
        signs.push_back(sign);
    }
    return 0;
}

// Every listed port where a card answers, with the model it named.
bool SignsThatAnswer(const LinkOptions& options, const PortMap& ports, std::vector<Sign>& signs) {
    std::vector<int> numbers;
    for (const SerialPortEntry& entry : ListSerialPorts(ports))
        numbers.push_back(entry.port);
    SerialPortOpener opener(ports);
    for (const AnsweringCard& card : FindAnsweringCards(opener, numbers)) {
        Sign sign;
        sign.target.line = {card.port, options.baud.value_or(kProbeBaud)};
        // The model named by --card wins, then the model the card answered with, then KV-S1.
        sign.target.cardType = options.cardType.value_or(card.cardType.value_or(kCardKvS1));
        sign.label = PortLabel(ports, card.port);
        // The warning appears only when neither --card nor the card's answer named a model, which
        // is exactly when the KV-S1 fallback is used.
        if (!card.cardType && !options.cardType)
            Err() << "ledsign-cli: " << UnknownFamilyText(sign.label, card.familyReply) << Qt::endl;
        signs.push_back(sign);
    }
    // Probing that finds no answering card is a failure, not an empty successful send.
    if (signs.empty()) {
        Fail(NoCardFound());
        return false;
    }
    return true;
}

// On a terminal: one line that redraws itself with every sign's frames.
void ShowProgress(const std::vector<Sign>& signs, const std::vector<SignProgress>& progress) {
    QString line;
    for (size_t i = 0; i < signs.size(); ++i) {
        if (i > 0)
            line += QStringLiteral("  ");
        // Each sign appears as its label and its frames, for example "COM5 12/40  COM6 …" when the
        // second sign has no frame count yet.
        line += QStringLiteral("%1 %2").arg(signs[i].label, progress[i].Frames());
    }
    Out() << '\r' << line << "\x1b[K";
    Out().flush();
}

}  // namespace

void SignProgress::OnStatus(const std::string& text) {
    std::lock_guard lock(mutex_);
    status_ = QString::fromStdString(text);
}

void SignProgress::OnProgressRange(int frames) {
    std::lock_guard lock(mutex_);
    frames_ = frames;
    position_ = 0;
}

void SignProgress::OnProgress(int position) {
    std::lock_guard lock(mutex_);
    position_ = position;
}

QString SignProgress::Frames() const {
    std::lock_guard lock(mutex_);
    return frames_ < 0 ? QStringLiteral("…") : QStringLiteral("%1/%2").arg(position_).arg(frames_);
}

QString SignProgress::Reason() const {
    std::lock_guard lock(mutex_);
    QString reason = status_;
    const QString hint = QCoreApplication::translate("SendToSigns", "提示：");
    // The hint prefix is dropped so the reason reads cleanly after "发送失败：", and newlines become
    // spaces so each sign keeps one result line.
    if (reason.startsWith(hint))
        reason.remove(0, hint.size());
    reason.replace(u'\n', u' ');
    return reason;
}

bool TakeSendPorts(QStringList& args, QStringList& ports, bool& all) {
    const QString port = QStringLiteral("--port");
    // The index advances only when nothing was removed, because a removal shifts the next argument
    // into position i.
    for (qsizetype i = 0; i < args.size();) {
        if (args[i] == port) {
            if (i + 1 >= args.size()) {
                UsageError("send", QStringLiteral("--port needs a value"));
                return false;
            }
            ports << args[i + 1];
            args.remove(i, 2);
        } else if (args[i].startsWith(port + u'=')) {
            ports << args[i].mid(port.size() + 1);
            args.remove(i);
        } else if (args[i] == QStringLiteral("--all")) {
            all = true;
            args.remove(i);
        } else {
            ++i;
        }
    }
    if (all && !ports.isEmpty()) {
        UsageError("send", QStringLiteral("--all sends to every port where a card answers: give "
                                          "it or --port, not both"));
        return false;
    }
    return true;
}

int RunSendToSigns(const QStringList& args, const QStringList& portTexts, bool all) {
    QStringList rest = args;
    LinkOptions options;
    ProjectModel project;
    // The project and options are read before any port is touched, so a bad project stops the
    // command without probing.
    if (const int status = ReadProjectToSend(rest, options, project); status != 0)
        return status;

    PortMap ports = SettingsPortMap();
    std::vector<Sign> signs;
    if (all && !SignsThatAnswer(options, ports, signs))
        return 1;
    if (!all) {
        if (const int status = SignsFromPorts(portTexts, options, ports, signs); status != 0)
            return status;
    }

    SerialPortOpener opener(ports);
    // Sized once before the observer pointers are taken, so the vector never reallocates and
    // &progress[i] stays valid for the whole run.
    std::vector<SignProgress> progress(signs.size());
    std::vector<FleetSign> targets;
    std::vector<TransferObserver*> observers;
    for (size_t i = 0; i < signs.size(); ++i) {
        targets.push_back(signs[i].target);
        observers.push_back(&progress[i]);
    }
    FleetDelivery fleet(project, opener, std::move(targets), std::move(observers));
    const bool terminal = isatty(fileno(stdout)) != 0;
    std::vector<TransferReport> reports;
    {
        // The InterruptCancels guard lives only for this block, which ends before the results are
        // printed.
        InterruptCancels<FleetDelivery> interrupts(fleet);
        auto running = std::async(std::launch::async, [&fleet] { return fleet.Run(); });
        // The calling thread only polls here, redrawing the progress line at most every 200 ms,
        // and not at all when stdout is not a terminal.
        while (running.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
            if (terminal)
                ShowProgress(signs, progress);
        }
        reports = running.get();
        if (terminal) {
            // Erases the progress line so the result lines start on a clean line.
            Out() << "\r\x1b[K";
            Out().flush();
        }
    }

    int failed = 0;
    bool cancelled = false;
    // reports[i] is read for signs[i], matching the order in which the targets were built.
    for (size_t i = 0; i < signs.size(); ++i) {
        if (reports[i].outcome == TransferOutcome::kSent) {
            Out() << QCoreApplication::translate("SendToSigns", "%1：发送完成").arg(signs[i].label)
                  << Qt::endl;
            continue;
        }
        ++failed;
        // A failed sign's reason is the last status it reported; a cancelled one instead says how
        // far it got, for example "cancelled after 120 of 400 frames".
        QString reason = progress[i].Reason();
        if (reports[i].outcome == TransferOutcome::kCancelled) {
            cancelled = true;
            reason = QStringLiteral("cancelled after %1 of %2 frames")
                         .arg(reports[i].framesSent)
                         .arg(reports[i].frames);
        }
        Out() << QCoreApplication::translate("SendToSigns", "%1：发送失败：%2")
                     .arg(signs[i].label, reason)
              << Qt::endl;
    }
    if (failed == 0)
        return 0;
    Fail(QStringLiteral("%1 (%2 of %3 signs)").arg(SendFailed()).arg(failed).arg(signs.size()));
    // Cancellation wins over ordinary failure: with three signs and one failed, the summary is
    // "发送失败 (1 of 3 signs)" and the status is 1, or 130 if that sign was cancelled.
    return cancelled ? kCancelledExitCode : 1;
}

}  // namespace ledsign::cli
