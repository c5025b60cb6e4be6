/*
 * Keeps a snapshot of the playing song for the now-playing column and passes the column's actions
 * on to the model. Signals from the model, the Vibes settings, the crowd look-ahead and Guru ask
 * for a refresh; rebuild() then recomputes the cached fields and emits changed once, after the
 * last of them. The Guru button's preferences stay outside that snapshot: they are read from
 * QSettings on each call and announced by settingsChanged. Menu entries carry action strings in
 * the form run() takes.
 */
#include "nowplayingview.h"

#include "appmodel.h"
#include "failuretext.h"
#include "gurudiscover.h"
#include "ratingwords.h"
#include "songactions.h"
#include "lastfmlink.h"
#include "preferences.h"

#include <QSettings>
#include <QVariantMap>

namespace {

const QString guruButtonKey = QStringLiteral("showsGuruButton");
const QString guruStyleKey = QStringLiteral("guruStarStyle");
const QString notInLibrary = QStringLiteral(" \u00B7 add the song to your library first");

QVariantMap menuItem(const QString &action, const QString &text)
{
    return {{QStringLiteral("action"), action},
            {QStringLiteral("text"), text},
            {QStringLiteral("enabled"), true},
            {QStringLiteral("help"), QString()}};
}

QVariantMap separator()
{
    return {{QStringLiteral("action"), QStringLiteral("-")}, {QStringLiteral("enabled"), false}};
}

} // namespace

NowPlayingView::NowPlayingView(QObject *parent) : AppModelView(parent)
{
    // The Guru button's settings are shared with Settings and the mini player.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString &key) {
        // The setters below emit nothing themselves; settingsChanged comes only from here,
        // whichever part of the program changed the key.
        if (key == guruButtonKey || key == guruStyleKey)
            emit settingsChanged();
    });
}

void NowPlayingView::attach(AppModel &model)
{
    // The loop needs all these signals to have the same member pointer type. A signal with other
    // parameters, or of another class, needs a connect of its own, like those below.
    for (auto signal : {&AppModel::nowPlayingValueChanged, &AppModel::tracksChanged, &AppModel::addStateChanged,
                        &AppModel::streamedCrowdChanged, &AppModel::showingClaudeKeyChanged,
                        &AppModel::showingLastFMKeyChanged})
        connect(&model, signal, this, &NowPlayingView::scheduleRefresh);
    // Look-ups as songs play turn on once the model has found the key.
    connect(&VibeSettingsStore::shared(), &VibeSettingsStore::valueChanged, this, &NowPlayingView::scheduleRefresh);
    connect(model.crowdAhead(), &CrowdLookAhead::isOnChanged, this, &NowPlayingView::scheduleRefresh);
    if (GuruDiscover *discover = model.discover()) {
        connect(discover, &GuruDiscover::isWorkingChanged, this, &NowPlayingView::scheduleRefresh);
        connect(discover, &GuruDiscover::optionsChanged, this, &NowPlayingView::scheduleRefresh);
    }
}

