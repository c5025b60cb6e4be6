/*
 * Turns the queue engine's condition into the pill's texts, colours and menu, and turns clicks and
 * menu choices back into engine calls. The signals connected in attach() ask for a refresh, and
 * rebuild() then settles m_state, on which the getters switch, reading live values such as the
 * start time from the engine. click() and choose() check the model and what the state allows
 * before they call the private actions, which use m_model unchecked. One signal, changed(), covers
 * every property; it comes from rebuild() when something shown differs, and from the timer during
 * a countdown.
 */
#include "startcontrol.h"

#include "appmodel.h"
#include "clock.h"
#include "plural.h"
#include "theme.h"

#include <cmath>

namespace {

const QString waitingTip = QStringLiteral(
    "Tavorin starts when the song Music is playing ends, so it isn't cut off. Click to start now; right-click to cancel.");
const QString standbyTip = QStringLiteral(
    "Standby: Music is playing something else. Click to take over with your list when that song ends; "
    "right-click \u203a Start Fresh for a new one.");
const QString feedingTip = QStringLiteral(
    "Feeding: Tavorin is choosing what Music plays next. Right-click \u203a Restart for a fresh list now.");
const QString startTip = QStringLiteral(
    "Start playing your selection through Music. If Music is playing something else, Tavorin takes over when that "
    "song ends.");

const QString startNowItem = QStringLiteral("Start Now");
const QString cancelStartItem = QStringLiteral("Cancel Start");
const QString takeOverItem = QStringLiteral("Take Over with Your List");
const QString startFreshItem = QStringLiteral("Start Fresh");
const QString restartItem = QStringLiteral("Restart");
const QString resumeItem = QStringLiteral("Resume");

} // namespace

StartControl::StartControl(QObject *parent) : AppModelView(parent)
{
    m_tick.setInterval(1000);
    // The tick emits changed() without a rebuild: the state stays as it is and title() is simply
    // read again against the clock.
    connect(&m_tick, &QTimer::timeout, this, &StartControl::changed);
}

StartControl::State StartControl::stateFor(bool waitingToStart, const QueueEngine::Status &status, bool hasResumeOffer)
{
    using Kind = QueueEngine::StatusKind;
    // Waiting wins over whatever the status says. The resume offer counts only when the engine is
    // idle, so a failed engine with an offer still gives failed.
    if (waitingToStart)
        return State::waiting;
    switch (status.kind) {
    case Kind::standingBy: return State::standby;
    case Kind::running: return State::feeding;
    case Kind::failed: return State::failed;
    case Kind::idle: break;
    }
    return hasResumeOffer ? State::resume : State::start;
}

