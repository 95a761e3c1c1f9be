/*
 * Carries each order for one sign from the agent's thread to its card. The order methods build a
 * Show or set a flag under the mutex, then Wake queues Process on the worker's thread. Process
 * picks the first pending kind whose retry pause has passed and does one exchange with the
 * delivery outside the lock. It then records the outcome under the lock, pausing longer or giving
 * up, and reports through Finish. A notice takes the regular show's place until its timer ends it,
 * after which the regular show is sent again. The key of the last show sent is kept in a file, so
 * after a restart an identical show is not sent again.
 */
#include "sign_worker.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include "agent_log.h"
#include "model/project_file.h"
#include "model/screen_params.h"
#include "render/font_size_limit.h"
#include "show_text.h"

namespace ledsign::agent {

// The retry pause limit is kept in milliseconds; both timers are children of the worker, so they
// are deleted with it.
SignWorker::SignWorker(SignConfig config, std::unique_ptr<SignDelivery> delivery,
                       int retryMaxSeconds)
    : config_(std::move(config)),
      delivery_(std::move(delivery)),
      retryMaxMs_(retryMaxSeconds * 1000),
      retryTimer_(new QTimer(this)),
      noticeTimer_(new QTimer(this)) {
    // Single shot: Process starts the retry timer anew each time it finds work not yet due, and
    // each notice gets one timeout.
    retryTimer_->setSingleShot(true);
    noticeTimer_->setSingleShot(true);
    // The notice timer is connected per notice in Process, with that notice's id.
    connect(retryTimer_, &QTimer::timeout, this, &SignWorker::Process);
    // A card type in the config names the card before any exchange; otherwise the name is filled
    // in once CardType answers.
    if (config_.cardType)
        report_.cardName = CardTypeName(*config_.cardType);
}

SignWorker::~SignWorker() = default;

// Only the first 256 bytes are read and trimmed, which holds a 64-character hex key. A missing or
// unreadable file leaves shownOnCard_ empty, so the first show is sent.
void SignWorker::RememberShownIn(const QString& file) {
    shownFile_ = file;
    QFile shown(file);
    if (shown.open(QIODevice::ReadOnly))
        shownOnCard_ = shown.read(256).trimmed();
}

// SHA-256 over port, newline and the whole document, as 64 hex characters, so equal keys mean the
// same document for the same port.
QByteArray SignWorker::ShownKey(const Show& show) const {
    // The port too: a sign moved to another card is sent its show again.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(config_.port.toUtf8());
    hash.addData(QByteArrayView("\n"));
    hash.addData(QByteArrayView(show.xml.data(), static_cast<qsizetype>(show.xml.size())));
    return hash.result().toHex();
}

// Without a file nothing is kept. QSaveFile commits by replacing the file whole, so a failed write
// leaves the old key in place; failures are only logged.
void SignWorker::WriteShown(const QByteArray& key) {
    if (shownFile_.isEmpty())
        return;
    QSaveFile file(shownFile_);
    if (!file.open(QIODevice::WriteOnly) || file.write(key + '\n') < 0 || !file.commit())
        Log(kLogWarning, QStringLiteral("sign %1: cannot write %2: %3")
                             .arg(config_.name, shownFile_, file.errorString()));
}

// Copies the show under the lock and parses it outside it. It is parsed and written again so the
// result carries this sign's screen; a show that does not load gives empty.
std::string SignWorker::ShownXml() const {
    Show shown;
    {
        QMutexLocker lock(&mutex_);
        if (onCard_ == 0)
            return {};
        // The notice counts only while it is the one on the card; otherwise the last regular show
        // taken.
        shown = notice_ && notice_->show.id == onCard_ ? notice_->show : lastSentRegular_;
    }
    ProjectModel project;
    if (!LoadShow(shown.xml, project))
        return {};
    return ProjectToXml(project);
}

// Each unset config value keeps ScreenParams' own default; the card type falls back to kCardKvS1.
ScreenParams SignWorker::SignScreen() const {
    ScreenParams screen;
    screen.Width = config_.width.value_or(screen.Width);
    screen.Height = config_.height.value_or(screen.Height);
    screen.ScanMode = config_.scanMode.value_or(screen.ScanMode);
    screen.OE = config_.oe.value_or(screen.OE);
    screen.DataReversed = config_.dataReversed;
    screen.cardType = config_.cardType.value_or(kCardKvS1);
    screen.baudRate = config_.baud;
    return screen;
}

bool SignWorker::LoadShow(const std::string& xml, ProjectModel& project,
                          std::optional<int> cardType) const {
    project.screen = SignScreen();
    // The card's own type, when known, replaces the configured one after SignScreen has filled the
    // screen.
    if (cardType)
        project.screen.cardType = *cardType;
    // An empty document stands for the sign's default show and always loads.
    if (xml.empty()) {
        project.MakeDefault();
        return true;
    }
    return static_cast<bool>(LoadProjectFromBytes(xml, project));
}

QString NormaliseProject(const QByteArray& document, const ScreenParams& screen, std::string& xml) {
    // The size is checked before parsing, so a 1048577-byte document is refused without being
    // read.
    if (document.size() > kMaxProjectBytes)
        return QStringLiteral("the project is %1 bytes, more than the %2 taken")
            .arg(document.size())
            .arg(kMaxProjectBytes);
    ProjectModel project;
    project.screen = screen;
    const LoadResult loaded =
        LoadProjectFromBytes(std::string_view(document.constData(), document.size()), project);
    if (!loaded)
        return QStringLiteral("项目文件已经损坏 (%1)").arg(QString::fromStdString(loaded.detail));
    // A project that loads can still be refused for its font sizes; xml is written only when
    // nothing was refused.
    if (const QString problem = FontSizeProblem(project); !problem.isEmpty())
        return problem;
    xml = ProjectToXml(project);
    return {};
}

// order becomes the show's kind for reports. The normalised document is loaded again only to take
// its text for the report.
QString SignWorker::SetProject(const QByteArray& document, const QString& order) {
    Show show;
    const QString why = NormaliseProject(document, SignScreen(), show.xml);
    if (!why.isEmpty())
        return why;
    ProjectModel project;
    LoadShow(show.xml, project);
    show.kind = order;
    show.text = ShowText(project);
    return Accept(std::move(show));
}

// The text goes into the newest regular show ordered, even one not yet sent, copied under the
// lock. If that does not load, the default show is used.
QString SignWorker::SetText(const QString& text) {
    ProjectModel project;
    std::string xml;
    {
        QMutexLocker lock(&mutex_);
        xml = regular_.xml;
    }
    if (!LoadShow(xml, project))
        project.MakeDefault();
    if (!PutText(project, text))
        return QStringLiteral("the show has no room for a text area");
    Show show;
    show.xml = ProjectToXml(project);
    show.kind = QStringLiteral("text");
    show.text = ShowText(project);
    return Accept(std::move(show));
}

// The document is queued as given, without being normalised.
QString SignWorker::SetShow(std::string xml, const QString& kind, const QString& text) {
    Show show;
    show.xml = std::move(xml);
    show.kind = kind;
    show.text = text;
    return Accept(std::move(show));
}

// Every accepted show gets a new id, so even an unchanged document is pending until sent. It
// replaces any regular show not yet sent, and its retry count starts over, so it goes at once.
QString SignWorker::Accept(Show show) {
    {
        QMutexLocker lock(&mutex_);
        show.id = nextId_++;
        regular_ = std::move(show);
        ResetRetry(Job::kShow);
        report_.queue = QueueLength();
    }
    Wake();
    return {};
}

// A newer notice replaces an older one. Its seconds start counting only once the card has taken it
// (see Process).
QString SignWorker::Notify(const QString& text, int enterMode, int seconds) {
    ProjectModel project;
    MakeNotice(project, SignScreen(), text, enterMode);
    {
        QMutexLocker lock(&mutex_);
        Notice notice;
        notice.show.id = nextId_++;
        notice.show.xml = ProjectToXml(project);
        notice.show.kind = QStringLiteral("notice");
        notice.show.text = text;
        notice.seconds = seconds;
        notice_ = std::move(notice);
        ResetRetry(Job::kShow);
        report_.queue = QueueLength();
    }
    Wake();
    return {};
}

// Only the newest power state is kept; it stays pending until an exchange for it settles.
void SignWorker::SetPower(bool on) {
    {
        QMutexLocker lock(&mutex_);
        power_ = on;
        ResetRetry(Job::kPower);
        report_.queue = QueueLength();
    }
    Wake();
}

void SignWorker::SyncTime() {
    {
        QMutexLocker lock(&mutex_);
        syncTime_ = true;
        ResetRetry(Job::kTime);
        report_.queue = QueueLength();
    }
    Wake();
}

// Only the report changes; nothing is queued.
void SignWorker::Refuse(const QString& order, const QString& reason) {
    {
        QMutexLocker lock(&mutex_);
        report_.lastOrder = order;
        report_.lastResult = QStringLiteral("refused");
        report_.lastReason = reason;
        report_.lastTime = QDateTime::currentDateTime();
    }
    Log(kLogWarning, QStringLiteral("sign %1: %2 refused: %3").arg(config_.name, order, reason));
    emit reportChanged();
}

// stopping_ ends the Process loop before its next job; Cancel cuts short the exchange now running.
void SignWorker::Stop() {
    stopping_ = true;
    delivery_->Cancel();
}

// The serial is read under the same lock as the picture, so the two always belong together.
QByteArray SignWorker::Picture(quint64* serial) const {
    QMutexLocker lock(&mutex_);
    *serial = pictureSerial_;
    return picture_;
}

SignReport SignWorker::Report() const {
    QMutexLocker lock(&mutex_);
    return report_;
}

// The queued call runs Process on the worker's thread. Several Wakes may queue several calls;
// those that find nothing due only rearm the retry timer.
void SignWorker::Wake() {
    emit reportChanged();
    QMetaObject::invokeMethod(this, &SignWorker::Process, Qt::QueuedConnection);
}

// Caller holds the mutex. A notice goes before the regular show; a regular show with id 0 means
// none was ordered.
const SignWorker::Show* SignWorker::WantedShow() const {
    if (notice_)
        return &notice_->show;
    return regular_.id ? &regular_ : nullptr;
}

// At most 3. power_ counts when it holds a value, false as well; a show counts while its id is not
// the one on the card.
int SignWorker::QueueLength() const {
    const Show* wanted = WantedShow();
    return (power_ ? 1 : 0) + (syncTime_ ? 1 : 0) + (wanted && wanted->id != onCard_ ? 1 : 0);
}

bool SignWorker::Pending(Job job) const {
    switch (job) {
        case Job::kPower:
            return power_.has_value();
        case Job::kTime:
            return syncTime_;
        case Job::kShow: {
            const Show* wanted = WantedShow();
            return wanted && wanted->id != onCard_;
        }
        case Job::kNone:
            break;
    }
    return false;
}

// A new order of a kind clears that kind's tries and pause.
void SignWorker::ResetRetry(Job job) {
    retries_[static_cast<int>(job)] = Retry{};
}

void SignWorker::StopTimers() {
    retryTimer_->stop();
    noticeTimer_->stop();
}

void SignWorker::Process() {
    while (!stopping_) {
        Job job = Job::kNone;
        bool on = false;
        Show show;
        {
            QMutexLocker lock(&mutex_);
            // The first kind due now, so that one the card does not take holds up no other.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            // The earliest time a pending kind may be tried again, -1 when none is waiting.
            qint64 nextTry = -1;
            for (const Job kind : {Job::kPower, Job::kTime, Job::kShow}) {
                if (!Pending(kind))
                    continue;
                const qint64 notBefore = retries_[static_cast<int>(kind)].notBeforeMs;
                if (notBefore <= now) {
                    job = kind;
                    break;
                }
                nextTry = nextTry < 0 ? notBefore : std::min(nextTry, notBefore);
            }
            // The lock is released before the timer is touched. With nothing pending no timer is
            // started; otherwise it waits at least 1 ms, e.g. 2500 ms for a pause ending 2500 ms
            // from now.
            if (job == Job::kNone) {
                lock.unlock();
                if (nextTry >= 0)
                    retryTimer_->start(static_cast<int>(std::max<qint64>(nextTry - now, 1)));
                return;
            }
            // The job's data is copied under the lock, so orders made during the exchange get new
            // ids and stay pending for the next round.
            if (job == Job::kPower)
                on = *power_;
            else if (job == Job::kShow)
                show = *WantedShow();
        }

        QString order;
        DeliveryResult result;
        bool unchanged = false;  // the card already had this show when the agent started
        switch (job) {
            case Job::kPower:
                order = QStringLiteral("power");
                result = delivery_->Power(on);
                break;
            case Job::kTime:
                order = QStringLiteral("time");
                result = delivery_->SyncTime();
                break;
            case Job::kShow: {
                // A notice is reported under the order name notify.
                order =
                    show.kind == QStringLiteral("notice") ? QStringLiteral("notify") : show.kind;
                QString why;
                // The card type is asked before each show; no answer makes the try unreachable.
                const auto type = delivery_->CardType(&why);
                if (!type) {
                    result = {DeliveryOutcome::kUnreachable, why};
                    break;
                }
                {
                    QMutexLocker lock(&mutex_);
                    report_.cardName = CardTypeName(*type);
                }
                const QByteArray key = ShownKey(show);
                // The kept key is compared only for the first show after start, since it is
                // cleared here; a match skips the send and leaves result as constructed.
                const bool alreadyShown = !shownOnCard_.isEmpty() && key == shownOnCard_;
                shownOnCard_.clear();
                if (alreadyShown) {
                    unchanged = true;
                    break;
                }
                // Until it is done, what the card shows is not known.
                WriteShown({});
                // Loaded again for the card's model: clocks are placed for it.
                ProjectModel project;
                LoadShow(show.xml, project, *type);
                result = delivery_->SendProject(project);
                // The key is written only once the card has taken the show.
                if (result.ok())
                    WriteShown(key);
                break;
            }
            case Job::kNone:
                break;
        }

        bool gaveUp = false;
        {
            QMutexLocker lock(&mutex_);
            Retry& retry = retries_[static_cast<int>(job)];
            // Pauses double up to max(retryMaxMs_, 1000): with a 3 s limit they run 1000, 2000,
            // 3000, 3000 ms. A 0 s limit keeps them at 1 s.
            if (result.worthRetrying()) {
                ++retry.tries;
                // tries counts every retryable outcome, but a show stops only on kFailed: four
                // unreachable tries then one failure make five and end it.
                const bool bounded = job != Job::kShow
                                         ? retry.tries >= kMaxCommandTries
                                         : result.outcome == DeliveryOutcome::kFailed &&
                                               retry.tries >= kMaxShowTries;
                if (bounded) {
                    gaveUp = true;
                    result.reason = QStringLiteral("%1; gave up after %2 tries")
                                        .arg(result.reason)
                                        .arg(retry.tries);
                    retry = Retry{};
                } else {
                    retry.notBeforeMs = QDateTime::currentMSecsSinceEpoch() + retry.delayMs;
                    retry.delayMs = std::min(retry.delayMs * 2, std::max(retryMaxMs_, 1000));
                }
            } else {
                retry = Retry{};
            }
            // Cancelled is never settled, so a cancelled power or clock order stays pending.
            const bool settled = gaveUp || (!result.worthRetrying() &&
                                            result.outcome != DeliveryOutcome::kCancelled);
            if (settled) {
                if (job == Job::kPower && result.ok())
                    report_.power = on;
                // If the opposite state was ordered during the exchange, power_ keeps it pending.
                if (job == Job::kPower && power_ == on)
                    power_.reset();
                if (job == Job::kTime)
                    syncTime_ = false;
            }
            if (job == Job::kShow) {
                // lastSentRegular_ holds only regular shows, for ShownXml and for going back when
                // a show is refused.
                if (result.ok()) {
                    onCard_ = show.id;
                    if (show.kind != QStringLiteral("notice"))
                        lastSentRegular_ = show;
                    report_.showingKind = show.kind;
                    report_.showingText = show.text;
                } else if (result.outcome == DeliveryOutcome::kRefused || gaveUp) {
                    // Not taken: later texts go into the show that was last sent. A show given
                    // up on is tried again only when ordered again.
                    if (notice_ && notice_->show.id == show.id)
                        notice_.reset();
                    else if (regular_.id == show.id)
                        regular_ = lastSentRegular_;
                }
            }
        }
        // The picture is drawn outside the lock; the serial goes up so readers see the change.
        if (job == Job::kShow && result.ok() && pictureMaker_) {
            int type = 0;
            if (const auto known = delivery_->CardType())
                type = *known;
            QByteArray picture = pictureMaker_(show.xml, type);
            QMutexLocker lock(&mutex_);
            picture_ = std::move(picture);
            ++pictureSerial_;
        }
        Finish(order, result, unchanged, gaveUp);
        // Lets SignShows go back to the show ordered before, since the card keeps what it had.
        if (job == Job::kShow && (result.outcome == DeliveryOutcome::kRefused || gaveUp))
            emit showRefused(show.kind);
        if (job == Job::kShow && result.ok()) {
            QMutexLocker lock(&mutex_);
            // Earlier connections are dropped so only the newest notice's id is passed; a notice
            // of 3600 s gives 3600000 ms.
            if (notice_ && notice_->show.id == show.id) {
                const quint64 id = show.id;
                const int seconds = notice_->seconds;
                lock.unlock();
                noticeTimer_->disconnect();
                connect(noticeTimer_, &QTimer::timeout, this, [this, id] { NoticeEnded(id); });
                noticeTimer_->start(seconds * 1000);
            }
        }
        // A cancelled exchange ends this run even when stopping_ is not set.
        if (result.outcome == DeliveryOutcome::kCancelled)
            return;
    }
}

void SignWorker::NoticeEnded(quint64 id) {
    {
        QMutexLocker lock(&mutex_);
        // A stale timeout for a notice already replaced does nothing.
        if (!notice_ || notice_->show.id != id)
            return;
        notice_.reset();
        report_.queue = QueueLength();
    }
    // Called directly on the worker's thread, so the regular show is sent again at once.
    Process();
}

void SignWorker::Finish(const QString& order, const DeliveryResult& result, bool unchanged,
                        bool gaveUp) {
    {
        QMutexLocker lock(&mutex_);
        report_.lastOrder = order;
        report_.lastReason = result.reason;
        report_.lastTime = QDateTime::currentDateTime();
        switch (result.outcome) {
            case DeliveryOutcome::kDone:
                // unchanged leaves online as it was, since no exchange took place.
                report_.lastResult =
                    unchanged ? QStringLiteral("unchanged") : QStringLiteral("sent");
                if (!unchanged)
                    report_.online = true;
                break;
            case DeliveryOutcome::kRefused:
                report_.lastResult = QStringLiteral("refused");
                break;
            case DeliveryOutcome::kUnreachable:
            case DeliveryOutcome::kFailed:
                // An unreachable or failed card counts as offline even while it is still being
                // retried.
                report_.lastResult = gaveUp ? QStringLiteral("failed") : QStringLiteral("retrying");
                report_.online = false;
                break;
            case DeliveryOutcome::kCancelled:
                report_.lastResult = QStringLiteral("cancelled");
                break;
        }
        report_.queue = QueueLength();
    }
    if (unchanged)
        Log(kLogInfo,
            QStringLiteral("sign %1: %2 already shown, not sent again").arg(config_.name, order));
    else if (result.ok())
        Log(kLogInfo, QStringLiteral("sign %1: %2 sent").arg(config_.name, order));
    else
        Log(result.outcome == DeliveryOutcome::kRefused ? kLogWarning : kLogNotice,
            QStringLiteral("sign %1: %2 %3: %4")
                .arg(config_.name, order,
                     result.worthRetrying() && !gaveUp ? QStringLiteral("failed, will retry")
                                                       : QStringLiteral("not sent"),
                     result.reason));
    emit reportChanged();
}

}  // namespace ledsign::agent
