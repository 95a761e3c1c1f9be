#pragma once
// CardTask: runs one blocking card exchange (a control command: open, handshake, command,
// close) on a thread of its own so that the window keeps painting, and hands the result back
// on the user-interface thread through finished(). One exchange at a time: while one runs,
// Start() refuses another, and the caller greys its commands (busyChanged()).
//
// While the card is being asked the application shows the busy cursor, and statusChanged()
// says what is asked and, at the end, the outcome with the time it came.
//
// Create, start and destroy on the user-interface thread. The exchange runs on the worker
// thread, so everything it refers to must outlive the task; destroying a busy task waits for
// the exchange to end (at most about one second) and drops its result.

#include <QObject>
#include <QString>
#include <QTime>
#include <functional>
#include <thread>

#include "link/card_commands.h"

namespace ledsign {

// The command's name without its mnemonic: "对时(&X)" gives "对时".
QString CardCommandName(const QString& menuText);
// "对时：正在与控制卡通讯…"
QString CardTaskRunningText(const QString& command);
// "对时：校时成功！（10:02:03）": the outcome on one line and when it came.
QString CardTaskEndedText(const QString& command, const QString& outcome, const QTime& at);

class CardTask : public QObject {
    Q_OBJECT

  public:
    using Exchange = std::function<CommandResult()>;

    explicit CardTask(QObject* parent = nullptr);
    ~CardTask() override;

    bool busy() const { return busy_; }
    // Starts `exchange` on the worker thread; false (and nothing runs) while one is running or
    // when no thread can be started. `command` names it in the status texts.
    bool Start(Exchange exchange, const QString& command = QString());

  signals:
    // On the user-interface thread, after the exchange has ended; busy() is false again.
    void finished(const ledsign::CommandResult& result);
    void busyChanged(bool busy);
    // CardTaskRunningText when an exchange starts, CardTaskEndedText when its result arrives
    // (before finished()).
    void statusChanged(const QString& text);

  private:
    void Deliver(const CommandResult& result);
    void SetBusy(bool busy);

    std::thread worker_;
    bool busy_ = false;
    QString command_;
};

}  // namespace ledsign
