#pragma once

#include "namekey.h"
#include "songnamestate.h"
#include "stars.h"
#include "tagmark.h"
#include "track.h"

#include <QAtomicPointer>
#include <QCalendar>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QStringView>
#include <QTimeZone>

#include <algorithm>
#include <optional>

// A song with what filtering needs of it, worked out once: genre key, tag marks, stars,
// year added. Never edited field by field: a changed track gets a new entry.
//
// What a pass over the whole library reads of every song (the digest) is kept in the
// entry itself; the record and the rest live in one block shared by every copy of the
// entry, so that a list of entries is small and dense and copying an entry is cheap.
class IndexedTrack
{
public:
    // What a pass over the whole library reads of every song. A copy of fields of the
    // track and the entry, with hashes worked out once.
    struct Digest
    {
        // hashID() of the track's id.
        size_t idHash = 0;
        // hashName() of the genre key; meaningful only with hasGenre.
        size_t genreHash = 0;
        // nameBit() of every name in the tag block, "+" and "~" alike: a name whose bit
        // is not set is surely not in the block.
        quint64 tagBits = 0;
        // The release year as the year filter reads it (yearForFilter()) and the year
        // added; meaningful only with their flag.
        qint32 year = 0;
        qint32 yearAdded = 0;
        Stars stars = Stars::unrated;
        bool hasGenre = false;
        bool isEnabled = true;
        bool isPlayable = true;
        bool favorited = false;
        bool disliked = false;
        bool hasYear = false;
        bool hasYearAdded = false;
    };

    // A name of the tag block with its mark and hashName() of its key.
    struct TaggedName
    {
        size_t hash = 0;
        NameKey key;
        TagMark mark = TagMark::has;
    };

    IndexedTrack();
    // The year added is taken in the given calendar and time zone (the user's current
    // ones; pass them in when indexing many songs).
    explicit IndexedTrack(Track track, const QTimeZone &timeZone = QTimeZone::systemTimeZone(),
                          QCalendar calendar = QCalendar());

    [[nodiscard]] const Track &track() const { return m_data->track; }
    [[nodiscard]] const QString &id() const { return m_data->track.id; }
    [[nodiscard]] const NameKey &genreKey() const { return m_data->genreKey; }
    // Made from taggedNames() on first use and kept (safe to call from several threads).
    [[nodiscard]] const QHash<NameKey, TagMark> &tagged() const;
    [[nodiscard]] Stars stars() const { return m_digest.stars; }
    [[nodiscard]] std::optional<int> yearAdded() const
    {
        return m_digest.hasYearAdded ? std::optional<int>(m_digest.yearAdded) : std::nullopt;
    }
    [[nodiscard]] bool hasMalformedTags() const { return m_data->hasMalformedTags; }
    [[nodiscard]] const Digest &digest() const { return m_digest; }
    // hashID() of the song's id, worked out once.
    [[nodiscard]] size_t idHash() const { return m_digest.idHash; }
    // The entries of tagged() again, with their hashes, in one array ordered by key: a
    // pass over the library reads them without hashing any text.
    [[nodiscard]] const QList<TaggedName> &taggedNames() const { return m_data->taggedNames; }

    // A release year as the year filter and the year histogram read it: none below 1000
    // (no real year), and every year up to 1950 as 1950, the histogram's first column,
    // so that a song counted in a column also passes a range that holds that column.
    [[nodiscard]] static std::optional<int> yearForFilter(std::optional<int> year)
    {
        if (!year || *year < 1000)
            return std::nullopt;
        return std::max(*year, 1950);
    }

    // A hash of a song ID that does not depend on any table's seed, so that tables keyed
    // by song ID can be built and searched with the hashes kept in the entries.
    [[nodiscard]] static size_t hashID(QStringView id) noexcept;
    // The same for a name key.
    [[nodiscard]] static size_t hashName(const NameKey &key) noexcept;
    // One of 64 bits picked by a name's hash, for Digest::tagBits.
    [[nodiscard]] static quint64 nameBit(size_t nameHash) noexcept
    {
        return quint64(1) << (nameHash >> (sizeof(size_t) * 8 - 6));
    }

    // An explicit mark wins over the genre.
    [[nodiscard]] SongNameState nameState(const NameKey &of) const;
    [[nodiscard]] bool hasName(const NameKey &key) const { return isOn(nameState(key)); }

    // Whether IndexedTrack(track, timeZone, calendar) would give this very entry: the
    // record is the same field for field, its texts exactly (not only canonically)
    // equal and its dates in the same form, and the year added is the same. A library
    // read again keeps the entries of the songs that did not change.
    [[nodiscard]] bool isMadeFrom(const Track &track, const QTimeZone &timeZone = QTimeZone::systemTimeZone(),
                                  QCalendar calendar = QCalendar()) const;

    // Compares the track and what is derived from it (not the hashes, which depend on the
    // exact text where the track compares texts by canonical equivalence).
    [[nodiscard]] bool operator==(const IndexedTrack &other) const;

private:
    struct Data : QSharedData
    {
        Data() = default;
        Data(const Data &) = delete;
        Data &operator=(const Data &) = delete;
        ~Data() { delete tagged.loadRelaxed(); }

        // First, where it takes the room the count leaves before the record.
        bool hasMalformedTags = false;
        Track track;
        NameKey genreKey;
        QList<TaggedName> taggedNames;
        // The map form of taggedNames, made when first asked for.
        mutable QAtomicPointer<QHash<NameKey, TagMark>> tagged;
    };

    void makeDigest();
    void readTags();

    Digest m_digest;
    QExplicitlySharedDataPointer<Data> m_data;
};
