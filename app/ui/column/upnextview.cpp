/*
 * Derives what the Up Next column shows from the state of the queue engine and the model. Signals
 * from the engine, the model, the artwork cache and the crowd store ask for a refresh, and
 * rebuild() then works out the rows, summary, banner and hint afresh instead of patching them.
 * Edits run the other way: they go to the engine or the model, whose signals bring the result
 * back, and no method here changes the rows by itself. The static functions turn plain values into
 * texts and badges and need no model.
 */
#include "upnextview.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "plural.h"
#include "rowcover.h"
#include "songactions.h"

#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The same names as the keys rebuild() puts into each row map; the two lists have to be kept in
// step.
const QStringList rowRoles{QStringLiteral("key"),    QStringLiteral("id"),      QStringLiteral("title"),
                           QStringLiteral("artist"), QStringLiteral("album"),   QStringLiteral("placeholder"),
                           QStringLiteral("cover"),  QStringLiteral("isFirst"), QStringLiteral("reason"),
                           QStringLiteral("badge"),  QStringLiteral("badgeTone"), QStringLiteral("badgeHelp"),
                           QStringLiteral("selected")};

// Sets all six keys for each banner, so an empty map can stand for "no banner" and an empty button
// text for "no button".
QVariantMap bannerOf(const QString &symbol, const QString &text, const QString &button, const QString &help,
                     const QString &tone, bool baseline)
{
    return {{QStringLiteral("symbol"), symbol}, {QStringLiteral("text"), text},
            {QStringLiteral("button"), button}, {QStringLiteral("help"), help},
            {QStringLiteral("tone"), tone},     {QStringLiteral("baseline"), baseline}};
}

const QString playNowHelp = QStringLiteral("Apply your edits immediately (cuts the current song)");

} // namespace

// The row model belongs to the view and is published as a constant property, so it lives as long
// as the view and only its contents change.
UpNextView::UpNextView(QObject *parent) : AppModelView(parent), m_rows(new KeyedListModel(rowRoles, this)) {}

void UpNextView::attach(AppModel &model)
{
    QueueEngine *engine = model.engine();
    // Has a slot of its own, unlike the signals below, because a changed queue may also have to
    // clear the selection.
    connect(engine, &QueueEngine::upcomingChanged, this, &UpNextView::upcomingChanged);
    // Only leaves a note for rebuild(), which picks it up and clears it. Several replacements
    // before the next rebuild thus lead to one reset of the rows.
    connect(engine, &QueueEngine::upNextReplaced, this, [this] {
        m_replaced = true;
        scheduleRefresh();
    });
    // A braced list in a loop needs elements of one type, so these signals must share one
    // signature. A signal with other parameters needs a connect of its own.
    for (auto signal : {&QueueEngine::statusChanged, &QueueEngine::waitingToStartChanged,
                        &QueueEngine::switchPendingChanged, &QueueEngine::isEditedChanged,
                        &QueueEngine::matchCountChanged, &QueueEngine::reasonsChanged,
                        &QueueEngine::pendingRestoreChanged, &QueueEngine::pendingStartChanged,
                        &QueueEngine::startingChanged, &QueueEngine::reviewTracksChanged})
        connect(engine, signal, this, &UpNextView::scheduleRefresh);
    for (auto signal : {&AppModel::nowPlayingValueChanged, &AppModel::selectedTrackChanged,
                        &AppModel::selectedIDChanged, &AppModel::tracksChanged, &AppModel::artworkChanged})
        connect(&model, signal, this, &UpNextView::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &UpNextView::scheduleRefresh);
    connect(model.crowd(), &CrowdStore::scoresChanged, this, &UpNextView::scheduleRefresh);
    // The starting point for upcomingChanged(), which considers dropping the selection only when
    // the IDs differ from these.
    m_lastIDs = upcomingIDs();
}

// The IDs in queue order, so comparing two of these lists notices a move as well as an added or
// removed song. Empty without a model.
QStringList UpNextView::upcomingIDs() const
{
    QStringList ids;
    if (m_model) {
        for (const Track &t : m_model->engine()->upcoming())
            ids << t.id;
    }
    return ids;
}

