/*
 * Delivers to a real card over a serial or network line. The configured port text becomes a
 * numbered port map for a SerialPortOpener, and the card type is either configured or probed, then
 * cached once a probe succeeds. SendProject runs a ProjectDelivery, compiling on the render lane
 * when one is given, while Power and SyncTime each send a single command. Every outcome becomes a
 * DeliveryResult whose reason reads on one line in the sign's state. Cancel reaches a running send
 * through a pointer guarded by a mutex.
 */
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>

#include "delivery/project_delivery.h"
#include "link/card_commands.h"
#include "link/card_probe.h"
#include "link/port_text.h"
#include "link/project_transfer.h"
#include "link/serial_port_opener.h"
#include "model/screen_params.h"
#include "render_lane.h"
#include "sign_delivery.h"

namespace ledsign::agent {

namespace {

// The COM number the sign's line goes by, as the command line's --port takes it. A text that
// names no line is still tried as given, so that the sign's state says why it fails to open.
PortMap PortsFor(const QString& port, int& number) {
    PortMap ports;
    const PortTextResult result = PortForText(port.toStdString(), ports);
    number = result.port;
    // For a bad network address or unreadable text, the text is put directly under the highest
    // free number, so opening fails later with a reason rather than here.
    if (result.error == PortTextError::kBadNetworkAddress ||
        result.error == PortTextError::kBadText) {
        number = HighestFreePortNumber(ports);
        ports.SetDirect(number, port.toStdString());
    }
    return ports;
}

// Keeps the last status line of a transfer: its refusal or failure text.
class LastStatus : public TransferObserver {
  public:
    // Only the status text is kept, and each new line overwrites the last, so the text left at the
    // end is the final one.
    void OnStatus(const std::string& text) override { status = text; }
    void OnSummary(const std::string&) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnCloseButton(const std::string&) override {}
    void OnFinished(const TransferReport&) override {}
    std::string status;
};

}  // namespace

// The device named by the failure is preferred over the configured label. For kLineSettings at
// 57600, the reason is "cannot open /dev/ttyUSB0: the device refused 57600 baud". The kinds that
// break out of the switch get the plain "cannot open <label>".
QString ServiceOpenReason(const OpenFailure& failure, const QString& label) {
    const QString device = failure.device.empty() ? label : QString::fromStdString(failure.device);
    switch (failure.kind) {
        case OpenFailureKind::kNoDevice:
            return QStringLiteral(
                       "cannot open %1: no such device; check the cable and the "
                       "device path")
                .arg(device);
        case OpenFailureKind::kInUse:
            return QStringLiteral("cannot open %1: another program holds it").arg(device);
        case OpenFailureKind::kPermissionDenied:
            return QStringLiteral(
                       "cannot open %1: permission denied; add the agent's user to "
                       "the dialout group")
                .arg(device);
        case OpenFailureKind::kNotATerminal:
            return QStringLiteral("cannot open %1: it is no serial device").arg(device);
        case OpenFailureKind::kLineSettings:
            return QStringLiteral("cannot open %1: the device refused %2 baud")
                .arg(device)
                .arg(failure.baud);
        case OpenFailureKind::kBadAddress:
            return QStringLiteral("%1 is no HOST:PORT address").arg(label);
        case OpenFailureKind::kNameNotResolved:
            return QStringLiteral("cannot reach %1: the host name does not resolve").arg(device);
        case OpenFailureKind::kResolveTimeout:
            return QStringLiteral("cannot reach %1: the name service did not answer").arg(device);
        case OpenFailureKind::kConnectRefused:
            return QStringLiteral(
                       "cannot connect to %1: connection refused; check that the "
                       "device server runs and listens there")
                .arg(device);
        case OpenFailureKind::kConnectTimeout:
            return QStringLiteral(
                       "cannot connect to %1: no answer in time; check the network "
                       "and the device server")
                .arg(device);
        case OpenFailureKind::kNegotiationFailed:
            return QStringLiteral(
                       "cannot use %1: the server refused the RFC 2217 line "
                       "settings")
                .arg(device);
        case OpenFailureKind::kOther:
            // The saved errno is turned into the system's own message text.
            return QStringLiteral("cannot open %1: %2")
                .arg(device, QString::fromLocal8Bit(strerror(failure.error)));
        case OpenFailureKind::kUnknown:
        case OpenFailureKind::kBadNumber:
        case OpenFailureKind::kNoDeviceForNumber:
            break;
    }
    return QStringLiteral("cannot open %1").arg(label);
}

QString NoCardReason(const QString& label, int baud) {
    return QStringLiteral(
               "no card answered on %1; check that the sign is powered, its cable and "
               "its baud rate (%2)")
        .arg(label)
        .arg(baud);
}

namespace {

// Failing to open or to reach the card means kUnreachable, and no acknowledgement means kFailed.
// Any other outcome value keeps the default outcome, with the command's message (line breaks
// turned into spaces) and the port as its reason.
DeliveryResult FromCommand(const CommandResult& result, const QString& port, int baud) {
    DeliveryResult out;
    const QString message = QString::fromStdString(result.message).replace(u'\n', u' ');
    switch (result.outcome) {
        case CommandOutcome::kSucceeded:
            return out;
        case CommandOutcome::kOpenFailed:
            out.outcome = DeliveryOutcome::kUnreachable;
            out.reason = ServiceOpenReason(result.openFailure, port);
            return out;
        case CommandOutcome::kConnectFailed:
            out.outcome = DeliveryOutcome::kUnreachable;
            out.reason = NoCardReason(port, baud);
            return out;
        case CommandOutcome::kNotAcknowledged:
            out.outcome = DeliveryOutcome::kFailed;
            out.reason = QStringLiteral("the card on %1 did not acknowledge the order").arg(port);
            return out;
    }
    out.reason = QStringLiteral("%1 (%2)").arg(message, port);
    return out;
}

class CardDelivery : public SignDelivery {
  public:
    // port_ is set inside PortsFor while opener_ is built, and only then copied into line_. This
    // works because port_ is declared before opener_; declared after it, its "= 0" would overwrite
    // the number.
    CardDelivery(const SignLine& line, RenderLane* lane)
        : label_(line.port),
          cardType_(line.cardType),
          lane_(lane),
          opener_(PortsFor(line.port, port_)) {
        line_.port = port_;
        line_.baud = line.baud;
    }