QString NowPlayingView::detailsLine(const Track &track)
{
    QStringList parts;
    // Empty parts are dropped before the join, so no separator is doubled: album "Night Drive", no
    // year and genre "Synthpop" give "Night Drive · Synthpop".
    for (const QString &part : {track.album, track.year ? QString::number(*track.year) : QString(), track.genre}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString NowPlayingView::versionsLabel(qsizetype count, bool streamed)
{
    if (streamed)
        return QString::number(count) + QStringLiteral(" in library");
    return count == 1 ? QStringLiteral("1 version") : QString::number(count) + QStringLiteral(" versions");
}

QString NowPlayingView::pillHelp(const QString &base, const QString &onSuffix, bool on, bool inLibrary)
{
    // Both suffixes can apply at once. For the vibes pill, on and with a song outside the library:
    // "Look Up Vibes with Claude · as songs play: on · add the song to your library first".
    return base + (on ? onSuffix : QString()) + (inLibrary ? QString() : notInLibrary);
}

bool NowPlayingView::showsGuruButton() const
{
    return QSettings().value(guruButtonKey, true).toBool();
}

void NowPlayingView::setShowsGuruButton(bool on)
{
    // Compares with the effective value, in which a missing key counts as true, so switching on a
    // button that was never switched off writes nothing.
    if (on == showsGuruButton())
        return;
    Preferences::setValue(guruButtonKey, on);
}

QString NowPlayingView::guruStyle() const
{
    const QString stored = QSettings().value(guruStyleKey, QStringLiteral("aurora")).toString();
    // Only the two other known styles pass through; missing or unknown text becomes "aurora", so
    // callers need no fallback of their own.
    return stored == QLatin1String("orb") || stored == QLatin1String("jewel") ? stored : QStringLiteral("aurora");
}

void NowPlayingView::setGuruStyle(const QString &style)
{
    // Compares with the raw stored text, without the "aurora" default of guruStyle(). With nothing
    // stored, picking "aurora" is therefore still written.
    if (QSettings().value(guruStyleKey).toString() == style)
        return;
    Preferences::setValue(guruStyleKey, style);
}

void NowPlayingView::rebuild()
{
    // Without a model there is no song either, so the code under "if (now)" can use m_model
    // without checking it again.
    const std::optional<Track> now = m_model ? m_model->nowPlaying() : std::nullopt;
    const bool inLibrary = now && !m_model->isStreamed(*now);
    QVariantList versions;
    QString versionsText;
    bool versionsShown = false;
    bool lacksYear = false;
    QString crowdText;
    QString crowdHelp;
    QString failure;
    if (now) {
        versions = SongActions::versionList(*m_model, *now);
        versionsShown = !versions.isEmpty();
        versionsText = versionsLabel(versions.size(), !inLibrary);
        if (inLibrary) {
            const Track &copy = *m_model->tracks().constFind(now->id);
            // A year on either the library copy or the playing song is enough to leave the pill
            // unmarked.
            lacksYear = !copy.year && !now->year;
        }
        // Only a song outside the library gets this text. Otherwise it stays empty, and
        // hasStreamedCrowd() reports the row by that emptiness.
        if (!inLibrary && m_model->streamedCrowd()) {
            const double score = *m_model->streamedCrowd();
            crowdText = QStringLiteral("Crowd ") + RatingWords::crowdScoreText(score);
            crowdHelp = QStringLiteral("Crowd rating (") + RatingWords::word(RatingWords::crowdStars(score))
                + QStringLiteral(") from Last.fm listeners: open this song on last.fm");
        }
        // The local starts empty on each rebuild, so an old failure disappears with the first
        // rebuild after the state has moved on or the song has stopped.
        if (m_model->addState().kind == AppModel::AddState::Kind::failed)
            failure = FailureText::clean(m_model->addState().message);
    }
    const bool vibesOn = VibeSettingsStore::shared().value().lookUpWhilePlaying;
    const bool crowdOn = m_model && m_model->crowdAhead()->isOn();
    const QString asPlay = QStringLiteral(" \u00B7 as songs play: on");

    m_hasSong = now.has_value();
    m_songID = now ? now->id : QString();
    m_title = now ? now->title : QString();
    m_artist = now ? now->artist : QString();
    m_details = now ? detailsLine(*now) : QString();
    // The one placeholder every cover of the song shows: the album's initials, the
    // artist's when the album is empty.
    m_placeholder = !now ? QStringLiteral("Tavorin") : now->album.isEmpty() ? now->artist : now->album;
    m_inLibrary = inLibrary;
    // The 0 used when nothing plays doesn't reach QML, because stars() returns an undefined value
    // while m_hasSong is false.
    m_stars = now ? toRaw(now->stars()) : 0;
    m_favorited = now && now->favorited;
    m_disliked = now && now->disliked;
    m_versionsShown = versionsShown;
    m_versionsText = versionsText;
    m_versionsHelp = inLibrary ? QStringLiteral("Other versions of this song in your library (remixes, live, remasters…)")
                               : QStringLiteral("Versions of this song already in your library");
    m_versions = versions;
    m_adding = m_model && m_model->addState().kind == AppModel::AddState::Kind::adding;
    m_vibesOn = vibesOn;
    m_crowdOn = crowdOn;
    m_lacksYear = lacksYear;
    m_vibesHelp = pillHelp(QStringLiteral("Look Up Vibes with Claude"), asPlay, vibesOn, inLibrary);
    m_crowdHelp = pillHelp(QStringLiteral("Fetch Crowd Rating & Tags from Last.fm"), asPlay, crowdOn, inLibrary);
    // The suffix here marks something the song lacks, not a switch that is on as for the two pills
    // above.
    m_yearHelp = pillHelp(QStringLiteral("Find Original Year on MusicBrainz"),
                          QStringLiteral(" \u00B7 this song has no Year"), lacksYear, inLibrary);
    m_streamedCrowdText = crowdText;
    m_streamedCrowdHelp = crowdHelp;
    m_addFailure = failure;
    const GuruDiscover *discover = m_model ? m_model->discover() : nullptr;
    // Without a model or a Guru object the length comes from default options, so the title still
    // has a number.
    m_guruMeTitle = QStringLiteral("Guru Me %1").arg(discover ? discover->options().length : DiscoverOptions().length);
    m_guruMeEnabled = now && discover && !discover->isWorking();
    // Must stay after the last assignment: the properties notified by changed are read from these
    // fields, and an earlier signal would show a mix of two songs.
    emit changed();
}

void NowPlayingView::rate(int stars)
{
    if (!m_model)
        return;
    const auto value = starsFromRaw(stars);
    const auto &now = m_model->nowPlaying();
    // A number that starsFromRaw() doesn't accept is sent as unrated, not ignored. With nothing
    // playing the call is still made, without a song ID.
    m_model->setRating(value.value_or(Stars::unrated), now ? std::optional<QString>(now->id) : std::nullopt, true,
                       true);
}

void NowPlayingView::toggleFavourite()
{
    // Asks the model for the song instead of using m_songID, so the click acts on what plays now
    // even if the snapshot hasn't been rebuilt yet. toggleDislike() does the same.
    if (m_model && m_model->nowPlaying())
        SongActions::toggleFavourite(*m_model, m_model->nowPlaying()->id);
}

void NowPlayingView::toggleDislike()
{
    if (m_model && m_model->nowPlaying())
        SongActions::toggleDislike(*m_model, m_model->nowPlaying()->id);
}

void NowPlayingView::openStreamedCrowd()
{
    if (m_model && m_model->nowPlaying())
        LastFmLink::open(m_model->nowPlaying()->artist, m_model->nowPlaying()->title);
}

QVariantList NowPlayingView::coverMenu() const
{
    return m_model ? SongActions::coverMenu(*m_model) : QVariantList();
}

QVariantList NowPlayingView::pillMenu(const QString &pill) const
{
    if (!m_model)
        return {};
    // The label follows m_vibesOn, the same flag that run() inverts, so the wording and the effect
    // of the pick agree. The crowd menu pairs with m_crowdOn in the same way. Any pill name other
    // than these two gets the year menu at the end.
    if (pill == QLatin1String("vibes"))
        return {menuItem(QStringLiteral("vibesAsPlay"), m_vibesOn ? QStringLiteral("Turn Off Look Up as Songs Play")
                                                                  : QStringLiteral("Look Up as Songs Play")),
                menuItem(QStringLiteral("lookUpVibesAlbum"), QStringLiteral("Look Up Vibes for Album")), separator(),
                menuItem(QStringLiteral("window:vibes"), QStringLiteral("Look Up Vibes for Many Songs…"))};
    if (pill == QLatin1String("crowd"))
        return {menuItem(QStringLiteral("crowdAsPlay"), m_crowdOn ? QStringLiteral("Turn Off Fetch as Songs Play")
                                                                  : QStringLiteral("Fetch as Songs Play")),
                menuItem(QStringLiteral("fetchCrowdAlbum"), QStringLiteral("Fetch Crowd Rating & Tags for Album")),
                separator(),
                menuItem(QStringLiteral("window:crowd"), QStringLiteral("Fetch Crowd Rating & Tags for Many Songs…"))};
    // As the other pills' menus: the item runs also for a streamed song; the model answers.
    return {menuItem(QStringLiteral("findYearsAlbum"), QStringLiteral("Find Original Years for Album")), separator(),
            menuItem(QStringLiteral("window:years"), QStringLiteral("Find Original Years for Many Songs…"))};
}

// Uses the song of the last rebuild; the ID is empty when nothing was playing then.
QString NowPlayingView::run(const QString &action) { return run(action, m_songID); }

QString NowPlayingView::run(const QString &action, const QString &songID)
{
    if (!m_model)
        return {};
    // The prefix is seven characters long, so "window:vibes" returns "vibes". Change the prefix
    // and the number together.
    if (action.startsWith(QLatin1String("window:")))
        return action.mid(7);
    if (action == QLatin1String("guruMe")) {
        // The playing song is tried first, so a streamed song that isn't in tracks() works too. An
        // ID found in neither place does nothing.
        if (const auto &now = m_model->nowPlaying(); now && now->id == songID)
            m_model->guruPlay(*now);
        else if (const auto song = m_model->tracks().constFind(songID); song != m_model->tracks().cend())
            m_model->guruPlay(*song);
        return {};
    }
    if (action == QLatin1String("vibesAsPlay") || action == QLatin1String("crowdAsPlay")) {
        if (action == QLatin1String("vibesAsPlay"))
            SongActions::setLookUpWhilePlaying(*m_model, !m_vibesOn);
        else
            SongActions::setCrowdAsSongsPlay(*m_model, !m_crowdOn);
        // m_vibesOn and m_crowdOn change only in rebuild(), and the next pick inverts them, so
        // they have to be brought up to date.
        scheduleRefresh();
        return {};
    }
    // Every other action goes on with the given song ID, and the answer is returned unchanged.
    return SongActions::run(*m_model, action, songID);
}
