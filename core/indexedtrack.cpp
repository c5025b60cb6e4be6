#include "indexedtrack.h"

#include "tagblock.h"

IndexedTrack::IndexedTrack(Track track, const QTimeZone &timeZone, QCalendar calendar)
    : m_track(std::move(track)), m_genreKey(m_track.genre), m_stars(m_track.stars())
{
    const ParsedComment parsed = TagBlock::parse(m_track.comment);
    for (const TagEntry &entry : parsed.entries)
        m_tagged.insert(entry.key(), entry.mark);
    m_hasMalformedTags = parsed.isMalformed;
    if (m_track.dateAdded)
        m_yearAdded = m_track.dateAdded->toTimeZone(timeZone).date().year(calendar);
}

SongNameState IndexedTrack::nameState(const NameKey &of) const
{
    const auto mark = m_tagged.constFind(of);
    if (mark != m_tagged.cend())
        return *mark == TagMark::has ? SongNameState::has : SongNameState::isNot;
    if (!of.isEmpty() && of == m_genreKey)
        return SongNameState::library;
    return SongNameState::untagged;
}
