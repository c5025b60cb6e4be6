#include "appmodel.h"

#include "applecatalog.h"
#include "clock.h"
#include "desktopopener.h"
#include "error.h"
#include "featureusage.h"
#include "gurudiscover.h"
#include "libraryreader.h"
#include "transport.h"

#include <QPointer>
#include <QPromise>
#include <QUrlQuery>

#include <QCoro/QCoroFuture>

#include <cmath>
#include <functional>

// Following the player: every notification chains a tick of the engine, refreshes the
// play state and position, resolves the playing song (a streamed song that is also in the
// library counts as the library song) and, at a change of song, moves everything bound to
// the shown song along. And the transport: play and pause, previous, skip, seek, reshuffle,
// show in the player and the catalogue links.

namespace {

const QString playing = QStringLiteral("Playing");
const QString stopped = QStringLiteral("Stopped");
const QString catalogueHost = QStringLiteral("music.apple.com");

// A song the player plays that is not in the library, as its notification describes it.
Track streamedTrack(const QString &id, const NowPlayingInfo &info)
{
    Track track;
    track.id = id;
    track.title = info.title;
    track.artist = info.artist;
    track.album = info.album;
    return track;
}

} // namespace

void AppModel::chainTick()
{
    QPointer<QueueEngine> engine(m_engine);
    m_engine->runChained([engine]() -> QCoro::Task<> {
        if (engine)
            co_await engine->tick();
    });
}

QCoro::Task<> AppModel::refreshPosition(double after)
{
    QPointer<AppModel> self(this);
    if (after > 0)
        co_await m_clock->sleep(qint64(after * 1000));
    if (!self)
        co_return;
    try {
        const Transport::Position read = co_await Transport::position();
        if (self)
            setPosition(read.position, now(), read.duration, read.isPlaying);
    } catch (const std::exception &) {
        // The values stay as they were.
    }
}

std::optional<QString> AppModel::resolvePlayingID(const QString &persistentID, const NowPlayingInfo &info)
{
    const QString id = m_libraryCopy.value(persistentID, persistentID);
    if (m_tracks.contains(id))
        return id;
    const std::optional<QString> copy = findLibraryCopy(info.artist, info.title, info.album, m_duration);
    if (!copy)
        return id;
    setLibraryCopy(id, *copy);
    qCInfo(appLog, "Stream %s is the library song %s", qUtf8Printable(id), qUtf8Printable(*copy));
    return copy;
}

