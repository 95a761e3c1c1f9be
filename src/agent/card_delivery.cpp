#include <atomic>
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
    void OnStatus(const std::string& text) override { status = text; }
    void OnSummary(const std::string&) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnCloseButton(const std::string&) override {}
    void OnFinished(const TransferReport&) override {}
    std::string status;
};

DeliveryResult FromCommand(const CommandResult& result, const QString& port) {
    DeliveryResult out;
    const QString message = QString::fromStdString(result.message).replace(u'\n', u' ');
    switch (result.outcome) {
        case CommandOutcome::kSucceeded:
            return out;
        case CommandOutcome::kOpenFailed:
        case CommandOutcome::kConnectFailed:
            out.outcome = DeliveryOutcome::kUnreachable;
            break;
        case CommandOutcome::kNotAcknowledged:
            out.outcome = DeliveryOutcome::kFailed;
            break;
    }
    out.reason = QStringLiteral("%1 (%2)").arg(message, port);
    return out;
}

class CardDelivery : public SignDelivery {
  public:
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
        const auto type = CardType(&why);
        if (!type)
            return {DeliveryOutcome::kUnreachable, why};
        project.screen.cardType = *type;
        LastStatus status;
        CompileRunner compileOn;
        if (lane_)
            compileOn = [this](const std::function<void()>& compile) { lane_->Run(compile); };
        ProjectDelivery delivery(project, opener_, DeliveryTarget{line_, *type, false}, status,
                                 CurrentLocalTime, std::move(compileOn));
        {
            std::lock_guard lock(mutex_);
            delivery_ = &delivery;
            if (cancelled_)
                delivery.Cancel();
        }
        const TransferReport report = delivery.Run();
        {
            std::lock_guard lock(mutex_);
            delivery_ = nullptr;
        }
        DeliveryResult result;
        result.frames = report.frames;
        const QString text = QString::fromStdString(status.status).replace(u'\n', u' ');
        switch (report.outcome) {
            case TransferOutcome::kSent:
                break;
            case TransferOutcome::kRefused:
                result.outcome = DeliveryOutcome::kRefused;
                result.reason = text;
                break;
            case TransferOutcome::kOpenFailed:
            case TransferOutcome::kHandshakeFailed:
                result.outcome = DeliveryOutcome::kUnreachable;
                result.reason = QStringLiteral("%1 (%2)").arg(text, label_);
                break;
            case TransferOutcome::kNotAcknowledged:
                result.outcome = DeliveryOutcome::kFailed;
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
        return FromCommand(on ? ForceOnCommand(opener_, line_) : ForceOffCommand(opener_, line_),
                           label_);
    }

    DeliveryResult SyncTime() override {
        return FromCommand(SyncTimeCommand(opener_, line_), label_);
    }

    std::optional<int> CardType(QString* why) override {
        if (cardType_)
            return cardType_;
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
                       : QStringLiteral("no card answered on %1").arg(label_);
        }
        return cardType_;
    }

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
    int port_ = 0;
    SerialPortOpener opener_;
    CardLine line_;
    std::mutex mutex_;
    ProjectDelivery* delivery_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace

std::unique_ptr<SignDelivery> MakeCardDelivery(const SignLine& line, RenderLane* lane) {
    return std::make_unique<CardDelivery>(line, lane);
}

}  // namespace ledsign::agent
