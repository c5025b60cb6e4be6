#pragma once

#include "crowdmodel.h"
#include "crowdrecord.h"
#include "genremapping.h"
#include "lastfm.h"
#include "track.h"
#include "tracksbyid.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Everything learned about the library from the crowd: a record per song, the Apple genre
// of each album, Last.fm facts per artist, the genre mapping and the crowd scores fitted
// from them. The only reader and writer of crowd.json.
class CrowdStore : public QObject
{
    Q_OBJECT
public:
    // Stores in the user's data folder (…/Tavorin/crowd.json) unless a path is given.
    explicit CrowdStore(QObject *parent = nullptr);
    explicit CrowdStore(QString path, QObject *parent = nullptr);

    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] const QHash<QString, CrowdRecord> &records() const { return m_records; }
    // Album key -> Apple genre; an empty text: looked up without a result.
    [[nodiscard]] const QHash<QString, QString> &albumGenres() const { return m_albumGenres; }
    // Lowercased artist -> Last.fm facts.
    [[nodiscard]] const QHash<QString, LastFm::ArtistInfo> &artists() const { return m_artists; }
    [[nodiscard]] const GenreMapping &mapping() const { return m_mapping; }
    [[nodiscard]] const CrowdModel &model() const { return m_model; }
    // Persistent ID -> crowd score (2.0 to 5.0).
    [[nodiscard]] const QHash<QString, double> &scores() const { return m_scores; }

    // Reads crowd.json. A missing file changes nothing; a file that cannot be read or
    // decoded is moved aside (crowd.json.unreadable-<time>) so no save overwrites it, and
    // the store stays as it was. When it cannot be moved aside, saving stops: the file is
    // never written over, and later loads leave it alone.
    void load();
    // Writes crowd.json atomically; a failure is logged, and told and retried by JsonFile
    // (the records stay in memory).
    // Nothing is written while saving is blocked.
    void save() const;
    // What the last load did with a file it could not read: the name it was kept under,
    // or nothing. Read once by whoever tells the user (takeUnreadableNotice()).
    struct UnreadableNotice
    {
        QString keptAs; // file name beside crowd.json; empty when it could not be kept
    };
    [[nodiscard]] std::optional<UnreadableNotice> takeUnreadableNotice() { return std::exchange(m_notice, std::nullopt); }
    [[nodiscard]] bool saveBlocked() const { return m_saveBlocked; }
    // The compact JSON text of the file, written directly (a QJsonObject of 100,000 records
    // is slow to build).
    [[nodiscard]] QByteArray toJsonBytes() const;
    // Replaces the store's records, album genres, overrides and artists from a file's
    // object; false (nothing changed) when it does not decode.
    bool setFromJson(const QJsonObject &object);

    void setRecord(const CrowdRecord &record, const QString &id);
    void setAlbumGenre(const QString &albumKey, const QString &genre);
    // Nothing: never looked up; an empty text: looked up without a result.
    [[nodiscard]] std::optional<QString> albumGenre(const QString &albumKey) const;
    // Stores the info under the lowercased name; no info is stored as 0 plays and no tags.
    void setArtist(const std::optional<LastFm::ArtistInfo> &info, const QString &artist);
    void setOverrides(const QMap<QString, QString> &overrides);

    void learnMapping(const TracksByID &library);
    void recomputeScores(const TracksByID &library);
    // The score a song outside the library would get; changes nothing.
    [[nodiscard]] std::optional<double> streamedScore(const QString &id, const QString &artist, qint64 listeners, qint64 plays,
                                                      std::optional<qint64> artistTopPlays,
                                                      const TracksByID &library) const;
    // Tag name/count pairs of the song's record and of its artist, for vibe suggestions;
    // nothing when the song has no record, or neither song tags nor artist facts.
    struct TagSources
    {
        QList<QPair<QString, qint64>> songTags;
        QList<QPair<QString, qint64>> artistTags;
    };
    [[nodiscard]] std::optional<TagSources> tagSources(const Track &track) const;

    // The fit's inputs: an entry for every record of a library song, with the song's ID (the
    // library's own text, valid as long as the library is), and the library's counts of 1
    // to 5 stars.
    struct FitInputs
    {
        struct Artist
        {
            int number = 0; // CrowdModel::Entry::artist
            int songs = 0;  // library songs
        };
        std::vector<CrowdModel::Entry> entries;
        std::vector<const QString *> ids;
        std::array<int, 5> starCounts{};
        QHash<QString, Artist> artists; // by lowercased name
    };
    [[nodiscard]] FitInputs fitInputs(const TracksByID &library) const;

signals:
    void recordsChanged();
    void albumGenresChanged();
    void artistsChanged();
    void mappingChanged();
    void modelChanged();
    void scoresChanged();

private:
    // The scores of a fit by the IDs of its entries; notifies when any score differs.
    void setScores(const std::vector<const QString *> &ids, const std::vector<std::optional<double>> &scores);
    void setModel(const CrowdModel &model);

    QString m_path;
    QHash<QString, CrowdRecord> m_records;
    QHash<QString, QString> m_albumGenres;
    QHash<QString, LastFm::ArtistInfo> m_artists;
    GenreMapping m_mapping;
    CrowdModel m_model;
    QHash<QString, double> m_scores;
    bool m_saveBlocked = false;
    std::optional<UnreadableNotice> m_notice;
};