// Needs a model, which the callers check first. The result refers to a list the engine holds, so
// it is for use at once and not for keeping across a change of the queue.
const QList<Track> &UpNextView::shownSongs() const
{
    // While a start waits for the player's own song to end, the list it filled is what
    // will play: the column shows it rather than an empty Up Next.
    const QueueEngine &engine = *m_model->engine();
    // The flag alone is not enough, because the list sits in the pending start; without one, the
    // cases below decide.
    if (engine.waitingToStart() && engine.pendingStart())
        return engine.pendingStart()->list;
    // A start under way: the list it starts with, not the Up Next it emptied or left.
    if (engine.starting())
        return engine.starting()->list;
    return engine.upcoming();
}

void UpNextView::upcomingChanged()
{
    // A selected song that left Up Next (removed or played) is no longer shown.
    if (m_model) {
        const QStringList ids = upcomingIDs();
        // Without this test, a signal that left the IDs as they were would also drop the selection
        // of a song that is not in Up Next.
        if (ids != m_lastIDs) {
            if (const auto &selected = m_model->selectedID(); selected && !ids.contains(*selected))
                m_model->setSelectedID(std::nullopt);
        }
        m_lastIDs = ids;
    }
    scheduleRefresh();
}

QString UpNextView::summaryText(qsizetype songs, double seconds)
{
    // A negative or NaN length fails the comparison and counts as 0, which keeps the conversion to
    // an integer defined for both. Fractions of a second are cut off.
    const qint64 s = seconds > 0 ? qint64(std::trunc(seconds)) : 0;
    // Minutes are cut, not rounded. 23,940 seconds leave 2,340 after the full hours, which gives
    // 39 minutes, and 23,940 / 3,600 gives 6, so the text reads "6 h 39 min"; 59 seconds read "0
    // min".
    const qint64 minutes = (s % 3600) / 60;
    const QString length = s < 3600 ? QString(QString::number(minutes) + QStringLiteral(" min"))
                                    : QString(QString::number(s / 3600) + QStringLiteral(" h ")
                                              + QString::number(minutes) + QStringLiteral(" min"));
    return Plural::count(songs, QStringLiteral("song")) + QStringLiteral(" \u00B7 ") + length;
}

// The user's own stars win over the crowd score, and "Unrated" is left for songs with neither.
QVariantMap UpNextView::badge(const Track &track, std::optional<double> crowdScore)
{
    const Stars stars = track.stars();
    if (stars != Stars::unrated)
        return {{QStringLiteral("text"), QString(toRaw(stars), QChar(0x2605))},
                {QStringLiteral("tone"), QStringLiteral("stars")},
                {QStringLiteral("help"), QString()}};
    // A score that is not finite is treated as none, as it would otherwise be printed as text such
    // as "Crowd nan". A score of 4.27 reads "Crowd 4.3".
    if (crowdScore && std::isfinite(*crowdScore))
        return {{QStringLiteral("text"), QString(QStringLiteral("Crowd ") + QString::asprintf("%.1f", *crowdScore))},
                {QStringLiteral("tone"), QStringLiteral("crowd")},
                {QStringLiteral("help"), QStringLiteral("Crowd rating (sourced); you haven't rated this song")}};
    return {{QStringLiteral("text"), QStringLiteral("Unrated")},
            {QStringLiteral("tone"), QStringLiteral("none")},
            {QStringLiteral("help"), QString()}};
}

