#include "claudestripview.h"

#include "appmodel.h"
#include "failuretext.h"
#include "servicekeys.h"
#include "songactions.h"
#include "userdefaults.h"
#include "vibelookahead.h"
#include "vibestore.h"
#include "vibetext.h"

#include <QLocale>
#include <QSettings>

namespace {

QVariantMap button(const QString &text, const QString &action)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("action"), action}};
}

QVariantMap line(const QString &text, const QString &tone, const QVariantList &buttons = {})
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("tone"), tone}, {QStringLiteral("buttons"), buttons}};
}

QVariantMap menuItem(const QString &action, const QString &text)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("text"), text}, {QStringLiteral("enabled"), true}};
}

} // namespace

ClaudeStripView::ClaudeStripView(QObject *parent) : AppModelView(parent) {}

QVariantMap ClaudeStripView::status(const Inputs &in)
{
    const QString tertiary = QStringLiteral("tertiary");
    const QString orange = QStringLiteral("orange");
    const QVariantMap lookUp = button(QStringLiteral("Look Up This Song"), QStringLiteral("lookUp"));
    if (!in.hasKey)
        return line(QStringLiteral("Vibe suggestions need a Claude key"), tertiary,
                    {button(QStringLiteral("Add Key…"), QStringLiteral("addKey"))});
    if (in.hasRecord && in.last && in.last->knows != QLatin1String("song")) {
        if (in.last->webSearch)
            return line(QStringLiteral("Claude found nothing on this song, even on the web. Tag its vibes yourself."),
                        tertiary);
        const QString unknown = in.last->knows == QLatin1String("artist_only")
            ? QStringLiteral("Claude knows the artist but not this song")
            : QStringLiteral("Claude doesn't know this song");
        if (!in.webSearchOff)
            return line(unknown, tertiary, {button(QStringLiteral("Search the Web"), QStringLiteral("lookUp"))});
        return line(unknown + QStringLiteral("; web search is off"), tertiary,
                    {button(QStringLiteral("Settings…"), QStringLiteral("settings"))});
    }
    if (in.failure)
        return line(QStringLiteral("Lookup failed: ") + FailureText::clean(*in.failure), orange,
                    {button(QStringLiteral("Try Again"), QStringLiteral("lookUp"))});
    if (in.on && in.paused)
        return line(QStringLiteral("Paused: ") + FailureText::clean(*in.paused), orange,
                    {button(QStringLiteral("Settings…"), QStringLiteral("settings")),
                     button(QStringLiteral("Resume"), QStringLiteral("resume"))});
    if (in.hasRecord && in.last) {
        QString text = in.summary;
        if (in.last->date != in.today)
            text += QStringLiteral(" \u00B7 ") + QLocale().toString(in.last->date, QStringLiteral("d MMM"));
        if (!in.on && in.offered)
            return line(text, tertiary, {button(QStringLiteral("Look Up as Songs Play"), QStringLiteral("asPlay"))});
        return line(text, tertiary, {button(QStringLiteral("Look Up Again"), QStringLiteral("lookUp"))});
    }
    if (in.on) {
        if (in.queued)
            return line(QStringLiteral("Claude looks this song up next"), tertiary);
        if (in.skipReason == QLatin1String("hasVibes"))
            return line(QStringLiteral("Has vibes already, so Claude skipped it"), tertiary,
                        {button(QStringLiteral("Look Up Anyway"), QStringLiteral("lookUp"))});
        if (in.skipReason == QLatin1String("underFour"))
            return line(QStringLiteral("Under 4★, so Claude skipped it"), tertiary,
                        {button(QStringLiteral("Look Up Anyway"), QStringLiteral("lookUp"))});
        return line(QStringLiteral("Not looked up yet"), tertiary,
                    {button(QStringLiteral("Look Up Now"), QStringLiteral("lookUp"))});
    }
    return line(QStringLiteral("Vibe suggestions off \u00B7 \U0001FA84 turns them on as songs play"), tertiary, {lookUp});
}

