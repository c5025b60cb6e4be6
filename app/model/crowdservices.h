#pragma once

#include "namekey.h"
#include "track.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class AppModel;

// The crowd side of the library (listeners, play counts and tags from the web, turned into
// estimated stars and suggested names). The web client, crowd.json and the fetchers come
// with the crowd features; until then these objects hold their empty state: no records,
// no scores, nothing fetched, nothing suggested. The model reaches crowd data only
// through them.

// A palette vibe suggested by a song's crowd tags or its artist's.
struct SourcedVibe
{
    QString name;
    double score = 0.0;
    bool fromArtist = false;
    friend bool operator==(const SourcedVibe &, const SourcedVibe &) = default;
};

// The crowd records of the songs, by persistent ID, and their popularity scores.
class CrowdStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Persistent ID -> the song's crowd record, kept in its stored form.
    [[nodiscard]] const QHash<QString, QJsonObject> &records() const { return m_records; }
    // Persistent ID -> crowd score (finite).
    [[nodiscard]] const QHash<QString, double> &scores() const { return m_scores; }

    // Reads crowd.json; without the crowd features there is nothing to read.
    void load() { }
    // Learns which crowd genres mean which library genres; nothing to learn from no records.
    void learnMapping(const QHash<QString, Track> &library) { Q_UNUSED(library) }
    // Recomputes the scores of the library's songs; no records give no scores.
    void recomputeScores(const QHash<QString, Track> &library) { Q_UNUSED(library) }
    // Persistent ID -> the palette names the song's crowd tags and genres map to: none
    // without records.
    [[nodiscard]] QHash<QString, QSet<NameKey>> nameSets(const QStringList &paletteNames) const
    {
        Q_UNUSED(paletteNames)
        return {};
    }
    // The palette vibes the song's crowd tags suggest: none without a record.
    [[nodiscard]] QList<SourcedVibe> sourcedVibes(const Track &track, const QStringList &vibeNames) const;

signals:
    void scoresChanged();

private:
    QHash<QString, QJsonObject> m_records;
    QHash<QString, double> m_scores;
};

// The batch crowd fetch: idle, nothing queued.
class CrowdFetcher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] bool isRunning() const { return false; }
};

// Crowd look-ups of the playing song and the next ones: needs a stored Last.fm key,
// which nothing stores yet, so a change of song queues nothing.
class CrowdLookAhead : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void songChanged(AppModel &model) { Q_UNUSED(model) }
};

// The stars an estimated crowd score stands for: the nearest whole number (halves away
// from zero), held within 2 to 5.
namespace CrowdModel {
[[nodiscard]] Stars stars(double score);
}
