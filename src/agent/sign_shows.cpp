/*
 * Decides what a sign's worker should show and hands it over as project XML. The show ordered over
 * the broker (project, text, effect, fields) is combined with the due schedule entry. Every setter
 * changes the state and then calls Update(). Update() builds the show, sends it only when forced
 * or when its XML has changed, and re-arms a single-shot timer. The timer fires at the next
 * schedule switch, at the next minute when the text shows the clock, or after a minute otherwise.
 * previous_ keeps the last accepted order, so that a project the sign refuses can be undone.
 */
#include "sign_shows.h"

#include <QStringDecoder>

#include "model/program_node.h"
#include "model/project_file.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "show_text.h"

namespace ledsign::agent {

namespace {

constexpr int kLookAgainMs = 60 * 1000;

QString EntryLabel(const Schedule& schedule, int index) {
    const QString& name = schedule.entries()[index].name;
    return name.isEmpty() ? QStringLiteral("entry %1").arg(index + 1) : name;
}

}  // namespace

SignShows::SignShows(SignWorker& worker, Schedule configured, Clock clock)
    : worker_(worker), clock_(std::move(clock)), configured_(std::move(configured)) {
    // Without a clock given, the wall clock in local time is used.
    if (!clock_)
        clock_ = [] { return QDateTime::currentDateTime(); };
    // The configured schedule applies until the broker sets one and returns after an empty
    // schedule payload.
    schedule_ = configured_;
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { Update(); });
    // Later texts go into the show the sign still has, not into the one it refused.
    connect(&worker_, &SignWorker::showRefused, this, [this](const QString& kind) {
        if (kind == QStringLiteral("project")) {
            // Only a refused project is undone; previous_ is the order saved when that project was
            // taken.
            ordered_ = previous_;
            emit orderedChanged();
        }
    });
}

QString SignShows::SetProject(const QByteArray& document, const KeptOrder& order) {
    std::string xml;
    // The document is checked against the sign's screen before anything changes, so a refused
    // project leaves the order as it was.
    const QString why = NormaliseProject(document, worker_.SignScreen(), xml);
    if (!why.isEmpty())
        return why;
    previous_ = ordered_;
    ordered_.projectXml = std::move(xml);
    ordered_.project = order;
    // A new project drops the ordered text, so the project shows as sent.
    ordered_.text.reset();
    ordered_.textOrder = {};
    anyOrder_ = true;
    emit orderedChanged();
    // Forced, so the sign gets the show again even when its XML matches the last one sent.
    Update(true);
    return {};
}

QString SignShows::SetText(const QString& text, const KeptOrder& order, std::optional<int> effect) {
    ordered_.text = text;
    ordered_.textOrder = order;
    // Without an effect, an earlier ordered effect stays.
    if (effect)
        ordered_.effect = effect;
    anyOrder_ = true;
    emit orderedChanged();
    Update(true);
    return {};
}

QString SignShows::SetEffect(int enterMode) {
    ordered_.effect = enterMode;
    anyOrder_ = true;
    emit orderedChanged();
    Update(true);
    return {};
}

void SignShows::Restore(const KeptShow& show) {
    ordered_ = show;
    ordered_.applied.clear();
    // A refusal right after restoring falls back to the restored show itself.
    previous_ = ordered_;
    // An empty kept show leaves the sign alone until some order or schedule entry applies.
    anyOrder_ = !show.empty();
    Update();
}

QString SignShows::SetSchedule(const QByteArray& payload) {
    if (payload.isEmpty()) {
        schedule_ = configured_;
        fromBroker_ = false;
        scheduleError_.clear();
    } else {
        ParsedSchedule parsed = ParseScheduleJson(payload);
        // A refused schedule keeps the one in force and only records the error.
        if (!parsed.error.isEmpty()) {
            scheduleError_ = parsed.error;
            emit statusChanged();
            return parsed.error;
        }
        // Each project is checked now, so that a bad one is refused with the schedule.
        std::vector<ScheduleEntry> entries = parsed.schedule.entries();
        for (ScheduleEntry& entry : entries) {
            if (entry.projectXml.empty())
                continue;
            std::string xml;
            const QString why = NormaliseProject(QByteArray::fromStdString(entry.projectXml),
                                                 worker_.SignScreen(), xml);
            if (!why.isEmpty()) {
                scheduleError_ = QStringLiteral("schedule entry \"%1\": %2").arg(entry.name, why);
                emit statusChanged();
                return scheduleError_;
            }
            entry.projectXml = std::move(xml);
        }
        schedule_ = Schedule(std::move(entries));
        fromBroker_ = true;
        scheduleError_.clear();
    }
    // -2 matches no DueAt() result, since that is -1 or an index, so the next Update() counts as a
    // change and reports status.
    lastDue_ = -2;
    Update();
    emit statusChanged();
    return {};
}

