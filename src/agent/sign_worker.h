#pragma once
// One sign's worker: it owns the sign's line and does every exchange with its card on a
// thread of its own, so the agent's event loop never waits on a line. One exchange at a
// time; the queue holds the newest order of each kind (power, clock, show), and of the shows
// asked for while one is being sent only the newest is sent next. An order the card could not
// take is tried again with growing pauses (1 s doubling to the configured most) while the
// other kinds go ahead; a power or clock order fails for good after kMaxCommandTries, a show
// the card answers but does not acknowledge after kMaxShowTries. A show for a card that does
// not answer at all waits for it.
//
// The order methods and Report() are called on the agent's thread; they never block on the
// line. Process() and the timers run on the worker's thread. reportChanged() is emitted on
// either thread.

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "agent_config.h"
#include "sign_delivery.h"

namespace ledsign::agent {

// What the sign's state topic says.
struct SignReport {
    std::optional<bool> online;  // whether the card answered last time; none before any try
    QString cardName;            // "KV-S1", empty while unknown
    QString showingKind;  // "project", "text", "schedule", "notice"; empty when nothing was sent
    QString showingText;  // the first text area's text of what is on the sign
    std::optional<bool> power;  // as last switched; none before the first power order
    QString lastOrder;          // "project", "text", "schedule", "notify", "power", "time"
    // "sent", "unchanged", "refused", "retrying", "failed", "cancelled"
    QString lastResult;
    QString lastReason;
    QDateTime lastTime;
    int queue = 0;
};

// Largest payloads taken: a project document, and a text or notice.
inline constexpr qsizetype kMaxProjectBytes = 1024 * 1024;
inline constexpr qsizetype kMaxTextBytes = 4096;
inline constexpr int kMaxNoticeSeconds = 3600;
inline constexpr int kMaxCommandTries = 5;
inline constexpr int kMaxShowTries = 5;

class SignWorker : public QObject {
    Q_OBJECT

  public:
    SignWorker(SignConfig config, std::unique_ptr<SignDelivery> delivery, int retryMaxSeconds);
    ~SignWorker() override;

    const SignConfig& config() const { return config_; }

    // Remembers in `file` what the card was last sent, so that after a restart the same show
    // is not sent again. Before the worker's thread starts.
    void RememberShownIn(const QString& file);

    // Orders. Each returns the reason it was refused at once (nothing queued), else empty.
    QString SetProject(const QByteArray& document, const QString& order = "project");
    QString SetText(const QString& text);
    // A show already made as this sign's project (see SignShows); kind names it in reports.
    QString SetShow(std::string xml, const QString& kind, const QString& text);
    QString Notify(const QString& text, int enterMode, int seconds);
    void SetPower(bool on);
    void SyncTime();
    // Records an order refused before it reached the worker (malformed, too large).
    void Refuse(const QString& order, const QString& reason);

    // Ends the work: a send in progress stops after its current block and the port closes.
    // Any thread.
    void Stop();
    // Stops the worker's timers; on the worker's thread, before it ends.
    Q_INVOKABLE void StopTimers();

    SignReport Report() const;

    // The document of the show the card took last (notice or regular), as a project on this
    // sign's screen; empty before anything was sent. Any thread.
    std::string ShownXml() const;

    // The screen for texts and notices when no project says otherwise. Any thread.
    ScreenParams SignScreen() const;

    // Draws what the card shows (a show's document for a card model) as PNG; called on the
    // worker's thread after each show the card has. Before the worker's thread starts.
    using PictureMaker = std::function<QByteArray(const std::string& xml, int cardType)>;
    void SetPictureMaker(PictureMaker maker) { pictureMaker_ = std::move(maker); }
    // The picture of what the card shows and its serial, which changes with the picture
    // (0: none yet). Any thread.
    QByteArray Picture(quint64* serial) const;

  signals:
    void reportChanged();
    // The card could not take a show of this kind: the sign keeps what it had.
    void showRefused(const QString& kind);

  public slots:
    // Runs every queued order that can run now. Worker thread.
    void Process();

  private:
    struct Show {
        quint64 id = 0;
        std::string xml;
        QString kind;
        QString text;
    };
    struct Notice {
        Show show;
        int seconds = 0;
    };
    enum class Job { kPower, kTime, kShow, kNone };
    static constexpr int kJobs = 3;
    // When an order of a kind may be tried again; reset by a new order of that kind.
    struct Retry {
        int tries = 0;
        qint64 notBeforeMs = 0;  // on QDateTime's epoch clock
        int delayMs = 1000;
    };

    // A show's document as a project on this sign's screen (the default project for none).
    bool LoadShow(const std::string& xml, ProjectModel& project,
                  std::optional<int> cardType = std::nullopt) const;
    QString Accept(Show show);
    const Show* WantedShow() const;
    int QueueLength() const;
    bool Pending(Job job) const;
    void ResetRetry(Job job);
    void Finish(const QString& order, const DeliveryResult& result, bool unchanged = false,
                bool gaveUp = false);
    void Wake();
    void NoticeEnded(quint64 id);
    QByteArray ShownKey(const Show& show) const;
    void WriteShown(const QByteArray& key);

    SignConfig config_;
    std::unique_ptr<SignDelivery> delivery_;
    const int retryMaxMs_;
    std::atomic<bool> stopping_{false};

    mutable QMutex mutex_;  // guards everything below
    quint64 nextId_ = 1;
    Show regular_;
    Show lastSentRegular_;  // none (id 0) before the first
    std::optional<Notice> notice_;
    quint64 onCard_ = 0;
    std::optional<bool> power_;
    bool syncTime_ = false;
    SignReport report_;
    Retry retries_[kJobs];
    QByteArray picture_;
    quint64 pictureSerial_ = 0;

    // Worker thread only.
    PictureMaker pictureMaker_;
    QString shownFile_;
    QByteArray shownOnCard_;  // what shownFile_ said at start; used up by the first show
    QTimer* retryTimer_;
    QTimer* noticeTimer_;
};

// A .pro document checked and written again as a project on this screen; the reason it is
// refused otherwise.
QString NormaliseProject(const QByteArray& document, const ScreenParams& screen, std::string& xml);

}  // namespace ledsign::agent
