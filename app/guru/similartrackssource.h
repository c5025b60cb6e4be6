#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// Songs whose listeners also play a given song (Last.fm's similar tracks), as discovery
// uses them. Never throws: a failure comes back in the reply.
class SimilarTracksSource
{
public:
    struct Track
    {
        QString artist;
        QString title;
        double match = 0.0; // 0...1
        qint64 playcount = 0;
        friend bool operator==(const Track &, const Track &) = default;
    };

    struct Reply
    {
        QList<Track> tracks;     // best match first
        bool noKey = false;      // no API key is stored
        std::optional<QString> failure; // any other failure, as the user reads it
    };

    virtual ~SimilarTracksSource() = default;
    virtual QCoro::Task<Reply> similarTracks(QString artist, QString title, int limit) = 0;
};
