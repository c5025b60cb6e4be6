/*
 * Prepares what the mini player shows and carries out its clicks and menu choices. Most model
 * signals schedule a rebuild, which copies the selected song, lists the songs after it and derives
 * the tag pills and add menus; the getters then combine that copy with live model data. The status
 * pill runs on its own path: status and save changes reach updatePill() directly, and a timer
 * removes the "saved" message. Menus are lists of action names that perform() later interprets, so
 * the names built here and the names tested there must match.
 */
#include "miniplayerview.h"

#include "artworkcache.h"
#include "capsulelooks.h"
#include "crowdmodel.h"
#include "crowdstore.h"
#include "featureusage.h"
#include "gurudiscover.h"
#include "lastfmlink.h"
#include "miniplayersettings.h"
#include "miniplayerwindows.h"
#include "palettesections.h"
#include "pillstate.h"
#include "preferences.h"
#include "queueengine.h"
#include "ratingwords.h"
#include "releasemarker.h"
#include "rowcover.h"
#include "scenes.h"
#include "songactions.h"
#include "songnamesmodel.h"
#include "vibestore.h"

#include <QScopeGuard>
#include <chrono>

namespace {

// These two keys lack the "mini" prefix, so MiniPlayerSettings does not report them and the
// constructor watches them itself.
const QString guruButtonKey = QStringLiteral("showsGuruButton");
const QString guruStyleKey = QStringLiteral("guruStarStyle");
constexpr auto savedShownFor = std::chrono::seconds(3);

// Leaving out checked makes a plain entry; passing false makes a checkable one that is off.
QVariantMap entry(const QString &action, const QString &text, bool enabled = true,
                  std::optional<bool> checked = std::nullopt)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("text"), text}, {QStringLiteral("enabled"), enabled},
            {QStringLiteral("checkable"), checked.has_value()}, {QStringLiteral("checked"), checked.value_or(false)}};
}

QVariantMap separator() { return entry(QStringLiteral("-"), QString(), false); }

// One decimal: a score of 3.84 reads "Crowd 3.8".
QString crowdLine(double score) { return QStringLiteral("Crowd ") + QString::number(score, 'f', 1); }

QString crowdTip(double score)
{
    return QStringLiteral("Crowd rating (") + RatingWords::word(int(CrowdModel::stars(score)))
        + QStringLiteral(") from Last.fm listeners: click to open this song on Last.fm");
}

} // namespace

MiniPlayerView::MiniPlayerView(QObject *parent)
    : AppModelView(parent),
      m_pillRows(new KeyedListModel({QStringLiteral("title"), QStringLiteral("state"), QStringLiteral("help")}, this))
{
    m_savedClear.setSingleShot(true);
    // Starting a running QTimer restarts it, so a second save within the three seconds gets its
    // full time.
    m_savedClear.setInterval(savedShownFor);
    connect(&m_savedClear, &QTimer::timeout, this, [this] {
        // Only a "Saved to Music" still shown goes away.
        if (m_pillSave && m_pillSave->kind == AppModel::SaveState::Kind::saved) {
            m_pillSave.reset();
            updatePill();
        }
    });
    connect(&MiniPlayerSettings::shared(), &MiniPlayerSettings::changed, this, &MiniPlayerView::scheduleRefresh);
    // The two getters behind these keys read Preferences directly, so changed() is enough and no
    // rebuild is needed.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString &key) {
        if (key == guruButtonKey || key == guruStyleKey)
            emit changed();
    });
}

void MiniPlayerView::attach(AppModel &model)
{
    for (auto signal : {&AppModel::selectedTrackChanged, &AppModel::nowPlayingValueChanged, &AppModel::tracksChanged,
                        &AppModel::artworkChanged, &AppModel::addStateChanged, &AppModel::streamedCrowdChanged,
                        &AppModel::songMarksChanged, &AppModel::namesChanged})
        connect(&model, signal, this, &MiniPlayerView::scheduleRefresh);
    connect(model.engine(), &QueueEngine::upcomingChanged, this, &MiniPlayerView::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &MiniPlayerView::scheduleRefresh);
    // Crowd scores and the tags they suggest, and the vibe suggestions, as they arrive.
    for (auto signal : {&CrowdStore::recordsChanged, &CrowdStore::scoresChanged, &CrowdStore::mappingChanged})
        connect(model.crowd(), signal, this, &MiniPlayerView::scheduleRefresh);
    connect(model.vibeStore(), &VibeStore::dataChanged, this, &MiniPlayerView::scheduleRefresh);
    // Save and status changes bypass the scheduled rebuild, because the pill depends on nothing
    // that rebuild() computes.
    connect(&model, &AppModel::saveStateChanged, this, &MiniPlayerView::saveStateChanged);
    connect(&model, &AppModel::statusChanged, this, &MiniPlayerView::updatePill);
}

