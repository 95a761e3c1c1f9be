#pragma once
// The one step between a sign's worker and its card: compile for this card, check its range,
// send, report; and the control commands. MakeCardDelivery takes the shared delivery road to
// a real line; the worker's tests stand a scripted card in its place.
//
// Every call but Cancel() blocks the calling thread (the sign's worker) for the exchange and
// must come from one thread at a time; Cancel() may come from any thread.

#include <QString>
#include <memory>
#include <optional>

#include "link/open_failure.h"
#include "model/project_model.h"

namespace ledsign::agent {

enum class DeliveryOutcome {
    kDone,
    kRefused,      // the card cannot take this (screen size, limits, nothing to show); not sent
    kUnreachable,  // the port did not open or no card answered; worth trying again
    kFailed,       // the card stopped answering during the exchange; worth trying again
    kCancelled,    // stopped after the current block at the caller's request
};

struct DeliveryResult {
    DeliveryOutcome outcome = DeliveryOutcome::kDone;
    QString reason;  // empty when done
    int frames = 0;  // 512-byte blocks of a project send
    bool ok() const { return outcome == DeliveryOutcome::kDone; }
    bool worthRetrying() const {
        return outcome == DeliveryOutcome::kUnreachable || outcome == DeliveryOutcome::kFailed;
    }
};

struct SignLine {
    QString port;  // device path, COMn, tcp://HOST:PORT or rfc2217://HOST:PORT
    int baud = 57600;
    std::optional<int> cardType;  // none: asked from the card before the first send
};

class SignDelivery {
  public:
    virtual ~SignDelivery() = default;
    // Compiles project for the card's model (placing clocks for it) and sends it.
    virtual DeliveryResult SendProject(ProjectModel& project) = 0;
    virtual DeliveryResult Power(bool on) = 0;
    virtual DeliveryResult SyncTime() = 0;
    // The card model, asking the card when it is not known yet; none when it did not answer.
    virtual std::optional<int> CardType(QString* why = nullptr) = 0;
    virtual void Cancel() = 0;
};

// Why a line did not open or no card answered, written for a service's log and state: what
// failed on which port and what to check.
QString ServiceOpenReason(const OpenFailure& failure, const QString& label);
QString NoCardReason(const QString& label, int baud);

class RenderLane;

// Compiles on `lane` when one is given (it must outlive the delivery), else on the caller's
// thread.
std::unique_ptr<SignDelivery> MakeCardDelivery(const SignLine& line, RenderLane* lane = nullptr);

}  // namespace ledsign::agent
