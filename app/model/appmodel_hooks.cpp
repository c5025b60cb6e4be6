/*
 * Matches streamed songs with songs of the library and completes the playing streamed song from
 * the catalogue and the crowd service. findLibraryCopy narrows the library down through the
 * version index, and libraryCopyAmong chooses by album, length and rating. The enrichment is one
 * coroutine with several awaits, during which the model may go away or another song may start, so
 * it checks again before it changes what is shown. A failed catalogue request does not stop the
 * crowd score.
 */
#include "appmodel.h"

#include "applecatalog.h"
#include "artworkcache.h"
#include "lastfm.h"
#include "optoutsetting.h"
#include "textrules.h"
#include "userdefaults.h"

#include <QSettings>

#include <cmath>
#include <functional>

// Launch chores (the quiet song-identity pass) and the library copies of streamed songs,
// the in-place edit of the shown status, and the seam of the streamed song's enrichment.

namespace {

const QString songIDsAtLaunchKey = QStringLiteral("songIDsAtLaunch");

// Inclusive on both sides: a streamed length of 200 s matches library songs from 198 s to 202 s.
constexpr double copyLengthTolerance = 2.0; // seconds
constexpr int noYear = 9999;                // a version without a year sorts last

} // namespace

// ---- Status line.

void AppModel::setStatusDetail(const std::optional<QString> &detail)
{
    if (!m_status)
        return;
    // Editing a copy keeps the status's id, so code that remembered the id still refers to this
    // message.
    AppStatus edited = *m_status;
    edited.detail = detail;
    setStatus(edited);
}

// ---- Song identities at launch.

void AppModel::updateSongIDsAtLaunch()
{
    // The flag is set only once the pass really starts. A launch that stopped at the setting or at
    // missing access can therefore still run it on a later load.
    if (m_songIDsUpdatedThisLaunch)
        return;
    if (isTurnedOff(userDefaults().value(songIDsAtLaunchKey)))
        return;
    // Read without asking: a later load of this launch tries again when access arrives.
    if (!AppleMusicAccess::shared().isAuthorized())
        return;
    // Set before the pass runs, not after it, so that a second load in the meantime does not start
    // another.
    assign(m_songIDsUpdatedThisLaunch, true, &AppModel::songIDsUpdatedThisLaunchChanged);
    detach(m_idFinder->run(*m_songIDs, false, false));
}

// ---- Library copies of streamed songs.

std::optional<QString> AppModel::findLibraryCopy(const QString &artist, const QString &title, const QString &album,
                                                 double duration) const
{
    // Written as a negation so that NaN is refused along with zero and negative lengths.
    if (!(duration > 0))
        return std::nullopt;
    return libraryCopyAmong(versionIndex().value(Discover::songKey(artist, title)), album, duration);
}

// Returns the first matching candidate that has a rating, or else the first that matches at all.
// With A unrated and B rated, both fitting, the result is B; with neither rated it is A.
std::optional<QString> AppModel::libraryCopyAmong(const QStringList &candidates, const QString &album,
                                                  double duration) const
{
    std::optional<QString> firstKept;
    for (const QString &id : candidates) {
        const auto song = m_tracks.constFind(id);
        if (song == m_tracks.constEnd())
            continue;
        // The negated comparison also rejects a length that is NaN.
        if (song->album.compare(album, Qt::CaseInsensitive) != 0
            || !(std::abs(song->duration - duration) <= copyLengthTolerance))
            continue;
        if (song->stars() != Stars::unrated)
            return id;
        if (!firstKept)
            firstKept = id;
    }
    return firstKept;
}

// Oldest first, then by album. Versions from 2005, 1999 and without a year come out as 1999, 2005,
// no year.
bool AppModel::versionSortsBefore(const Track &a, const Track &b)
{
    const int yearA = a.year.value_or(noYear);
    const int yearB = b.year.value_or(noYear);
    if (yearA != yearB)
        return yearA < yearB;
    return TextRules::plainTextLess(a.album, b.album);
}

// ---- Streamed song enrichment.

QCoro::Task<> AppModel::enrichNowPlaying(Track track)
{
    QPointer<AppModel> self(this);
    // Tests the pointer before it reads any member, so it may be called after the model is gone.
    // The comparison by id also fails once another song plays.
    const std::function<bool()> stillPlaying = [&] { return self && m_nowPlaying && m_nowPlaying->id == track.id; };
    // Cleared before the first await, so that the previous song's score and add state are not
    // shown with this one while the requests run.
    setStreamedCrowd(std::nullopt);
    setAddState(AddState{});

    // Year, genre and cover from the catalogue; a failed look-up adds nothing.
    std::optional<AppleCatalog::SongDetails> details;
    if (AppleCatalog *catalog = m_fetcher->catalog()) {
        try {
            details = co_await catalog->songDetails(track.title, track.artist);
        } catch (const std::exception &) {
            details.reset();
        }
    }
    if (details && stillPlaying()) {
        Track enriched = track;
        // The catalogue's year replaces the song's own, while its genre below only fills an empty
        // one.
        if (details->year)
            enriched.year = details->year;
        if (enriched.genre.isEmpty() && details->genre)
            enriched.genre = *details->genre;
        setNowPlaying(enriched);
        // A cover that is already there is kept. The download is another await, hence the second
        // test of stillPlaying.
        if (!m_artwork && details->artwork) {
            const std::optional<QByteArray> bytes = co_await ArtworkCache::download(*details->artwork);
            if (bytes && stillPlaying()) {
                if (const auto image = ArtworkCache::makeImage(*bytes))
                    setArtwork(*image, *bytes);
            }
        }
    }

    // The crowd score, ranked among the library's songs.
    LastFm *lastfm = self ? m_fetcher->lastfm() : nullptr;
    if (!lastfm)
        co_return;
    const std::optional<QString> key = co_await lastfm->storedKey();
    if (!self || !key)
        co_return;
    std::optional<LastFm::TrackNumbers> numbers;
    try {
        numbers = co_await lastfm->trackInfo(track.artist, track.title);
    } catch (const std::exception &) {
        co_return;
    }
    if (!numbers || !stillPlaying())
        co_return;
    std::optional<qint64> topPlays;
    // The artist is requested only when the store has no entry under the lower-case name. If the
    // request fails, topPlays stays empty and the score is still computed.
    if (!m_crowd->artists().contains(track.artist.toLower())) {
        std::optional<LastFm::ArtistInfo> info;
        try {
            info = co_await lastfm->artistInfo(track.artist);
        } catch (const std::exception &) {
            info.reset();
        }
        if (!self)
            co_return;
        if (info) {
            // Stored before the test of the playing song: the artist's numbers remain useful even
            // if the listener has moved on.
            m_crowd->setArtist(info, track.artist);
            topPlays = info->topPlays;
        }
        if (!stillPlaying())
            co_return;
    }
    setStreamedCrowd(m_crowd->streamedScore(track.title, track.artist, numbers->listeners, numbers->playcount, topPlays, m_tracks));
}