QString StartControl::countdownText(const std::optional<QDateTime> &startsAt, const QDateTime &now)
{
    if (!startsAt || !startsAt->isValid())
        return QStringLiteral("After song");
    // Rounded to whole seconds before the split into minutes, so 59.6 s gives "In 1:00" and not
    // "In 0:60". 65.4 s gives "In 1:05", 3725 s gives "In 62:05", and a target already past gives
    // "In 0:00".
    const double left = double(now.msecsTo(*startsAt)) / 1000.0;
    const qint64 seconds = std::max<qint64>(0, qint64(std::round(left)));
    return QStringLiteral("In %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString StartControl::resumeOfferText(const QueueEngine::ResumeOffer &offer, const QLocale &locale)
{
    // The saved time is converted to local time and written in the locale's short form; the label
    // follows in brackets only when the offer has one.
    QString text = QStringLiteral("Carry on with the ") + Plural::count(offer.songs, QStringLiteral("song"))
        + QStringLiteral(" you had queued at ")
        + locale.toString(offer.savedAt.toLocalTime().time(), QLocale::ShortFormat);
    if (offer.label)
        text += QStringLiteral(" (") + *offer.label + QLatin1Char(')');
    return text + QStringLiteral(". If Music is playing something, Tavorin waits for that song to end. "
                                 "Right-click \u203a Start Fresh for a new list from your filters.");
}

QString StartControl::stateName() const
{
    // Indexed by the enum's value, so the names must stay in the order State declares them:
    // feeding is 2 and finds the third name. A state added or moved there has to be added or moved
    // here too.
    static const QStringList names{QStringLiteral("waiting"), QStringLiteral("standby"), QStringLiteral("feeding"),
                                   QStringLiteral("failed"), QStringLiteral("resume"), QStringLiteral("start")};
    return names.at(int(m_state));
}

QString StartControl::title() const
{
    switch (m_state) {
    case State::waiting: {
        // Without a valid start time, or without a model, the title falls back to "After song".
        const QDateTime at = m_model ? m_model->engine()->startsAt() : QDateTime();
        // The model's clock is preferred to the system's, so the countdown follows the same time
        // as the model.
        const QDateTime now = m_model ? m_model->clock()->now() : QDateTime::currentDateTimeUtc();
        return countdownText(at.isValid() ? std::optional<QDateTime>(at) : std::nullopt, now);
    }
    case State::standby: return QStringLiteral("Standby");
    case State::feeding: return QStringLiteral("Feeding");
    case State::failed: return QStringLiteral("Retry");
    case State::resume: return QStringLiteral("Resume");
    case State::start: return QStringLiteral("Start");
    }
    return {};
}

QString StartControl::symbol() const
{
    switch (m_state) {
    case State::waiting: return QStringLiteral("clock");
    case State::resume:
    case State::start: return QStringLiteral("play.fill");
    default: return {};
    }
}

QColor StartControl::textColour() const
{
    // Resume and start take white because fillColour() gives them solid blue; the other states
    // have coloured text on a tint.
    switch (m_state) {
    case State::waiting: return Theme::blue();
    case State::standby: return Theme::orange();
    case State::feeding: return Theme::green();
    case State::failed: return Theme::red();
    default: return QColor(Qt::white);
    }
}

QColor StartControl::fillColour() const
{
    switch (m_state) {
    case State::resume:
    case State::start: return Theme::blue();
    // The four remaining states are filled with their own text colour at 0.15, so a change in
    // textColour() carries over to the fill.
    default: return Theme::alpha(textColour(), 0.15);
    }
}

QString StartControl::tooltip() const
{
    switch (m_state) {
    case State::waiting: return waitingTip;
    case State::standby: return standbyTip;
    case State::feeding: return feedingTip;
    case State::failed: return m_model ? m_model->engine()->status().message : QString();
    case State::resume: {
        // Read afresh from the engine, so the offer may be gone although m_state still says
        // resume; the tooltip is empty then.
        const auto offer = m_model ? m_model->engine()->resumeOffer() : std::nullopt;
        return offer ? resumeOfferText(*offer) : QString();
    }
    case State::start: return startTip;
    }
    return {};
}

bool StartControl::blocked() const
{
    // The order matters: the model is tested before it is used. Zero matching songs block a start
    // just as a library still loading does.
    return !m_model || m_model->isLoading() || m_model->engine()->matchCount() == 0;
}

bool StartControl::isEnabled() const
{
    // Resume needs a loaded library but no matching songs: with a match count of 0 it stays
    // enabled, while standby, failed and start are disabled by blocked(). Feeding counts as
    // enabled although a click on it does nothing.
    switch (m_state) {
    case State::waiting:
    case State::feeding: return true;
    case State::resume: return m_model && !m_model->isLoading();
    default: return !blocked();
    }
}

QStringList StartControl::menuItems() const
{
    // The items are the same constants choose() compares with, so a title can be reworded in one
    // place. Failed and start have no menu.
    switch (m_state) {
    case State::waiting: return {startNowItem, cancelStartItem};
    case State::standby: return {takeOverItem, startFreshItem};
    case State::feeding: return {restartItem};
    case State::resume: return {resumeItem, startFreshItem};
    default: return {};
    }
}

bool StartControl::loading() const { return m_model && m_model->isLoading(); }

QString StartControl::loadError() const { return m_model ? m_model->loadError().value_or(QString()) : QString(); }

void StartControl::click()
{
    if (!m_model || !isEnabled())
        return;
    switch (m_state) {
    case State::waiting: startNow(); break;
    case State::standby: takeOver(); break;
    // Restarting a running feed is left to the menu, so a click on the pill can't replace the list
    // by accident.
    case State::feeding: break;
    case State::failed:
    case State::start: startFromFilters(); break;
    case State::resume: resume(); break;
    }
}

void StartControl::choose(const QString &item)
{
    // An item counts only while the current state offers it. If the menu was opened while waiting
    // and the state has since become feeding, "Start Now" does nothing.
    if (!m_model || !menuItems().contains(item))
        return;
    if (item == startNowItem)
        startNow();
    else if (item == cancelStartItem)
        cancelStart();
    else if (item == takeOverItem)
        takeOver();
    else if (item == startFreshItem)
        startFresh();
    else if (item == restartItem)
        startFromFilters();
    else if (item == resumeItem)
        resume();
}

void StartControl::retryLoad()
{
    if (m_model)
        m_model->retryLoad();
}

void StartControl::startFromFilters()
{
    // Needs a model, which click() and choose() have checked. The start is handed to runChained()
    // as a function instead of being called directly, so the engine decides when it runs.
    QueueEngine *engine = m_model->engine();
    engine->runChained([engine] { return engine->start({}, false); });
}

void StartControl::startFresh()
{
    // The pending restore is dropped before the start is chained, so the new start isn't asked for
    // with the old list still on offer.
    m_model->engine()->setPendingRestore(std::nullopt);
    startFromFilters();
}

void StartControl::startNow() { m_model->engine()->startWaitingNow(); }

void StartControl::cancelStart()
{
    QueueEngine *engine = m_model->engine();
    // The waiting state alone doesn't prove a pending start, since rebuild() also shows it for a
    // start under way that waits for the song's end. Without one, nothing is cancelled or logged.
    if (!engine->pendingStart())
        return;
    engine->cancelStart();
    engine->log(QStringLiteral("Start cancelled."));
}

void StartControl::takeOver() { m_model->engine()->startOrResume(); }

void StartControl::resume() { m_model->engine()->resume(); }

void StartControl::attach(AppModel &model)
{
    // A braced list of member pointers compiles only while they share one type, so a signal with
    // other parameters or from another class needs its own connect().
    for (auto signal : {&AppModel::isLoadingChanged, &AppModel::loadErrorChanged, &AppModel::matchCountChanged,
                        &AppModel::filterValueChanged})
        connect(&model, signal, this, &StartControl::scheduleRefresh);
    QueueEngine *engine = model.engine();
    for (auto signal : {&QueueEngine::statusChanged, &QueueEngine::waitingToStartChanged,
                        &QueueEngine::startsAtChanged, &QueueEngine::pendingStartChanged,
                        &QueueEngine::startingChanged, &QueueEngine::matchCountChanged,
                        &QueueEngine::pendingRestoreChanged})
        connect(engine, signal, this, &StartControl::scheduleRefresh);
}

void StartControl::rebuild()
{
    if (m_model) {
        const QueueEngine *engine = m_model->engine();
        // A start under way shows what it leads to from the click on, not the state it
        // leaves (Standby, Start), which would ask for the click again.
        if (const auto &starting = engine->starting(); starting && !engine->waitingToStart())
            m_state = starting->afterSong ? State::waiting : State::feeding;
        else
            m_state = stateFor(engine->waitingToStart(), engine->status(), engine->resumeOffer().has_value());
    } else {
        // Without a model the pill reads Start, and blocked() keeps it disabled.
        m_state = State::start;
    }
    // Only a countdown to a valid time changes by itself; "After song" needs no tick. Calling
    // start() on a running timer begins its second anew.
    if (m_state == State::waiting && m_model && m_model->engine()->startsAt().isValid())
        m_tick.start();
    else
        m_tick.stop();
    // The texts are derived, so one notification covers them, sent when any of them moved.
    const QVariantList shown{stateName(), title(), tooltip(), isEnabled(), menuItems(), loading(), loadError()};
    // The symbol, the colours and isButton are missing from the list because they follow from the
    // state, whose name is in it. A new property that depends on anything else must be added, or
    // its change may go unannounced.
    if (shown != m_shown) {
        m_shown = shown;
        emit changed();
    }
}