QCoro::Task<> AppModel::nowPlayingChanged(NowPlayingInfo info)
{
    QPointer<AppModel> self(this);
    // Handlers of quick notifications interleave at their waits for the player (a song
    // change and the engine's switch to its list a moment later, with an old song's tag
    // write flushed between them). Only the latest one decides the shown song: an earlier
    // one that resumes after a later one has started stops, or it would put back a song
    // the player has already left.
    const quint64 follow = ++m_followSerial;
    const std::function<bool()> overtaken = [&] { return !self || follow != m_followSerial; };
    chainTick();
    setIsPlaying(info.state == playing);
    try {
        const Transport::Position read = co_await Transport::position();
        if (!self)
            co_return;
        setPosition(read.position, now(), read.duration, read.isPlaying);
    } catch (const std::exception &) {
        if (!self)
            co_return;
    }
    if (overtaken())
        co_return;

    std::optional<QString> id;
    if (info.persistentID) {
        id = resolvePlayingID(*info.persistentID, info);
    } else if (info.state != stopped) {
        try {
            const std::optional<NowPlayingInfo> current = co_await NowPlayingObserver::current();
            if (overtaken())
                co_return;
            if (current) {
                info = *current;
                if (info.persistentID)
                    id = resolvePlayingID(*info.persistentID, info);
            }
        } catch (const std::exception &) {
            if (overtaken())
                co_return;
        }
    }
    if (id && !m_tracks.contains(*id) && m_discover && m_discover->joinedLibrary().contains(*id)) {
        co_await takeInJoinedSong(*id);
        if (overtaken())
            co_return;
    }
    const std::optional<QString> playingID = m_nowPlaying ? std::optional<QString>(m_nowPlaying->id) : std::nullopt;
    if (id == playingID) {
        // The song shown as streamed has just joined the library.
        if (id && isStreamed(*m_nowPlaying) && m_tracks.contains(*id)) {
            setNowPlaying(m_tracks.value(*id));
            reloadSongMarks();
            m_lookAhead->songChanged(*m_vibeHost);
            m_crowdAhead->songChanged(*this);
        }
        co_return;
    }

    // The old song's waiting tag edits are written before anything moves to the new song;
    // a change that comes while an earlier one flushes waits for that write too.
    for (;;) {
        if (isTagWriteWaiting()) {
            auto flushed = std::make_shared<QPromise<void>>();
            flushed->start();
            m_songChangeFlush = flushed->future();
            co_await writePendingTagWrites();
            flushed->finish();
        } else if (m_songChangeFlush && !m_songChangeFlush->isFinished()) {
            const QFuture<void> flush = *m_songChangeFlush;
            co_await flush;
        } else {
            break;
        }
        if (!self)
            co_return;
    }
    if (overtaken())
        co_return;
    if (!id)
        setNowPlaying(std::nullopt);
    else if (const auto song = m_tracks.constFind(*id); song != m_tracks.constEnd())
        setNowPlaying(*song);
    else
        setNowPlaying(streamedTrack(*id, info));

    pickUpMusicChanges(true);
    m_lookAhead->songChanged(*m_vibeHost);
    m_crowdAhead->songChanged(*this);
    const std::optional<QString> nowID = m_nowPlaying ? std::optional<QString>(m_nowPlaying->id) : std::nullopt;
    if (m_vibesOfferFor != nowID)
        setVibesOfferFor(std::nullopt);
    if (m_selectedID) {
        setSelectedID(std::nullopt);
    } else {
        reloadSongMarks();
        setSaveState(SaveState::idle());
    }
    if (m_artwork)
        setArtwork(std::nullopt);
    if (!m_nowPlaying)
        co_return;

    const Track song = *m_nowPlaying;
    try {
        const std::optional<QByteArray> bytes = co_await Transport::artwork(song.id);
        if (!self)
            co_return;
        if (bytes && m_nowPlaying && m_nowPlaying->id == song.id) {
            QImage image;
            if (image.loadFromData(*bytes) && !image.isNull())
                setArtwork(image, *bytes);
        }
    } catch (const std::exception &) {
        if (!self)
            co_return;
    }
    if (m_nowPlaying && isStreamed(*m_nowPlaying))
        co_await enrichNowPlaying(*m_nowPlaying);
}

// A song a Guru save or play brought into the player's library is a library song, though
// the app's library was read before it came: it joins the app's library as it plays, as
// the player holds it, so every window shows it as the user's own.
QCoro::Task<> AppModel::takeInJoinedSong(QString persistentID)
{
    QPointer<AppModel> self(this);
    std::optional<Track> song;
    bool unread = false;
    try {
        song = co_await LibraryReader::track(persistentID);
    } catch (const std::exception &) {
        unread = true;
    }
    if (!self)
        co_return;
    if (unread && m_discover)
        song = m_discover->joinedSong(persistentID); // as the player gave it to Guru
    if (!song || song->id != persistentID || m_tracks.contains(persistentID))
        co_return;
    insertTrack(*song);
}

// ---- Transport.

double AppModel::position(const QDateTime &at) const
{
    if (!m_isPlaying)
        return m_positionAnchor;
    return std::min(m_positionAnchor + double(m_positionDate.msecsTo(at)) / 1000.0, m_duration);
}

double AppModel::positionNow() const { return position(now()); }

void AppModel::seek(double to)
{
    if (!(m_duration > 0))
        return;
    const double target = std::min(std::isnan(to) || to < 0 ? 0.0 : to, m_duration - 0.5);
    setPosition(target, now(), m_duration, m_isPlaying);
    seekBody(target);
}

QCoro::Task<> AppModel::seekBody(double target)
{
    QPointer<AppModel> self(this);
    try {
        co_await Transport::seek(target);
    } catch (const std::exception &) {
        // The position read below shows where the player really is.
    }
    if (!self)
        co_return;
    chainTick(); // the engine reschedules its switch for the new position
    co_await refreshPosition(0.3);
}

