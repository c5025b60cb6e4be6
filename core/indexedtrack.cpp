#include "indexedtrack.h"

#include "tagblock.h"

namespace {

// Any fixed values: the hashes only have to agree within one run of the program.
constexpr size_t idHashSeed = 0x5bd1e995u;
constexpr size_t nameHashSeed = 0x27d4eb2fu;

} // namespace

IndexedTrack::IndexedTrack()
{
    // Default entries (lists being resized, values being read into) share one block.
    static const IndexedTrack empty(Track(), QTimeZone::utc());
    *this = empty;
}

IndexedTrack::IndexedTrack(Track track, const QTimeZone &timeZone, QCalendar calendar) : m_data(new Data)
{
    Data &data = *m_data;
    data.track = std::move(track);
    data.genreKey = NameKey(data.track.genre);
    const ParsedComment parsed = TagBlock::parse(data.track.comment);
    for (const TagEntry &entry : parsed.entries)
        data.tagged.insert(entry.key(), entry.mark);
    data.hasMalformedTags = parsed.isMalformed;
    data.taggedNames.reserve(data.tagged.size());
    for (auto it = data.tagged.cbegin(); it != data.tagged.cend(); ++it) {
        const size_t hash = hashName(it.key());
        data.taggedNames.append({hash, it.key(), it.value()});
        m_digest.tagBits |= nameBit(hash);
    }
    makeDigest();
    if (data.track.dateAdded) {
        m_digest.yearAdded = data.track.dateAdded->toTimeZone(timeZone).date().year(calendar);
        m_digest.hasYearAdded = true;
    }
}

void IndexedTrack::makeDigest()
{
    const Track &track = m_data->track;
    m_digest.idHash = hashID(track.id);
    m_digest.hasGenre = !m_data->genreKey.isEmpty();
    m_digest.genreHash = m_digest.hasGenre ? hashName(m_data->genreKey) : 0;
    m_digest.stars = track.stars();
    m_digest.isEnabled = track.isEnabled;
    m_digest.isPlayable = track.isPlayable;
    m_digest.favorited = track.favorited;
    m_digest.disliked = track.disliked;
    m_digest.hasYear = track.year.has_value();
    m_digest.year = track.year.value_or(0);
}

size_t IndexedTrack::hashID(QStringView id) noexcept
{
    return qHash(id, idHashSeed);
}

size_t IndexedTrack::hashName(const NameKey &key) noexcept
{
    return qHash(key.rawValue(), nameHashSeed);
}

SongNameState IndexedTrack::nameState(const NameKey &of) const
{
    const auto mark = m_data->tagged.constFind(of);
    if (mark != m_data->tagged.cend())
        return *mark == TagMark::has ? SongNameState::has : SongNameState::isNot;
    if (!of.isEmpty() && of == m_data->genreKey)
        return SongNameState::library;
    return SongNameState::untagged;
}

bool IndexedTrack::operator==(const IndexedTrack &other) const
{
    if (stars() != other.stars() || yearAdded() != other.yearAdded())
        return false;
    if (m_data == other.m_data)
        return true;
    return m_data->track == other.m_data->track && m_data->genreKey == other.m_data->genreKey
        && m_data->tagged == other.m_data->tagged && m_data->hasMalformedTags == other.m_data->hasMalformedTags;
}