// Several of the flags can be set at once, and the first match wins. bannerAction() tests the same
// states in the same order, so a change of order here has to be made there too.
QVariantMap UpNextView::bannerFor(bool waitingToStart, bool standingBy, bool switchPending, bool edited)
{
    if (waitingToStart)
        return bannerOf(QStringLiteral("pause.circle"), QStringLiteral("Your list starts when this song ends"),
                        QStringLiteral("Start Now"), QStringLiteral("Take over now (cuts the current song)"),
                        QStringLiteral("orange"), true);
    if (standingBy)
        return bannerOf(QStringLiteral("pause.circle"),
                        QStringLiteral("On hold: Music is playing from elsewhere (a station, album or playlist). "
                                       "Skips stay there."),
                        QStringLiteral("Take Over"),
                        QStringLiteral("Play your list: Tavorin takes over when the song Music is playing ends"),
                        QStringLiteral("orange"), true);
    // Without edits the button text is empty, which means no button: bannerAction() has nothing to
    // do for a pending switch alone.
    if (switchPending)
        return bannerOf(QStringLiteral("arrow.triangle.branch"), QStringLiteral("Your edits start after this song"),
                        edited ? QStringLiteral("Play now") : QString(), playNowHelp,
                        QStringLiteral("orange"), false);
    if (edited)
        return bannerOf(QStringLiteral("pencil"), QStringLiteral("Edited \u00B7 Music follows your list"),
                        QStringLiteral("Play now"), playNowHelp, QStringLiteral("grey"), false);
    return {};
}

// The first case that fits gives the text, so a resume offer is not mentioned while the queue
// stands by.
QString UpNextView::hintFor(bool running, bool standingBy, int matchCount,
                           const std::optional<QueueEngine::ResumeOffer> &offer)
{
    // The match count matters only while the queue runs; a stopped queue without matches still
    // gets the text about Resume or Start.
    if (running && matchCount == 0)
        return QStringLiteral("No songs match your filters. Songs Music can't play are left out (Library › "
                              "Unavailable Songs… lists them).");
    if (standingBy)
        return QStringLiteral("Music is playing something else. Press Start to play your selection.");
    if (offer) {
        // Gives the time of day only, in local time and the format of the user's locale. An offer
        // of 12 songs labelled Jazz reads "the 12 songs you had queued at", then the time, then
        // "(Jazz)".
        QString text = QStringLiteral("Press Resume to carry on with the ") + Plural::count(offer->songs, QStringLiteral("song"))
            + QStringLiteral(" you had queued at ")
            + QLocale().toString(offer->savedAt.toLocalTime().time(), QLocale::ShortFormat);
        if (offer->label)
            text += QStringLiteral(" (") + *offer->label + QLatin1Char(')');
        return text + QStringLiteral(". Right-click it › Start Fresh for a new list.");
    }
    return QStringLiteral("Press Start to fill the queue from your filters.");
}

QString UpNextView::lastOfReviewListHint()
{
    return QStringLiteral("The review list ends with this song. Then press Start to fill the queue from your filters.");
}