QString ClaudeStripView::summary(const QList<VibeSuggestion> &suggestions,
                                 const std::function<QString(const QString &name)> &state)
{
    if (suggestions.isEmpty())
        return QStringLiteral("Claude knows this song \u00B7 nothing to add to your vibes");
    int added = 0;
    int rejected = 0;
    int skipped = 0;
    QStringList names;
    for (const VibeSuggestion &s : suggestions) {
        names << s.name;
        switch (s.status) {
        case SuggestionStatus::accepted:
        case SuggestionStatus::autoAdded: ++added; break;
        case SuggestionStatus::rejected: ++rejected; break;
        case SuggestionStatus::skipped: ++skipped; break;
        case SuggestionStatus::pending: {
            // A pending name the user marked "is not" on the song was turned down, not added.
            const QString nameState = state(s.name);
            if (nameState == QLatin1String("untagged"))
                ++skipped;
            else if (nameState == QLatin1String("isNot"))
                ++rejected;
            else
                ++added;
            break;
        }
        }
    }
    QStringList counts;
    if (added > 0)
        counts << QStringLiteral("you added ") + QString::number(added);
    if (rejected > 0)
        counts << QStringLiteral("rejected ") + QString::number(rejected);
    if (skipped > 0)
        counts << QStringLiteral("skipped ") + QString::number(skipped);
    QString text = QStringLiteral("Claude suggested ") + names.join(QStringLiteral(", "));
    if (!counts.isEmpty())
        text += QStringLiteral(" \u00B7 ") + counts.join(QStringLiteral(", "));
    return text;
}

void ClaudeStripView::attach(AppModel &model)
{
    for (auto signal : {&AppModel::selectedTrackChanged, &AppModel::nowPlayingValueChanged, &AppModel::tracksChanged,
                        &AppModel::songMarksChanged, &AppModel::vibesOfferForChanged})
        connect(&model, signal, this, &ClaudeStripView::scheduleRefresh);
    connect(model.vibeStore(), &VibeStore::dataChanged, this, &ClaudeStripView::scheduleRefresh);
    for (auto signal : {&VibeLookAhead::inFlightChanged, &VibeLookAhead::pausedChanged, &VibeLookAhead::queueChanged,
                        &VibeLookAhead::failuresChanged})
        connect(model.lookAhead(), signal, this, &ClaudeStripView::scheduleRefresh);
    // Look-ups as songs play turn on once the model has found the key.
    connect(&VibeSettingsStore::shared(), &VibeSettingsStore::valueChanged, this, &ClaudeStripView::scheduleRefresh);
    connect(&ServiceKeys::shared(), &ServiceKeys::claudeKeyStoredChanged, this,
            [this] { setHasKey(ServiceKeys::shared().claudeKeyStored()); });
    m_hasKey = ServiceKeys::shared().claudeKeyStored();
}

void ClaudeStripView::setHasKey(bool on)
{
    if (on == m_hasKey)
        return;
    m_hasKey = on;
    scheduleRefresh();
    emit changed();
}

QString ClaudeStripView::wandHelp() const
{
    return m_on ? QStringLiteral("Vibe suggestions as songs play (Claude): on. Click to turn off.")
                : QStringLiteral("Vibe suggestions as songs play (Claude): off. Click to turn on.");
}

QVariantList ClaudeStripView::menu() const
{
    return {menuItem(QStringLiteral("lookUp"), QStringLiteral("Look Up Vibes for This Song")),
            menuItem(QStringLiteral("lookUpAlbum"), QStringLiteral("Look Up Vibes for Album")),
            QVariantMap{{QStringLiteral("action"), QStringLiteral("-")}, {QStringLiteral("enabled"), false}},
            menuItem(QStringLiteral("window"), QStringLiteral("Look Up Vibes…")),
            menuItem(QStringLiteral("toggle"), m_on ? QStringLiteral("Turn Off Look Up as Songs Play")
                                                    : QStringLiteral("Turn On Look Up as Songs Play"))};
}

