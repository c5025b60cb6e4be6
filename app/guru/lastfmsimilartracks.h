#pragma once

#include "similartrackssource.h"

class LastFm;

// Last.fm's client as discovery's source of similar tracks.
class LastFmSimilarTracks : public SimilarTracksSource
{
public:
    explicit LastFmSimilarTracks(LastFm &lastfm) : m_lastfm(lastfm) {}
    QCoro::Task<Reply> similarTracks(QString artist, QString title, int limit) override;

private:
    LastFm &m_lastfm;
};
