#pragma once

#include "similartrackssource.h"

#include <QPointer>

class LastFm;

// Last.fm's client as discovery's source of similar tracks.
class LastFmSimilarTracks : public SimilarTracksSource
{
public:
    // The client belongs to its owner; once it is gone, asking fails.
    explicit LastFmSimilarTracks(LastFm *lastfm) : m_lastfm(lastfm) {}
    QCoro::Task<Reply> similarTracks(QString artist, QString title, int limit) override;

private:
    QPointer<LastFm> m_lastfm;
};
