#pragma once
// CardTask: runs one blocking card exchange (a control command: open, handshake, command,
// close) on a thread of its own so that the window keeps painting, and hands the result back
// on the user-interface thread through finished(). One exchange at a time: while one runs,
// Start() refuses another, and the caller greys its commands (busyChanged()).
//
// Create, start and destroy on the user-interface thread. The exchange runs on the worker
// thread, so everything it refers to must outlive the task; destroying a busy task waits for
// the exchange to end (at most about one second) and drops its result.

#include <QObject>
#include <functional>
#include <thread>

#include "link/card_commands.h"

namespace ledsign {

class CardTask : public QObject {
    Q_OBJECT

  public:
    using Exchange = std::function<CommandResult()>;

    explicit CardTask(QObject* parent = nullptr);
    ~CardTask() override;

    bool busy() const { return busy_; }
    // Starts `exchange` on the worker thread; false (and nothing runs) while one is running or
    // when no thread can be started.
    bool Start(Exchange exchange);

  signals:
    // On the user-interface thread, after the exchange has ended; busy() is false again.
    void finished(const ledsign::CommandResult& result);
    void busyChanged(bool busy);

  private:
    void Deliver(const CommandResult& result);

    std::thread worker_;
    bool busy_ = false;
};

}  // namespace ledsign