QCoro::Task<> AppModel::playPause()
{
    QPointer<AppModel> self(this);
    try {
        co_await Transport::playPause();
    } catch (const std::exception &) {
    }
    if (self)
        co_await refreshPosition(0.3);
}

QCoro::Task<> AppModel::previous()
{
    QPointer<AppModel> self(this);
    try {
        co_await Transport::previousTrack();
    } catch (const std::exception &) {
    }
    if (self)
        co_await refreshPosition(0.4);
}

void AppModel::skip()
{
    QPointer<QueueEngine> engine(m_engine);
    const QueueEngine::NextPress press = m_engine->nextPress();
    m_engine->runChained([engine, press]() -> QCoro::Task<> {
        if (engine)
            co_await engine->next(press);
    });
}

void AppModel::reshuffle()
{
    FeatureUsage::shared().record(FeatureID::reshuffle);
    if (m_order == PlayOrder::inOrder)
        setOrder(PlayOrder::random);
    else
        m_engine->reshuffle();
}

void AppModel::showInMusic(const std::optional<QString> &songID)
{
    if (!songID)
        return;
    if (const auto song = m_tracks.constFind(*songID); song != m_tracks.constEnd())
        showInMusicBody(*song);
    else if (m_nowPlaying && m_nowPlaying->id == *songID)
        openInAppleMusic(*m_nowPlaying);
}

QCoro::Task<> AppModel::showInMusicBody(Track track)
{
    QPointer<AppModel> self(this);
    try {
        co_await Transport::reveal(track);
    } catch (const Error &error) {
        if (self)
            flashError(QStringLiteral("Couldn't open in Music: ") + error.description());
    } catch (const std::exception &error) {
        if (self)
            flashError(QStringLiteral("Couldn't open in Music: ") + QString::fromUtf8(error.what()));
    }
}

std::optional<QUrl> AppModel::appleMusicAddress(const Track &track, const std::optional<QUrl> &link)
{
    // Only a link of the catalogue itself is opened; anything else becomes a search.
    QUrl address;
    if (link && link->isValid() && link->scheme() == u"https" && link->host() == catalogueHost) {
        address = *link;
    } else {
        address.setScheme(QStringLiteral("https"));
        address.setHost(catalogueHost);
        address.setPath(QStringLiteral("/search"));
        QUrlQuery query;
        const QString term = track.artist + QLatin1Char(' ') + track.title;
        query.addQueryItem(QStringLiteral("term"), QString::fromLatin1(QUrl::toPercentEncoding(term)));
        address.setQuery(query);
    }
    address.setScheme(QStringLiteral("music"));
    if (!address.isValid())
        return std::nullopt;
    return address;
}

QCoro::Task<> AppModel::openInAppleMusic(Track track)
{
    QPointer<AppModel> self(this);
    const std::optional<QUrl> link = co_await shareLink(track);
    if (!self)
        co_return;
    if (const std::optional<QUrl> address = appleMusicAddress(track, link))
        m_urlOpener(*address);
}

QCoro::Task<std::optional<QUrl>> AppModel::shareLink(Track track)
{
    QPointer<AppModel> self(this);
    if (const auto known = m_shareLinks.constFind(track.id); known != m_shareLinks.constEnd())
        co_return *known;
    std::optional<QUrl> link;
    try {
        if (AppleCatalog *catalog = m_fetcher->catalog())
            link = co_await catalog->songLink(track.title, track.artist);
    } catch (const std::exception &) {
        link = std::nullopt; // remembered as none for the rest of the run
    }
    if (self)
        setShareLink(track.id, link);
    co_return link;
}

// ---- For QML.

void AppModel::togglePlayPause() { playPause(); }
void AppModel::goToPrevious() { previous(); }

void AppModel::showInMusicNow(const QString &songID)
{
    showInMusic(songID.isEmpty() ? std::nullopt : std::optional<QString>(songID));
}

void AppModel::openInAppleMusicNow(const QString &songID)
{
    if (const auto song = m_tracks.constFind(songID); song != m_tracks.constEnd())
        openInAppleMusic(*song);
    else if (m_nowPlaying && m_nowPlaying->id == songID)
        openInAppleMusic(*m_nowPlaying);
}

void AppModel::openWithDesktop(const QUrl &url) { DesktopOpener::open(url); }