// Everything is worked out in local values first and compared with the fields at the end. The
// locals start out empty, so without a model the view is emptied by the same path.
void UpNextView::rebuild()
{
    QString summary;
    QVariantMap banner;
    QString hint;
    bool dimmed = false;
    QVariantMap playing;
    QList<QVariantMap> rows;
    if (m_model) {
        const QueueEngine &engine = *m_model->engine();
        // The summary and the rows come from this one list, so the count in the header fits the
        // rows below it, also while a start waits.
        const QList<Track> &upcoming = shownSongs();
        double seconds = 0;
        for (const Track &t : upcoming)
            seconds += t.duration;
        summary = summaryText(upcoming.size(), seconds);
        const bool standingBy = engine.status().kind == QueueEngine::StatusKind::standingBy;
        const bool running = engine.status().kind == QueueEngine::StatusKind::running;
        // A start under way has no banner: a banner's button would start it again.
        const bool starting = engine.starting() && !engine.waitingToStart();
        if (!starting)
            banner = bannerFor(engine.waitingToStart(), standingBy, engine.switchPending(), engine.isEdited());
        // The conditional takes in the whole right side: a start under way goes by afterSong
        // alone, and otherwise standing by or waiting dims the rows.
        dimmed = starting ? engine.starting()->afterSong : standingBy || engine.waitingToStart();
        // The review list's last song plays with nothing queued after it: the column shows
        // that song, and what Start does once it ends.
        const bool lastOfReviewList = upcoming.isEmpty() && running && engine.reviewTracks() && m_model->nowPlaying();
        // Goes before the general hint because Up Next is empty and the queue running in this case
        // too, and hintFor() could then claim that no songs match.
        if (lastOfReviewList)
            hint = lastOfReviewListHint();
        else if (upcoming.isEmpty() && !starting)
            hint = hintFor(running, standingBy, engine.matchCount(), engine.resumeOffer());

        // A row is marked selected only if its ID is the selected one and the model also says that
        // another song than the playing one is shown. The playing row dims its highlight by the
        // same flag.
        const bool other = m_model->isShowingOtherSong();
        const QString selected = m_model->selectedID().value_or(QString());
        ArtworkCache *cache = m_model->artworkCache();
        if (!upcoming.isEmpty() || lastOfReviewList) {
            if (const auto &now = m_model->nowPlaying()) {
                playing = {{QStringLiteral("id"), now->id},
                           {QStringLiteral("title"), now->title},
                           {QStringLiteral("subtitle"), QString(QStringLiteral("Now playing \u00B7 ") + now->artist)},
                           {QStringLiteral("cover"), m_model->artworkSource()},
                           {QStringLiteral("placeholder"), now->album.isEmpty() ? now->artist : now->album},
                           {QStringLiteral("highlight"), other ? QStringLiteral("playingDimmed") : QStringLiteral("playing")},
                           {QStringLiteral("help"), other ? QStringLiteral("Back to the playing song")
                                                          : QStringLiteral("Now playing")}};
            }
        }
        rows.reserve(upcoming.size());
        for (qsizetype i = 0; i < upcoming.size(); ++i) {
            const Track &t = upcoming.at(i);
            // The crowd score is passed for each song, and badge() ignores it when the song has
            // stars of its own.
            const QVariantMap b = badge(t, m_model->crowdScore(t.id));
            // The key is the song's ID and not its position, which lets a moved song be recognised
            // as the same row. A song listed twice would give two rows with one key.
            rows.append({{QStringLiteral("key"), t.id},
                         {QStringLiteral("id"), t.id},
                         {QStringLiteral("title"), t.title},
                         {QStringLiteral("artist"), t.artist},
                         {QStringLiteral("album"), t.album},
                         {QStringLiteral("placeholder"), t.album.isEmpty() ? t.artist : t.album},
                         {QStringLiteral("cover"), RowCover::address(*cache, t.id)},
                         {QStringLiteral("isFirst"), i == 0},
                         {QStringLiteral("reason"), engine.reasons().value(t.id)},
                         {QStringLiteral("badge"), b.value(QStringLiteral("text"))},
                         {QStringLiteral("badgeTone"), b.value(QStringLiteral("tone"))},
                         {QStringLiteral("badgeHelp"), b.value(QStringLiteral("help"))},
                         {QStringLiteral("selected"), other && selected == t.id}});
        }
    }
    // Taken before the rows are touched: the count property notifies through changed(), so the old
    // number is needed for the comparison below.
    const int before = m_rows->count();
    // A new list replaces the rows at once: applied as differences, hundreds of removes,
    // moves and inserts would reach the list while it is still making the rows it shows.
    const bool replaced = std::exchange(m_replaced, false);
    // Reading the flag has cleared it, so the next rebuild goes back to applying differences
    // unless the engine replaces the list again.
    if (replaced)
        m_rows->resetRows(rows);
    else
        m_rows->setRows(rows);
    // The fields are all set before the signal goes out, so a reader never meets a new summary
    // beside an old banner. Nothing is emitted when a refresh changes none of them.
    if (summary != m_summary || banner != m_banner || hint != m_hint || dimmed != m_dimmed || playing != m_playing
        || before != m_rows->count()) {
        m_summary = summary;
        m_banner = banner;
        m_hint = hint;
        m_dimmed = dimmed;
        m_playing = playing;
        emit changed();
    }
    // Comes last, when the rows and the properties are both up to date, so that a list going back
    // to its top finds the new rows there.
    if (replaced)
        emit rowsReplaced();
}