QString SignShows::SetField(const QString& name, const QByteArray& value) {
    if (value.size() > kMaxFieldBytes)
        return QStringLiteral("field %1 is %2 bytes, more than the %3 taken")
            .arg(name)
            .arg(value.size())
            .arg(kMaxFieldBytes);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(value);
    if (decoder.hasError())
        return QStringLiteral("field %1 is not UTF-8").arg(name);
    // An empty value removes the field.
    if (value.isEmpty())
        fields_.remove(name);
    else if (!fields_.contains(name) && fields_.size() >= kMaxFields)
        return QStringLiteral("a sign keeps at most %1 fields").arg(kMaxFields);
    else
        fields_[name] = text;
    // Not forced: only a show whose filled-in text changed is sent.
    Update();
    return {};
}

std::optional<SignShows::Made> SignShows::Make(const std::string& xml,
                                               const std::optional<QString>& text,
                                               const QString& kind, const QDateTime& now,
                                               QString* why) const {
    ProjectModel project;
    project.screen = worker_.SignScreen();
    if (xml.empty())
        project.MakeDefault();
    else if (!LoadProjectFromBytes(xml, project))
        project.MakeDefault();  // checked when it was taken: cannot happen
    // Placeholders are filled from the time of this update and the current fields, so a clock or
    // field text changes the XML and is sent again.
    if (text && !PutText(project, FillPlaceholders(*text, now, fields_))) {
        *why = QStringLiteral("the show has no room for a text area");
        return std::nullopt;
    }
    QString effect;
    if (CText* area = FirstTextArea(project)) {
        // An ordered effect overrides the project's own effect, scheduled shows included.
        if (ordered_.effect)
            area->EnterMode = *ordered_.effect;
        effect = EnterModeName(area->EnterMode);
    }
    return Made{ProjectToXml(project), kind, ShowText(project), effect};
}

void SignShows::Update(bool force) {
    const QDateTime now = clock_();
    const int due = schedule_.DueAt(now);
    std::string xml = ordered_.projectXml;
    std::optional<QString> text = ordered_.text;
    QString kind = ordered_.kind();
    if (due >= 0) {
        const ScheduleEntry& entry = schedule_.entries()[due];
        // A text-only entry goes into the regular show, so that it keeps its look.
        if (!entry.projectXml.empty())
            xml = entry.projectXml;
        // The entry's text replaces the ordered text even when it has none, so a scheduled project
        // shows without the ordered text.
        text = entry.text;
        kind = QStringLiteral("schedule");
    }
    const bool clockShown = text && UsesClock(*text);
    // Once a show has been sent, updates go on after orders and entries end, so the sign returns
    // to the ordered or default show.
    const bool wanted = anyOrder_ || due >= 0 || !lastXml_.empty();
    if (wanted) {
        QString why;
        if (const auto made = Make(xml, text, kind, now, &why)) {
            if (made->effect != effectName_) {
                effectName_ = made->effect;
                emit statusChanged();
            }
            // Unforced updates send only a changed XML, so the minute timer does not resend the
            // same show.
            if (force || made->xml != lastXml_) {
                lastXml_ = made->xml;
                worker_.SetShow(made->xml, made->kind, made->text);
            }
        } else {
            // A show that cannot be built is reported with the kind it would have had.
            worker_.Refuse(kind, why);
        }
    }
    const std::optional<QDateTime> next = schedule_.NextSwitchAfter(now);
    const bool changed = due != lastDue_ || next != nextSwitch_;
    lastDue_ = due;
    nextSwitch_ = next;
    Arm(now, clockShown);
    if (changed)
        emit statusChanged();
}

void SignShows::Arm(const QDateTime& now, bool clockShown) {
    qint64 wait = kLookAgainMs;
    if (nextSwitch_)
        wait = std::min(wait, now.msecsTo(*nextSwitch_));
    if (clockShown) {
        const QTime time = now.time();
        // At 12:00:45.300 the wait is 60000 - 45300 = 14700 ms, so the clock text is rebuilt at
        // the turn of the minute.
        wait = std::min<qint64>(wait, 60000 - (time.second() * 1000 + time.msec()));
    }
    // A switch already due, or a negative wait, still fires after 1 ms.
    timer_.start(static_cast<int>(std::max<qint64>(wait, 1)));
}

ScheduleStatus SignShows::Status() const {
    ScheduleStatus status;
    status.error = scheduleError_;
    // Without a schedule, only the error is reported, with no source or entries.
    if (schedule_.empty())
        return status;
    status.source = fromBroker_ ? QStringLiteral("broker") : QStringLiteral("config");
    status.entries = static_cast<int>(schedule_.entries().size());
    if (lastDue_ >= 0)
        status.active = EntryLabel(schedule_, lastDue_);
    status.nextSwitch = nextSwitch_;
    return status;
}

}  // namespace ledsign::agent
