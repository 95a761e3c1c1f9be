#include "ui/common/card_task.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <system_error>

namespace ledsign {

QString CardCommandName(const QString& menuText) {
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)$"));
    // An English menu marks its key inside the word ("&Send").
    static const QRegularExpression marker(QStringLiteral("&(.)"));
    QString name = menuText;
    name.remove(mnemonic);
    name.replace(marker, QStringLiteral("\\1"));
    return name.trimmed();
}

QString CardTaskRunningText(const QString& command) {
    return QCoreApplication::translate("CardTask", "%1：正在与控制卡通讯…").arg(command);
}

QString CardTaskEndedText(const QString& command, const QString& outcome, const QTime& at) {
    // A status line has one line: a reason given on a second line follows after a space.
    QString oneLine = outcome;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QCoreApplication::translate("CardTask", "%1：%2（%3）")
        .arg(command, oneLine, at.toString(QStringLiteral("HH:mm:ss")));
}

CardTask::CardTask(QObject* parent) : QObject(parent) {}

CardTask::~CardTask() {
    // The result posted back to this object is discarded with it.
    if (worker_.joinable())
        worker_.join();
    if (busy_)
        QGuiApplication::restoreOverrideCursor();
}

bool CardTask::Start(Exchange exchange, const QString& command) {
    if (busy_ || !exchange)
        return false;
    if (worker_.joinable())
        worker_.join();
    try {
        worker_ = std::thread([this, exchange = std::move(exchange)] {
            const CommandResult result = exchange();
            QMetaObject::invokeMethod(
                this, [this, result] { Deliver(result); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    command_ = command;
    SetBusy(true);
    if (!command_.isEmpty())
        emit statusChanged(CardTaskRunningText(command_));
    return true;
}

void CardTask::Deliver(const CommandResult& result) {
    worker_.join();
    SetBusy(false);
    if (!command_.isEmpty()) {
        emit statusChanged(CardTaskEndedText(command_, QString::fromStdString(result.message),
                                             QTime::currentTime()));
    }
    emit finished(result);
}

void CardTask::SetBusy(bool busy) {
    busy_ = busy;
    // The busy cursor, not the wait cursor: the window still answers while the card is asked.
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    emit busyChanged(busy);
}

}  // namespace ledsign
