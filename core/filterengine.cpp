#include "filterengine.h"

#include <QVarLengthArray>

#include <vector>

namespace FilterEngine {

namespace {

using StarMask = unsigned;

constexpr StarMask bit(Stars stars)
{
    return 1u << unsigned(toRaw(stars));
}

// Whether the song has the name, given its crowd names (null when they do not count).
bool hasNameGiven(const NameKey &name, const IndexedTrack &song, const QSet<NameKey> *crowd)
{
    const SongNameState state = song.nameState(name);
    if (isOn(state))
        return true;
    return crowd && state != SongNameState::isNot && crowd->contains(name);
}

// One section's wanted choices: any one of them suffices.
struct WantedGroup
{
    QList<NameKey> names;
    // Index into the none sections when "no name of this section" is one of the choices.
    qsizetype noneIndex = -1;
};

// A selection worked out once for a whole pass over the library: the names grouped by
// section, the star choices as bit masks, the "no name of a section" rule as an index per
// name. Matching a song then takes a fixed number of look-ups and builds nothing but a
// small stack table when the selection asks about empty sections.
class Matcher
{
public:
    Matcher(const FilterState &state, const Sections &sections, const CrowdStars &crowdStars,
            const CrowdNames &crowdNames, const OriginalYears &originalYears)
        : m_state(state)
        , m_source(state.effectiveRatingSource())
        , m_crowdStars(crowdStars)
        , m_crowdNames(crowdNames)
        , m_originalYears(originalYears)
        , m_onlyNoYear(state.onlyNoYear.value_or(false))
        , m_useOriginalYear(state.useOriginalYear.value_or(false))
    {
        for (auto it = state.ratings.begin(); it != state.ratings.end(); ++it)
            (it.value() == TriState::include ? m_wantedStars : m_refusedStars) |= bit(it.key());

        QHash<QString, qsizetype> groupOfSection;
        const auto groupFor = [&](const QString &section) -> WantedGroup & {
            auto it = groupOfSection.constFind(section);
            if (it == groupOfSection.cend()) {
                it = groupOfSection.insert(section, m_wanted.size());
                m_wanted.push_back({});
            }
            return m_wanted[*it];
        };

        if (state.none && !state.none->isEmpty()) {
            QHash<QString, qsizetype> noneIndexOf;
            for (auto it = state.none->begin(); it != state.none->end(); ++it) {
                const qsizetype index = m_noneSections.size();
                noneIndexOf.insert(it.key(), index);
                m_noneSections.append(it.value());
                if (it.value() == TriState::include)
                    groupFor(it.key()).noneIndex = index;
            }
            // Only names whose section is asked about matter for the song's sections.
            for (auto it = sections.begin(); it != sections.end(); ++it) {
                const auto index = noneIndexOf.constFind(it.value());
                if (index != noneIndexOf.cend())
                    m_noneIndexOfName.insert(it.key(), *index);
            }
        }

        for (auto it = state.names.begin(); it != state.names.end(); ++it) {
            if (it.value() == TriState::exclude)
                m_refused.append(it.key());
            else
                groupFor(sections.value(it.key())).names.append(it.key());
        }
        m_usesCrowdNames = m_source != RatingSource::mine
            && (!m_refused.isEmpty() || !m_wanted.empty() || !m_noneSections.isEmpty());
    }

    bool operator()(const IndexedTrack &song) const
    {
        const Track &track = song.track();
        return track.isEnabled && track.isPlayable && countsUnderSource(song, m_source)
            && m_state.matchesFavoriteAndDislike(track) && passesAdded(song)
            && passesReleased(song) && passesStars(song) && passesNames(song);
    }

    bool passesNames(const IndexedTrack &song) const
    {
        if (m_refused.isEmpty() && m_wanted.empty() && m_noneSections.isEmpty())
            return true;
        const QSet<NameKey> *crowd = crowdNamesOf(song);

        for (const NameKey &name : m_refused) {
            if (hasNameGiven(name, song, crowd))
                return false;
        }

        QVarLengthArray<bool, 8> sectionFilled(m_noneSections.size(), false);
        if (!m_noneSections.isEmpty()) {
            fillSections(song, crowd, sectionFilled);
            for (qsizetype i = 0; i < m_noneSections.size(); ++i) {
                if (m_noneSections.at(i) == TriState::exclude && !sectionFilled[i])
                    return false;
            }
        }

        for (const WantedGroup &group : m_wanted) {
            if (!satisfies(group, song, crowd, sectionFilled))
                return false;
        }
        return true;
    }

private:
    const QSet<NameKey> *crowdNamesOf(const IndexedTrack &song) const
    {
        if (!m_usesCrowdNames)
            return nullptr;
        const auto it = m_crowdNames.constFind(song.id());
        return it == m_crowdNames.cend() ? nullptr : &*it;
    }