    DeliveryResult SendProject(ProjectModel& project) override {
        QString why;
        // Without a card type nothing is opened or compiled, and CardType's reason becomes the
        // result.
        const auto type = CardType(&why);
        if (!type)
            return {DeliveryOutcome::kUnreachable, why};
        // The type is written into the project's screen so the compile targets this card.
        project.screen.cardType = *type;
        LastStatus status;
        CompileRunner compileOn;
        // Without a lane, compileOn stays empty and is handed over that way.
        if (lane_)
            compileOn = [this](const std::function<void()>& compile) { lane_->Run(compile); };
        ProjectDelivery delivery(project, opener_, DeliveryTarget{line_, *type, false}, status,
                                 CurrentLocalTime, std::move(compileOn));
        {
            // The delivery is registered before Run so a Cancel during the send can reach it. If
            // Cancel came earlier, this send is stopped before it starts.
            std::lock_guard lock(mutex_);
            delivery_ = &delivery;
            if (cancelled_)
                delivery.Cancel();
        }
        const TransferReport report = delivery.Run();
        {
            std::lock_guard lock(mutex_);
            // delivery is a local, so it is unregistered before it goes out of scope and Cancel
            // can no longer touch it.
            delivery_ = nullptr;
        }
        DeliveryResult result;
        result.frames = report.frames;
        // The observer's last status is used only as the refusal's reason.
        const QString text = QString::fromStdString(status.status).replace(u'\n', u' ');
        switch (report.outcome) {
            case TransferOutcome::kSent:
                break;
            case TransferOutcome::kRefused:
                result.outcome = DeliveryOutcome::kRefused;
                result.reason = text;
                break;
            case TransferOutcome::kOpenFailed:
                result.outcome = DeliveryOutcome::kUnreachable;
                result.reason = ServiceOpenReason(report.openFailure, label_);
                break;
            case TransferOutcome::kHandshakeFailed:
                result.outcome = DeliveryOutcome::kUnreachable;
                result.reason = NoCardReason(label_, line_.baud);
                break;
            case TransferOutcome::kNotAcknowledged:
                result.outcome = DeliveryOutcome::kFailed;
                // For example, "frame 3 of 10 was not acknowledged (/dev/ttyUSB0)".
                result.reason = QStringLiteral("frame %1 of %2 was not acknowledged (%3)")
                                    .arg(report.failedFrame)
                                    .arg(report.frames)
                                    .arg(label_);
                break;
            case TransferOutcome::kCancelled:
                result.outcome = DeliveryOutcome::kCancelled;
                result.reason = QStringLiteral("stopped after %1 of %2 frames")
                                    .arg(report.framesSent)
                                    .arg(report.frames);
                break;
        }
        return result;
    }

    DeliveryResult Power(bool on) override {
        // on forces the screen on, otherwise off; each is one command through the same opener and
        // line.
        return FromCommand(on ? ForceOnCommand(opener_, line_) : ForceOffCommand(opener_, line_),
                           label_, line_.baud);
    }

    DeliveryResult SyncTime() override {
        return FromCommand(SyncTimeCommand(opener_, line_), label_, line_.baud);
    }

    // A configured or already probed type returns without touching the card. A failed probe is not
    // cached, so the next call probes again. The reason names the unknown family reply (10 shows
    // as "0x0a"), or else the first skipped port's open failure, or else that no card answered at
    // the probe's baud rate.
    std::optional<int> CardType(QString* why) override {
        if (cardType_)
            return cardType_;
        // Only this sign's own port is probed.
        const int ports[] = {port_};
        const ProbeReport report = ProbeCard(opener_, ports);
        if (report.cardType) {
            cardType_ = report.cardType;
        } else if (why) {
            *why = report.result == kProbeUnknownFamily
                       ? QStringLiteral(
                             "the card on %1 answered the family query with 0x%2, "
                             "which is no known card family; set its card model")
                             .arg(label_)
                             .arg(report.familyReply, 2, 16, QLatin1Char('0'))
                   : !report.skipped.empty() && !report.skipped.front().opened
                       ? ServiceOpenReason(report.skipped.front().failure, label_)
                       : NoCardReason(label_, kProbeBaud);
        }
        return cardType_;
    }

    // The flag stays set, so a SendProject that registers after this call still cancels its
    // delivery at once.
    void Cancel() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        if (delivery_)
            delivery_->Cancel();
    }

  private:
    QString label_;
    std::optional<int> cardType_;
    RenderLane* lane_;
    // Filled by PortsFor during opener_'s construction; it must stay declared before opener_.
    int port_ = 0;
    SerialPortOpener opener_;
    CardLine line_;
    std::mutex mutex_;
    // Points at SendProject's local delivery, and is non-null only while Run is in progress; it is
    // read and written under mutex_.
    ProjectDelivery* delivery_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace

// lane may be null, in which case shows are compiled without the render lane.
std::unique_ptr<SignDelivery> MakeCardDelivery(const SignLine& line, RenderLane* lane) {
    return std::make_unique<CardDelivery>(line, lane);
}

}  // namespace ledsign::agent