// The engine counts the destination before the row is taken out. Moving row 1 to 3 asks for a
// place before entry 4, while moving row 3 to 1 passes 1 as it is. A move to the last row passes
// the size of the list, one past its end.
void UpNextView::moveRow(int from, int to)
{
    if (!m_model || from == to)
        return;
    const int size = int(m_model->engine()->upcoming().size());
    // Offsets that no longer fit, say because the queue got shorter during a drag, are ignored.
    if (from < 0 || from >= size || to < 0 || to >= size)
        return;
    // The engine puts the moved entry before the entry that was at its destination.
    m_model->engine()->move({from}, to > from ? to + 1 : to);
}

void UpNextView::playNext(const QString &songID)
{
    if (m_model)
        m_model->engine()->playNext(songID);
}

void UpNextView::remove(const QString &songID)
{
    if (m_model)
        m_model->engine()->remove(songID);
}

void UpNextView::select(const QString &songID)
{
    // No selection stands for the playing song, so the empty ID is turned into nullopt and not
    // stored as a selected song.
    if (m_model)
        m_model->setSelectedID(songID.isEmpty() ? std::nullopt : std::optional<QString>(songID));
}

int UpNextView::step(int by)
{
    if (!m_model || by == 0)
        return -1;
    // Steps through the rows as they are shown, so the offset returned fits the list on screen.
    const QStringList ids = m_rows->keys();
    // With nothing selected, or a selected song without a row, the search gives -1, the same
    // number that stands for the playing row.
    const int at = int(ids.indexOf(m_model->selectedID().value_or(QString())));
    if (ids.isEmpty())
        return -1;
    // Only the sign of the step counts, so 5 moves by one row just as 1 does. From -1, down leads
    // to row 0 and up stays at -1; from row 2, up leads to 1.
    int to = at < 0 ? (by > 0 ? 0 : -1) : at + (by > 0 ? 1 : -1);
    // Above the first row stands the playing row; with nothing playing the first row stays.
    if (to < 0 && at >= 0 && m_playing.isEmpty())
        to = 0;
    // Keeps a step down from the last row on that row: with three rows, 2 + 1 is brought back to
    // 2. A target of -1 passes unchanged, as there is at least one row here.
    to = std::min(to, int(ids.size()) - 1);
    select(to < 0 ? QString() : ids.at(to));
    return to;
}

// Reads the engine's state at the click and tests it in the order bannerFor() uses, so that Start
// Now, Take Over and Play now each reach their own command. With none of these states left, the
// click does nothing.
void UpNextView::bannerAction()
{
    if (!m_model)
        return;
    QueueEngine &engine = *m_model->engine();
    if (engine.waitingToStart())
        engine.startWaitingNow();
    else if (engine.status().kind == QueueEngine::StatusKind::standingBy)
        engine.startOrResume();
    else if (engine.isEdited())
        engine.applyEditsNow();
}

QVariantList UpNextView::playingMenu() const
{
    if (!m_model || !m_model->nowPlaying())
        return {};
    return SongActions::playingRowMenu(*m_model, *m_model->nowPlaying());
}

// Looks among the songs shown, so the rows of a waiting start have a menu too. The menu needs the
// whole track and not just its ID; an ID without a row gives an empty menu.
QVariantList UpNextView::rowMenu(const QString &songID) const
{
    if (!m_model)
        return {};
    const QList<Track> &upcoming = shownSongs();
    for (qsizetype i = 0; i < upcoming.size(); ++i) {
        if (upcoming.at(i).id == songID)
            return SongActions::upNextRowMenu(*m_model, upcoming.at(i));
    }
    return {};
}

// A request for a song that has left the list in the meantime is dropped. Once images arrive, the
// cache's signal connected in attach() leads to a refresh, where rebuild() asks for the cover
// addresses again.
void UpNextView::requestCover(const QString &songID)
{
    if (!m_model)
        return;
    for (const Track &t : shownSongs()) {
        if (t.id == songID) {
            RowCover::request(*m_model->artworkCache(), t);
            return;
        }
    }
}

// Serves the playing row and the queued rows alike, since the song is given by its ID. Without a
// model the empty string tells the caller that there is no window to open.
QString UpNextView::run(const QString &action, const QString &songID)
{
    return m_model ? SongActions::run(*m_model, action, songID) : QString();
}