    // Marks the asked-about sections in which the song has at least one name.
    void fillSections(const IndexedTrack &song, const QSet<NameKey> *crowd,
                      QVarLengthArray<bool, 8> &filled) const
    {
        const auto note = [&](const NameKey &name) {
            const auto index = m_noneIndexOfName.constFind(name);
            if (index != m_noneIndexOfName.cend())
                filled[*index] = true;
        };
        const auto &tagged = song.tagged();
        for (auto it = tagged.begin(); it != tagged.end(); ++it) {
            if (it.value() == TagMark::has)
                note(it.key());
        }
        if (song.nameState(song.genreKey()) == SongNameState::library)
            note(song.genreKey());
        if (crowd) {
            for (const NameKey &name : *crowd) {
                if (song.nameState(name) != SongNameState::isNot)
                    note(name);
            }
        }
    }

    static bool satisfies(const WantedGroup &group, const IndexedTrack &song,
                          const QSet<NameKey> *crowd, const QVarLengthArray<bool, 8> &sectionFilled)
    {
        if (group.noneIndex >= 0 && !sectionFilled[group.noneIndex])
            return true;
        for (const NameKey &name : group.names) {
            if (hasNameGiven(name, song, crowd))
                return true;
        }
        return false;
    }

    bool passesStars(const IndexedTrack &song) const
    {
        if (!m_wantedStars && !m_refusedStars)
            return true;
        const StarMask stars = bit(effectiveStars(song, m_crowdStars, m_source));
        return (!m_wantedStars || (m_wantedStars & stars)) && !(m_refusedStars & stars);
    }

    bool passesReleased(const IndexedTrack &song) const
    {
        if (!m_onlyNoYear && !m_state.released)
            return true;
        if (m_useOriginalYear) {
            const auto original = m_originalYears.constFind(song.id());
            if (original != m_originalYears.cend())
                return !m_onlyNoYear && (!m_state.released || m_state.released->contains(*original));
        }
        const std::optional<int> &year = song.track().year;
        if (m_onlyNoYear)
            return !year;
        return year ? m_state.released->contains(*year) : m_state.includeNoYear;
    }

    bool passesAdded(const IndexedTrack &song) const
    {
        if (!m_state.added)
            return true;
        const std::optional<int> year = song.yearAdded();
        return year && m_state.added->contains(*year);
    }

    const FilterState &m_state;
    const RatingSource m_source;
    const CrowdStars &m_crowdStars;
    const CrowdNames &m_crowdNames;
    const OriginalYears &m_originalYears;
    const bool m_onlyNoYear;
    const bool m_useOriginalYear;
    StarMask m_wantedStars = 0;
    StarMask m_refusedStars = 0;
    QList<NameKey> m_refused;
    std::vector<WantedGroup> m_wanted;
    QList<TriState> m_noneSections;
    QHash<NameKey, qsizetype> m_noneIndexOfName;
    bool m_usesCrowdNames = false;
};

} // namespace

QList<IndexedTrack> filter(const QList<IndexedTrack> &songs, const FilterState &state,
                           const Sections &sections, const CrowdStars &crowdStars,
                           const CrowdNames &crowdNames, const OriginalYears &originalYears)
{
    const Matcher matcher(state, sections, crowdStars, crowdNames, originalYears);
    // Positions first, so that the result is allocated once at its final size: a growing
    // list of whole entries would be moved again and again.
    std::vector<qsizetype> passed;
    for (qsizetype i = 0; i < songs.size(); ++i) {
        if (matcher(songs.at(i)))
            passed.push_back(i);
    }
    QList<IndexedTrack> result;
    result.reserve(qsizetype(passed.size()));
    for (qsizetype i : passed)
        result.append(songs.at(i));
    return result;
}

bool matches(const IndexedTrack &song, const FilterState &state, const Sections &sections,
             const CrowdStars &crowdStars, const CrowdNames &crowdNames,
             const OriginalYears &originalYears)
{
    return Matcher(state, sections, crowdStars, crowdNames, originalYears)(song);
}

bool hasName(const NameKey &name, const IndexedTrack &song, RatingSource source,
             const CrowdNames &crowdNames)
{
    const QSet<NameKey> *crowd = nullptr;
    if (source != RatingSource::mine) {
        const auto it = crowdNames.constFind(song.id());
        if (it != crowdNames.cend())
            crowd = &*it;
    }
    return hasNameGiven(name, song, crowd);
}

Stars effectiveStars(const IndexedTrack &song, const CrowdStars &crowdStars, RatingSource source)
{
    if (source == RatingSource::mine)
        return song.stars();
    if (source == RatingSource::both && song.stars() != Stars::unrated)
        return song.stars();
    return crowdStars.value(song.id(), Stars::unrated);
}

bool countsUnderSource(const IndexedTrack &song, RatingSource source)
{
    return source != RatingSource::discover || song.stars() == Stars::unrated;
}

bool passesNames(const IndexedTrack &song, const FilterState &state, const Sections &sections,
                 const CrowdNames &crowdNames)
{
    static const CrowdStars noStars;
    static const OriginalYears noYears;
    return Matcher(state, sections, noStars, crowdNames, noYears).passesNames(song);
}

} // namespace FilterEngine
