#include "appmodel.h"

#include "palettesections.h"

// Shortcuts of the What-to-play panel: cycling a name or star pill, the genre menu, the
// count of songs without a vibe, and the panel's edits of single fields of the selection.
// Each change is one write of the selection followed by one filterChanged(from:).

void AppModel::cycleFilter(const NameKey &name)
{
    modifyFilter([&name](FilterState &filter) { filter.cycle(name); });
}

void AppModel::cycleFilter(Stars stars)
{
    modifyFilter([stars](FilterState &filter) { filter.cycle(stars); });
}

QList<PaletteName> AppModel::listedGenres() const
{
    QList<PaletteName> genres;
    for (const PaletteName &name : visibleNames()) {
        if (m_sectionOf.value(name.id()) == PaletteSections::genre)
            genres.append(name);
    }
    return genres;
}

void AppModel::selectAllGenres()
{
    const QList<PaletteName> genres = listedGenres();
    modifyFilter([&genres](FilterState &filter) {
        const FilterState before = filter;
        for (const PaletteName &genre : genres) {
            const NameKey key = genre.id();
            if (before.names.value(key, TriState::include) != TriState::exclude)
                filter.names.insert(key, TriState::include);
        }
    });
}

void AppModel::unselectAllGenres()
{
    const QList<PaletteName> genres = listedGenres();
    modifyFilter([&genres](FilterState &filter) {
        for (const PaletteName &genre : genres)
            filter.names.remove(genre.id());
    });
}

void AppModel::invertGenres()
{
    QList<NameKey> keys;
    for (const PaletteName &genre : listedGenres())
        keys.append(genre.id());
    modifyFilter([&keys](FilterState &filter) { filter.invertNames(keys); });
}

int AppModel::songsWithoutVibeCount() const
{
    const auto isVibe = [this](const NameKey &key) {
        const auto section = m_sectionOf.constFind(key);
        return section != m_sectionOf.constEnd() && *section == PaletteSections::vibe;
    };
    int count = 0;
    for (const IndexedTrack &song : m_tracks.entries()) {
        bool hasVibe = false;
        for (const IndexedTrack::TaggedName &tagged : song.taggedNames()) {
            if (isVibe(tagged.key) && isOn(song.nameState(tagged.key))) {
                hasVibe = true;
                break;
            }
        }
        if (!hasVibe && !song.genreKey().isEmpty() && isVibe(song.genreKey()))
            hasVibe = isOn(song.nameState(song.genreKey()));
        count += !hasVibe;
    }
    return count;
}

// ---- For QML.

void AppModel::cycleFilterStars(int stars)
{
    if (const std::optional<Stars> value = starsFromRaw(stars))
        cycleFilter(*value);
}

void AppModel::cycleFilterFavorite()
{
    modifyFilter([](FilterState &filter) { filter.cycleFavorite(); });
}

void AppModel::cycleFilterDisliked()
{
    modifyFilter([](FilterState &filter) { filter.cycleDisliked(); });
}

void AppModel::cycleFilterNone(const QString &section)
{
    modifyFilter([&section](FilterState &filter) { filter.cycleNone(section); });
}

namespace {
std::optional<YearRange> rangeOf(int lower, int upper)
{
    return lower <= upper ? std::optional<YearRange>(YearRange{lower, upper}) : std::nullopt;
}
} // namespace

void AppModel::setReleasedRange(int lower, int upper)
{
    modifyFilter([&](FilterState &filter) { filter.released = rangeOf(lower, upper); });
}

void AppModel::setAddedRange(int lower, int upper)
{
    modifyFilter([&](FilterState &filter) { filter.added = rangeOf(lower, upper); });
}

void AppModel::setIncludeNoYear(bool on)
{
    modifyFilter([on](FilterState &filter) { filter.includeNoYear = on; });
}

// The optional switches store only their "on" value.
void AppModel::setOnlyNoYear(bool on)
{
    modifyFilter([on](FilterState &filter) { filter.onlyNoYear = on ? std::optional<bool>(true) : std::nullopt; });
}

void AppModel::setUseOriginalYear(bool on)
{
    modifyFilter([on](FilterState &filter) { filter.useOriginalYear = on ? std::optional<bool>(true) : std::nullopt; });
}

void AppModel::setRatingSource(const QString &source)
{
    const std::optional<RatingSource> value = ratingSourceFromRaw(source);
    if (!value)
        return;
    // Mine is kept as the field's absence, so a filter that never chose equals one that
    // went back to Mine.
    modifyFilter([&value](FilterState &filter) {
        if (*value == RatingSource::mine)
            filter.ratingSource.reset();
        else
            filter.ratingSource = value;
    });
}

// "Clear all filters": the empty selection, every optional setting absent.
void AppModel::clearFilter() { setFilter(FilterState()); }