QString MiniPlayerView::subtitle(const Track &track)
{
    QStringList parts;
    if (!track.artist.isEmpty())
        parts << track.artist;
    if (!track.album.isEmpty())
        parts << track.album;
    // A year found in the comment goes before the year tag: with 1975 in the comment and 2011 in
    // the tag, the line shows 1975.
    const std::optional<int> year = ReleaseMarker::year(track.comment).has_value() ? ReleaseMarker::year(track.comment)
                                                                                    : track.year;
    if (year)
        parts << QString::number(*year);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QList<Track> MiniPlayerView::nextSongs(const QList<Track> &upcoming, int count)
{
    // QList::mid() takes a length of -1 as "to the end", so without this test a negative count
    // could list the whole queue.
    return count <= 0 ? QList<Track>() : upcoming.mid(0, count);
}

std::optional<MiniPlayerView::Pill> MiniPlayerView::pillContent(const std::optional<AppStatus> &status,
                                                                const std::optional<AppModel::SaveState> &save)
{
    using Kind = AppModel::SaveState::Kind;
    // A status hides any save message. The save state is kept meanwhile, so it can show once the
    // status has gone, unless it was cleared in between.
    if (status) {
        // A failure reads as the main window's capsule reads it: red, with its reason.
        if (status->kind == AppStatus::Kind::error) {
            const QString reason = status->detail.value_or(QString());
            return Pill{reason.isEmpty() ? status->title : status->title + QStringLiteral(": ") + reason,
                        QStringLiteral("failed"), true};
        }
        // A warning waits for its cause to go or for the user, as work in progress lasts.
        return Pill{status->title, QStringLiteral("primary"), status->isBusy() || status->kind == AppStatus::Kind::warning};
    }
    if (!save)
        return std::nullopt;
    switch (save->kind) {
    case Kind::saving:
        return Pill{QStringLiteral("Saving\u2026"), QStringLiteral("saving")};
    case Kind::saved:
        return Pill{QStringLiteral("Saved to Music"), QStringLiteral("saved")};
    case Kind::failed:
        return Pill{QStringLiteral("Not saved: ") + save->message, QStringLiteral("failed"), true};
    case Kind::idle:
        break;
    }
    return std::nullopt;
}

QVariantList MiniPlayerView::songMenu(const AppModel &model, const QString &songID, bool isNext)
{
    // Entries that need a library song are greyed out rather than left out, so the menu keeps its
    // shape. Only the remove and crowd entries come and go.
    const bool inLibrary = model.tracks().contains(songID);
    QVariantList menu{entry(QStringLiteral("showInMusic"), QStringLiteral("Open in Apple Music"), inLibrary),
                      entry(QStringLiteral("playAlbumNext"), QStringLiteral("Play Album Next"), inLibrary)};
    if (isNext)
        menu << entry(QStringLiteral("remove"), QStringLiteral("Remove from Queue"));
    if (const auto stars = SongActions::crowdStars(model, songID))
        menu << entry(QStringLiteral("acceptCrowd"), SongActions::acceptCrowdText(*stars));
    menu << separator()
         << entry(QStringLiteral("fetchCrowd"), QStringLiteral("Fetch Crowd Rating & Tags"), inLibrary)
         << entry(QStringLiteral("fetchCrowdAlbum"), QStringLiteral("Fetch Crowd Rating & Tags for Album"), inLibrary)
         << entry(QStringLiteral("findYear"), QStringLiteral("Find Original Year"), inLibrary);
    return menu;
}

std::optional<Stars> MiniPlayerView::ratingFor(const AppModel &model, const QString &songID, Stars clicked)
{
    const auto found = model.tracks().constFind(songID);
    if (found == model.tracks().cend())
        return std::nullopt;
    const Stars current = found->stars();
    // Clicking the current stars clears them: with 3 stars, a click on 3 gives unrated and a click
    // on 4 gives 4.
    const Stars target = clicked == current ? Stars::unrated : clicked;
    // Target and current are equal only when an unrated song is asked to be unrated. That is still
    // written if the rating is computed, and is otherwise no change.
    if (target == current && !found->ratingIsComputed)
        return std::nullopt;
    return target;
}

void MiniPlayerView::rebuild()
{
    // Taken first, since the rows below and buildTags() both depend on it. Without a selected song
    // the next rows, pills and menus all end up empty.
    m_track = m_model ? m_model->selectedTrack() : std::nullopt;
    QVariantList rows;
    if (m_model && m_track) {
        const QList<Track> songs = nextSongs(m_model->engine()->upcoming(), MiniPlayerSettings::shared().nextCount());
        for (qsizetype i = 0; i < songs.size(); ++i) {
            const Track &t = songs[i];
            QString starsText;
            QString crowd;
            QString help;
            // The user's own stars take precedence, and the crowd score only fills the gap. An
            // unrated song without a score leaves all three texts empty.
            if (t.stars() != Stars::unrated) {
                starsText = QString(int(t.stars()), QChar(0x2605));
            } else if (const auto score = m_model->crowdScore(t.id)) {
                crowd = crowdLine(*score);
                help = crowdTip(*score);
            }
            rows << QVariantMap{{QStringLiteral("id"), t.id},
                                {QStringLiteral("title"), t.title},
                                {QStringLiteral("artist"), t.artist},
                                {QStringLiteral("cover"), RowCover::address(*m_model->artworkCache(), t.id)},
                                {QStringLiteral("placeholder"), t.album.isEmpty() ? t.artist : t.album},
                                {QStringLiteral("starsText"), starsText},
                                {QStringLiteral("crowdText"), crowd},
                                {QStringLiteral("crowdHelp"), help},
                                {QStringLiteral("isFirst"), i == 0}};
        }
    }
    m_next = rows;
    buildTags();
    // Sent once everything is replaced, so that a listener reading several properties sees them
    // from the same pass.
    emit changed();
}

void MiniPlayerView::buildTags()
{
    m_pills.clear();
    m_acceptAll.clear();
    m_addMenus.clear();
    // Runs on every way out, the early return included, so the row model is emptied along with
    // m_pills when there is no song. std::as_const keeps the loop from detaching the shared list.
    const auto rowsFollow = qScopeGuard([this] {
        QList<QVariantMap> rows;
        rows.reserve(m_pills.size());
        for (const QVariant &pill : std::as_const(m_pills))
            rows << pill.toMap();
        m_pillRows->setRows(std::move(rows));
    });
    if (!m_model || !m_track)
        return;
    using State = AppModel::PillState;
    for (const PaletteName &name : m_model->names()) {
        const NameKey key = name.id();
        const State state = m_model->pillState(key);
        // A name that is off gets no pill; it is offered in the add menu of its section further
        // down.
        if (state == State::off)
            continue;
        QString help;
        if (const auto suggestion = m_model->vibeSuggestion(key))
            help = SongNamesModel::claudeHelp(suggestion->reason);
        m_pills << QVariantMap{{QStringLiteral("key"), key.rawValue()},
                               {QStringLiteral("title"), name.name},
                               {QStringLiteral("state"), int(state)},
                               {QStringLiteral("help"), help}};
    }
    const QList<VibeSuggestion> open = m_model->openVibeSuggestions();
    // A single suggestion can be accepted on its own pill, so the list for accepting all is filled
    // only from two upwards.
    if (open.size() >= 2) {
        for (const VibeSuggestion &s : open)
            m_acceptAll << NameKey(s.name).rawValue();
    }
    // Each section gets its menu even when nothing is left to offer, in which case its items are
    // empty.
    for (const QString &section : PaletteSections::order()) {
        QList<PaletteName> offered;
        for (const PaletteName &name : m_model->names(section)) {
            if (m_model->pillState(name.id()) == State::off)
                offered << name;
        }
        // The stable sort keeps the model's order for names of which neither sorts before the
        // other. sortsBefore() must be a strict ordering, as std::stable_sort requires.
        std::stable_sort(offered.begin(), offered.end(), [&](const PaletteName &a, const PaletteName &b) {
            return m_model->sortsBefore(a, b, section);
        });
        QVariantList items;
        for (const PaletteName &name : offered)
            items << QVariantMap{{QStringLiteral("key"), name.id().rawValue()}, {QStringLiteral("title"), name.name}};
        const QString title = QStringLiteral("+ ") + section;
        const QString help = QStringLiteral("Add a ") + section.toLower() + QStringLiteral(" to this song");
        m_addMenus << QVariantMap{{QStringLiteral("section"), section},
                                  {QStringLiteral("title"), title},
                                  {QStringLiteral("help"), help},
                                  {QStringLiteral("items"), items}};
    }
}

// Guards clicks against a song change. m_track is what was last drawn and can lag behind the model
// until the scheduled rebuild, so the id must match both it and the model's present selection. A
// click meant for the previous song is then dropped instead of tagging the new one.
bool MiniPlayerView::showsNow(const QString &songID) const
{
    if (!m_model || !m_track || songID.isEmpty() || m_track->id != songID || !inLibrary())
        return false;
    const std::optional<Track> shown = m_model->selectedTrack();
    return shown && shown->id == songID;
}

void MiniPlayerView::togglePill(const QString &key, const QString &songID)
{
    if (showsNow(songID))
        m_model->togglePill(key);
}

void MiniPlayerView::acceptAll(const QString &songID)
{
    if (!showsNow(songID))
        return;
    // Toggling is what accepts a suggestion. The keys come from the last buildTags(), and with
    // fewer than two open suggestions the list is empty and nothing happens.
    for (const QString &key : m_acceptAll)
        m_model->togglePill(key);
}

// Looks the shown song up in the library each time, so callers get current stars and marks rather
// than those copied into m_track. The pointer leads into the model's own table: use it at once and
// do not keep it across a change of the tracks.
const Track *MiniPlayerView::libraryTrack() const
{
    if (!m_model || !m_track)
        return nullptr;
    const auto found = m_model->tracks().constFind(m_track->id);
    return found == m_model->tracks().cend() ? nullptr : &*found;
}

bool MiniPlayerView::selected() const { return m_model && m_track && m_model->isShowingOtherSong(); }
bool MiniPlayerView::inLibrary() const { return libraryTrack() != nullptr; }
// -1 stands for a song outside the library, which differs from 0 for a library song without stars.
int MiniPlayerView::stars() const { return libraryTrack() ? int(libraryTrack()->stars()) : -1; }
bool MiniPlayerView::favorited() const { return libraryTrack() && libraryTrack()->favorited; }
bool MiniPlayerView::disliked() const { return libraryTrack() && libraryTrack()->disliked; }

// Returns a keyword for the line to show, not its text: "add" for a playing song outside the
// library, "notInLibrary" for any other such song, "crowd" for an unrated library song with a
// score, and empty otherwise.
QString MiniPlayerView::libraryLine() const
{
    if (!m_track || !m_model)
        return {};
    const bool playing = m_model->nowPlaying() && m_model->nowPlaying()->id == m_track->id;
    if (!libraryTrack())
        return playing ? QStringLiteral("add") : QStringLiteral("notInLibrary");
    if (libraryTrack()->stars() == Stars::unrated && m_model->crowdScore(m_track->id))
        return QStringLiteral("crowd");
    return {};
}

QString MiniPlayerView::crowdText() const
{
    // The "crowd" answer also proves that the model, the song and its score exist, which the
    // dereferences below rely on.
    if (libraryLine() != u"crowd")
        return {};
    return crowdLine(*m_model->crowdScore(m_track->id));
}

QString MiniPlayerView::crowdHelp() const
{
    if (libraryLine() != u"crowd")
        return {};
    return crowdTip(*m_model->crowdScore(m_track->id));
}

bool MiniPlayerView::adding() const { return m_model && m_model->addState().kind == AppModel::AddState::Kind::adding; }

QUrl MiniPlayerView::artwork() const
{
    if (!m_model || !m_track)
        return {};
    // The playing song uses the model's own artwork; any other selected song takes its cover from
    // the cache.
    if (m_model->nowPlaying() && m_model->nowPlaying()->id == m_track->id)
        return m_model->artworkSource();
    return RowCover::address(*m_model->artworkCache(), m_track->id);
}

// Uses the model's artwork even while another song is selected, so backdrop and cover can differ.
QUrl MiniPlayerView::backdrop() const { return m_model ? m_model->artworkSource() : QUrl(); }

QString MiniPlayerView::placeholder() const
{
    if (!m_track)
        return {};
    return m_track->album.isEmpty() ? m_track->artist : m_track->album;
}

bool MiniPlayerView::showsGuruButton() const { return Preferences::flag(guruButtonKey, true); }

QString MiniPlayerView::guruStyle() const
{
    const QString stored = Preferences::value(guruStyleKey, QStringLiteral("aurora")).toString();
    // Only the two named styles are accepted as stored; any other value falls back to aurora.
    return stored == u"orb" || stored == u"jewel" ? stored : QStringLiteral("aurora");
}

QVariantList MiniPlayerView::windowOptions() const
{
    const MiniPlayerSettings &prefs = MiniPlayerSettings::shared();
    const QVariant opacity = prefs.opacityChoice();
    // Writes the value into the action name, as in "opacity:0.85", for perform() to parse back.
    // The tick compares the raw stored value, so 0.5 ticks no entry although the window itself
    // shows 0.7.
    const auto opacityEntry = [&opacity](double value, const QString &text) {
        return entry(QStringLiteral("opacity:") + QString::number(value), text, true,
                     opacity.isValid() && qFuzzyCompare(opacity.toDouble(), value));
    };
    return {entry(QStringLiteral("showTransport"), QStringLiteral("Show Transport"), true, prefs.showsTransport()),
            entry(QStringLiteral("showTags"), QStringLiteral("Show Tags"), true, prefs.showsTags()),
            entry(QStringLiteral("onTop"), QStringLiteral("Keep on Top"), true, prefs.onTop()),
            entry(QStringLiteral("switches"), QStringLiteral("Hide Main Window While Open"), true, prefs.switches()),
            separator(),
            opacityEntry(1.0, QStringLiteral("Opacity 100%")),
            opacityEntry(0.85, QStringLiteral("Opacity 85%")),
            opacityEntry(0.7, QStringLiteral("Opacity 70%")),
            separator(),
            entry(QStringLiteral("backToMain"), QStringLiteral("Open Main Window"))};
}

QVariantList MiniPlayerView::menuFor(const QString &songID, bool isNext) const
{
    if (!m_model)
        return {};
    if (!isNext)
        return songMenu(*m_model, songID, false);
    // The first row is next already, so its Play Next entry is disabled.
    const bool first = !m_next.isEmpty() && m_next.first().toMap().value(QStringLiteral("id")).toString() == songID;
    QVariantList menu{entry(QStringLiteral("playNow"), QStringLiteral("Play Now")),
                      entry(QStringLiteral("playNext"), QStringLiteral("Play Next"), !first)};
    menu << songMenu(*m_model, songID, true) << separator();
    // The raw stored count is compared, so 0, 7 or an unreadable value ticks none of the entries.
    const QVariant count = MiniPlayerSettings::shared().nextCountChoice();
    for (int n = 1; n <= MiniPlayerSettings::maximumNextCount; ++n)
        menu << entry(QStringLiteral("count:%1").arg(n), n == 1 ? QStringLiteral("Show Up Next: 1 Song")
                                                                : QStringLiteral("Show Up Next: %1 Songs").arg(n),
                      true, count == QVariant(n));
    return menu;
}

void MiniPlayerView::appeared()
{
    FeatureUsage::shared().record(FeatureID::miniPlayer);
    // Drops a save message left from before the window appeared; a status that still holds is
    // shown again by updatePill().
    m_pillSave.reset();
    updatePill();
    scheduleRefresh();
}

void MiniPlayerView::rate(int clicked)
{
    // Counted before the checks, so a click that writes nothing is counted too.
    FeatureUsage::shared().record(FeatureID::starRating);
    if (!m_model || !m_track || clicked < 0 || clicked > 5)
        return;
    // The model takes ratings in steps of 20 per star: 4 stars are written as 80, and unrated as
    // 0.
    if (const auto target = ratingFor(*m_model, m_track->id, Stars(clicked)))
        m_model->writeRating(m_track->id, qint64(*target) * 20, false, QStringLiteral("Rating"));
}

void MiniPlayerView::toggleFavourite()
{
    if (m_model && m_track)
        SongActions::toggleFavourite(*m_model, m_track->id);
}

void MiniPlayerView::toggleDislike()
{
    if (m_model && m_track)
        SongActions::toggleDislike(*m_model, m_track->id);
}

void MiniPlayerView::addToLibrary()
{
    // A second click while an add is under way is ignored.
    if (m_model && !adding())
        m_model->addToLibrary(false);
}

void MiniPlayerView::openGuruDiscover()
{
    if (!m_model || !m_track)
        return;
    const QList<GuruDiscover::Seed> &seeds = m_model->discover()->seeds();
    // Seeds that already begin with this song are kept, together with any that follow it;
    // otherwise the song becomes the only seed.
    if (seeds.isEmpty() || seeds.first().trackID != m_track->id)
        m_model->discover()->setSeeds({*m_track});
    Scenes::shared().open(QStringLiteral("guruDiscover"));
}

void MiniPlayerView::openCrowdPage(const QString &songID)
{
    if (!m_model)
        return;
    const auto found = m_model->tracks().constFind(songID);
    if (found != m_model->tracks().cend())
        LastFmLink::open(found->artist, found->title); // each part encoded, always https
}

void MiniPlayerView::requestCover(const QString &songID)
{
    if (!m_model)
        return;
    // The cache needs the whole track, not just its id, so it is looked up among the upcoming
    // songs first and then compared with the shown one. An unknown id requests nothing.
    for (const Track &t : m_model->engine()->upcoming()) {
        if (t.id == songID) {
            RowCover::request(*m_model->artworkCache(), t);
            return;
        }
    }
    if (m_track && m_track->id == songID)
        RowCover::request(*m_model->artworkCache(), *m_track);
}

// Carries out a menu entry by its action name. The window's own options are tested before the
// model, so they work without one, and every branch after that test may use m_model freely. The
// numbers in mid() are the lengths of the prefixes: "opacity:" has 8 characters and "count:" has
// 6. A number that cannot be parsed becomes 0, which the setters bring into range.
void MiniPlayerView::perform(const QString &action, const QString &songID)
{
    MiniPlayerSettings &prefs = MiniPlayerSettings::shared();
    if (action == u"showTransport")
        prefs.setShowsTransport(!prefs.showsTransport());
    else if (action == u"showTags")
        prefs.setShowsTags(!prefs.showsTags());
    else if (action == u"onTop")
        prefs.setOnTop(!prefs.onTop());
    else if (action == u"switches")
        prefs.setSwitches(!prefs.switches());
    else if (action.startsWith(u"opacity:"))
        prefs.setOpacity(action.mid(8).toDouble());
    else if (action.startsWith(u"count:"))
        prefs.setNextCount(action.mid(6).toInt());
    else if (action == u"backToMain")
        MiniPlayerWindows::backToMainWindow();
    else if (!m_model)
        return;
    else if (action == u"playNow") {
        // The first row already plays next: for it the play-now is the skip alone.
        const bool first = !m_next.isEmpty() && m_next.first().toMap().value(QStringLiteral("id")).toString() == songID;
        // The order matters: the song is put next first, and the skip then moves on to it.
        if (!first)
            m_model->engine()->playNext(songID);
        m_model->skip();
    } else if (action == u"findYear") {
        m_model->lookUpOriginalYearNow(songID);
    } else {
        // Names not handled above, such as those of songMenu(), go to the shared song actions.
        SongActions::run(*m_model, action, songID);
    }
}

void MiniPlayerView::saveStateChanged()
{
    if (!m_model)
        return;
    m_pillSave = m_model->saveState();
    // Only a finished save starts the timer. A failure stays until it is dismissed, replaced by
    // another save state or cleared when the window appears again.
    if (m_pillSave->kind == AppModel::SaveState::Kind::saved)
        m_savedClear.start();
    updatePill();
}

void MiniPlayerView::updatePill()
{
    const std::optional<Pill> pill = pillContent(m_model ? m_model->status() : std::nullopt, m_pillSave);
    // Signals only a real difference, so calling this after any possible change costs no needless
    // redraw.
    if (pill != m_pill) {
        m_pill = pill;
        emit pillChanged();
    }
}

void MiniPlayerView::dismissPill()
{
    // Cleared before the status goes, so that an older save message does not surface from behind
    // it.
    m_pillSave.reset();
    // As the main window's capsule dismisses it: any status but work in progress.
    if (m_model && m_model->status()
        && CapsuleLooks::showsDismiss(m_model->status()->toVariant(), true))
        m_model->setStatus(std::nullopt);
    // Needed even when no status was cleared, since the save message may have been the one
    // showing. Work in progress keeps its pill.
    updatePill();
}
