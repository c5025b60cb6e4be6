#include "appmodel.h"

#include "featureusage.h"
#include "plural.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

// Small song actions of the menus, the now-playing column and the mini player: play an
// album, play the rest of it next, one star and skip, copy the Apple Music link, and the
// crowd score of a song.

namespace {

// How the texts name a song's album: its title, or the song's title without one.
QString albumName(const Track &song)
{
    return song.album.isEmpty() ? song.title : song.album;
}

} // namespace

void AppModel::playAlbum(const std::optional<QString> &songID)
{
    FeatureUsage::shared().record(FeatureID::playNext);
    if (!songID)
        return;
    const auto song = m_tracks.constFind(*songID);
    if (song == m_tracks.constEnd())
        return;
    const QString name = albumName(*song);
    const QList<Track> album = songsInAlbumOf(*songID);
    const QString count = Plural::count(album.size(), QStringLiteral("song"));
    if (m_engine->status().kind == QueueEngine::StatusKind::running) {
        m_engine->playNext(album, name);
        flash(QStringLiteral("Album next: ") + name + QStringLiteral(" (") + count + QStringLiteral(")"));
        return;
    }
    // The chain belongs to the engine, so the engine outlives the operation.
    m_engine->runChained([engine = m_engine, album] { return engine->start(album, false); });
    flash(QStringLiteral("Starting with ") + name + QStringLiteral(" (") + count
          + QStringLiteral("), then your filters"));
}

void AppModel::playRestOfAlbumNext(const QString &songID)
{
    FeatureUsage::shared().record(FeatureID::playNext);
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        return;
    const QList<Track> album = songsInAlbumOf(songID);
    const auto at = std::find_if(album.cbegin(), album.cend(), [&songID](const Track &each) { return each.id == songID; });
    if (at == album.cend())
        return;
    const QString name = albumName(*song);
    const QList<Track> rest(at + 1, album.cend());
    if (rest.isEmpty()) {
        flash(QStringLiteral("This is the last song of ") + name);
        return;
    }
    m_engine->playNext(rest, name);
    flash(QStringLiteral("Rest of ") + name + QStringLiteral(" next (") + Plural::count(rest.size(), QStringLiteral("song"))
          + QStringLiteral(")"));
}

void AppModel::rateOneStarAndSkip(const QString &songID)
{
    FeatureUsage::shared().record(FeatureID::starRating);
    if (const auto song = m_tracks.constFind(songID); song != m_tracks.constEnd()) {
        if (song->stars() != Stars::one || song->ratingIsComputed)
            writeRating(songID, toRating(Stars::one), false, QStringLiteral("Rating"));
    }
    skip();
}

QCoro::Task<> AppModel::copyShareLink(Track track)
{
    QPointer<AppModel> self(this);
    const std::optional<QUrl> link = co_await shareLink(track);
    if (!self)
        co_return;
    if (!link) {
        flash(track.title + QStringLiteral(" isn't in Apple Music"));
        co_return;
    }
    // Only an application with a window system has a clipboard.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(link->toString(QUrl::FullyEncoded));
    }
    flash(QStringLiteral("Copied the Apple Music link"));
}

std::optional<double> AppModel::crowdScore(const QString &songID) const
{
    const auto score = m_crowd->scores().constFind(songID);
    if (score == m_crowd->scores().constEnd())
        return std::nullopt;
    return *score;
}

// ---- For QML.

void AppModel::playAlbumOf(const QString &songID)
{
    playAlbum(songID.isEmpty() ? std::nullopt : std::optional<QString>(songID));
}

void AppModel::copyShareLinkOf(const QString &songID)
{
    if (const auto song = m_tracks.constFind(songID); song != m_tracks.constEnd())
        detach(copyShareLink(*song));
    else if (m_nowPlaying && m_nowPlaying->id == songID)
        detach(copyShareLink(*m_nowPlaying));
}

QVariant AppModel::crowdScoreOf(const QString &songID) const
{
    const std::optional<double> score = crowdScore(songID);
    return score ? QVariant(*score) : QVariant();
}
