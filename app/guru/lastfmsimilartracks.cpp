/*
 * Asks the Last.fm client for similar tracks and turns its answer, a missing client or a thrown
 * error into one Reply.
 */
#include "lastfmsimilartracks.h"

#include "lastfm.h"
#include "lastfmerror.h"

QCoro::Task<SimilarTracksSource::Reply> LastFmSimilarTracks::similarTracks(QString artist, QString title, int limit)
{
    Reply reply;
    if (!m_lastfm) {
        reply.failure = QStringLiteral("Last.fm isn't available");
        co_return reply;
    }
    try {
        const QList<LastFm::SimilarTrack> tracks = co_await m_lastfm->similarTracks(artist, title, limit);
        for (const LastFm::SimilarTrack &t : tracks)
            reply.tracks.append({t.artist, t.title, t.match, t.playcount});
    } catch (const LastFmError &error) {
        // A missing key sets just the flag and leaves `failure` empty, so the caller can tell it
        // from other errors.
        if (error.kind() == LastFmError::Kind::noKey)
            reply.noKey = true;
        else
            reply.failure = error.description();
    } catch (const Error &error) {
        reply.failure = error.description();
    }
    co_return reply;
}