void ClaudeStripView::rebuild()
{
    const std::optional<Track> shown = m_model ? m_model->selectedTrack() : std::nullopt;
    m_songID = shown && m_model->tracks().contains(shown->id) ? shown->id : QString();
    m_on = VibeSettingsStore::shared().value().lookUpWhilePlaying;
    m_suggestions.clear();
    m_status.clear();
    m_mode.clear();
    if (!m_songID.isEmpty()) {
        for (const VibeSuggestion &s : m_model->openVibeSuggestions()) {
            QVariantMap pill = VibeText::pill(s); // name, dots, reason as help, the look of its status
            pill.insert(QStringLiteral("key"), NameKey(s.name).rawValue());
            m_suggestions.append(pill);
        }
        const VibeLookAhead &ahead = *m_model->lookAhead();
        const VibeLookupStore &store = m_model->vibeStore()->data();
        const auto record = store.songs.constFind(m_songID);
        Inputs in;
        in.hasKey = m_hasKey;
        in.on = m_on;
        in.webSearchOff = VibeSettingsStore::shared().value().webSearch == VibeLookupSettings::WebSearch::off;
        if (ahead.failures().contains(m_songID))
            in.failure = ahead.failures().value(m_songID);
        in.paused = ahead.paused();
        in.offered = m_model->vibesOfferFor() == m_songID;
        in.queued = ahead.queue().contains(m_songID);
        // The skip reason speaks only while look-ups as songs play are on.
        if (const auto reason = in.on ? VibeLookAhead::skipReason(*shown, m_model->vibeHost()) : std::nullopt)
            in.skipReason = *reason == VibeLookAhead::SkipReason::hasVibes ? QStringLiteral("hasVibes") : QStringLiteral("underFour");
        in.hasRecord = record != store.songs.constEnd();
        if (in.hasRecord) {
            if (const std::optional<VibeLookupRecord> last = record->lastLookup())
                in.last = LastLookup{last->date.toLocalTime().date(), last->webSearch, toRaw(last->knows)};
            in.summary = summary(record->suggestions,
                                 [this](const QString &name) { return m_model->nameStateOf(NameKey(name).rawValue()); });
        }
        in.today = QDate::currentDate();
        m_status = status(in);
        if (ahead.inFlight().contains(m_songID))
            m_mode = QStringLiteral("progress");
        else
            m_mode = m_suggestions.isEmpty() ? QStringLiteral("status") : QStringLiteral("suggestions");
    }
    emit changed();
}

void ClaudeStripView::toggleOn()
{
    if (m_model)
        SongActions::setLookUpWhilePlaying(*m_model, !VibeSettingsStore::shared().value().lookUpWhilePlaying);
    scheduleRefresh();
}

bool ClaudeStripView::showsDrawnSong() const
{
    const std::optional<Track> shown = m_model ? m_model->selectedTrack() : std::nullopt;
    return shown && !m_songID.isEmpty() && shown->id == m_songID;
}

void ClaudeStripView::accept(const QString &key)
{
    if (showsDrawnSong())
        m_model->togglePill(NameKey::fromRawValue(key));
}

void ClaudeStripView::reject(const QString &name)
{
    if (showsDrawnSong())
        m_model->vibeStore()->decide(name, m_songID, SuggestionStatus::rejected, QDateTime::currentDateTimeUtc());
}

void ClaudeStripView::acceptAll()
{
    // The suggestions as drawn, each through one click.
    const QVariantList drawn = m_suggestions;
    for (const QVariant &s : drawn)
        accept(s.toMap().value(QStringLiteral("key")).toString());
}

QString ClaudeStripView::run(const QString &action) { return run(action, m_songID); }

QString ClaudeStripView::run(const QString &action, const QString &songID)
{
    if (!m_model)
        return {};
    if (action == QLatin1String("addKey")) {
        m_model->setShowingClaudeKey(true);
    } else if (action == QLatin1String("lookUp") || action == QLatin1String("lookUpAlbum")) {
        SongActions::run(*m_model, action == QLatin1String("lookUp") ? QStringLiteral("lookUpVibes")
                                                                       : QStringLiteral("lookUpVibesAlbum"),
                         songID);
    } else if (action == QLatin1String("settings")) {
        UserDefaults::set(QSettings(), QStringLiteral("settingsTab"), QStringLiteral("Vibe Lookup"));
        return QStringLiteral("settings");
    } else if (action == QLatin1String("window")) {
        return QStringLiteral("vibes");
    } else if (action == QLatin1String("toggle")) {
        toggleOn();
    } else if (action == QLatin1String("asPlay")) {
        SongActions::setLookUpWhilePlaying(*m_model, true);
    }
    return {};
}
