#pragma once
// What a sign's regular show should be, made on the agent's thread and handed to its worker:
// the show ordered on project/set and text/set, unless a schedule entry is due, with the
// placeholders of its text filled. Made again at each switch of the schedule, at each minute
// while a text shows the clock, when a field changes, and at least once a minute so that a
// clock set forward or back is noticed. A show made again the same as the last one is not
// sent again; the worker sends only the newest of those made while it is busy.

#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>

#include "kept_show.h"
#include "live_fields.h"
#include "schedule.h"
#include "sign_worker.h"

namespace ledsign::agent {

struct ScheduleStatus {
    QString source;  // "config" or "broker"; empty without a schedule
    int entries = 0;
    QString active;  // the due entry's name ("entry N" when it has none); empty for none
    std::optional<QDateTime> nextSwitch;
    QString error;  // why the last schedule given was refused
};

class SignShows : public QObject {
    Q_OBJECT

  public:
    using Clock = std::function<QDateTime()>;

    // The configured schedule's project files are already read into its entries.
    SignShows(SignWorker& worker, Schedule configured, Clock clock = {});

    // Orders; each returns why it was refused (nothing changed), else empty. order says who
    // gave it, for the kept show.
    QString SetProject(const QByteArray& document, const KeptOrder& order = {});
    // effect, when given, is set as SetEffect sets it, in the same update (one send).
    QString SetText(const QString& text, const KeptOrder& order = {},
                    std::optional<int> effect = std::nullopt);
    // Takes back the show kept from before a restart, as if it had been ordered then; the
    // worker does not send what the card already shows.
    void Restore(const KeptShow& show);
    // The project and text ordered last (without `applied`, which the caller keeps).
    const KeptShow& Ordered() const { return ordered_; }
    // The effect the message enters with, kept through later texts and projects.
    QString SetEffect(int enterMode);
    // The effect name of the message as it shows now; empty without a text area.
    QString EffectName() const { return effectName_; }
    // An empty payload goes back to the configured schedule.
    QString SetSchedule(const QByteArray& payload);
    // An empty value removes the field.
    QString SetField(const QString& name, const QByteArray& value);

    // Makes the show due now and hands it to the worker when it differs from the last one
    // (always when forced), then waits for the next reason to look again.
    void Update(bool force = false);

    ScheduleStatus Status() const;
    const Schedule& schedule() const { return schedule_; }

    // A text with its placeholders filled as now (for notices, which are shown once).
    QString Fill(const QString& text) const { return FillPlaceholders(text, clock_(), fields_); }

  signals:
    void statusChanged();
    // The ordered project or text changed (an order, or the card refused a project).
    void orderedChanged();

  private:
    struct Made {
        std::string xml;
        QString kind;
        QString text;
        QString effect;
    };
    std::optional<Made> Make(const std::string& xml, const std::optional<QString>& text,
                             const QString& kind, const QDateTime& now, QString* why) const;
    void Arm(const QDateTime& now, bool clockShown);

    SignWorker& worker_;
    Clock clock_;
    Schedule configured_;
    Schedule schedule_;
    bool fromBroker_ = false;
    QString scheduleError_;
    KeptShow ordered_;  // projectXml empty: the sign's default show
    // The show ordered before the last project, for when the card refuses that project.
    KeptShow previous_;
    bool anyOrder_ = false;  // whether anything was ordered or configured at all
    FieldValues fields_;
    std::string lastXml_;
    int lastDue_ = -2;
    std::optional<QDateTime> nextSwitch_;
    QString effectName_;
    QTimer timer_;
};

}  // namespace ledsign::agent
