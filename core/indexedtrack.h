#pragma once

#include "namekey.h"
#include "songnamestate.h"
#include "stars.h"
#include "tagmark.h"
#include "track.h"

#include <QCalendar>
#include <QHash>
#include <QTimeZone>

#include <optional>

// A song with what filtering needs of it, worked out once: genre key, tag marks, stars,
// year added. Never edited field by field: a changed track gets a new entry.
class IndexedTrack
{
public:
    IndexedTrack() = default;
    // The year added is taken in the given calendar and time zone (the user's current
    // ones; pass them in when indexing many songs).
    explicit IndexedTrack(Track track, const QTimeZone &timeZone = QTimeZone::systemTimeZone(),
                          QCalendar calendar = QCalendar());

    [[nodiscard]] const Track &track() const { return m_track; }
    [[nodiscard]] const QString &id() const { return m_track.id; }
    [[nodiscard]] const NameKey &genreKey() const { return m_genreKey; }
    [[nodiscard]] const QHash<NameKey, TagMark> &tagged() const { return m_tagged; }
    [[nodiscard]] Stars stars() const { return m_stars; }
    [[nodiscard]] std::optional<int> yearAdded() const { return m_yearAdded; }
    [[nodiscard]] bool hasMalformedTags() const { return m_hasMalformedTags; }

    // An explicit mark wins over the genre.
    [[nodiscard]] SongNameState nameState(const NameKey &of) const;
    [[nodiscard]] bool hasName(const NameKey &key) const { return isOn(nameState(key)); }

    [[nodiscard]] bool operator==(const IndexedTrack &other) const = default;

private:
    Track m_track;
    NameKey m_genreKey;
    QHash<NameKey, TagMark> m_tagged;
    Stars m_stars = Stars::unrated;
    std::optional<int> m_yearAdded;
    bool m_hasMalformedTags = false;
};
