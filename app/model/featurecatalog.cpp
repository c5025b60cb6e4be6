/*
 * Keeps one fixed table of the app's features and answers from it: the whole list, one entry by
 * id, or one group's entries. Group and key-need texts are turned into enum values and back
 * through two small arrays indexed by enum value. The last two functions leave the table alone and
 * compare filter selections, so a caller holding the selection before and after a change learns
 * which feature ids the change counts as. Nothing here keeps state between calls or alters its
 * arguments. The table is filled while globals are initialised, so another global's initialiser
 * must not rely on it.
 */
#include "featurecatalog.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the enum's value, so the titles must stand in the order of the enumerators: discover
// is 2 and finds "Discover". A title too many does not compile, but one too few does, and leaves a
// null pointer in the last place.
constexpr std::array<const char16_t *, featureGroupCount> groupTitles = {
    u"Play & Queue", u"Rate & Tag", u"Discover", u"Your Library", u"Window & Tools"};
// Same rule as for the group titles: lastFM is 0 and claude is 1. The size is written out here, so
// a new enumerator needs both a larger size and its text.
constexpr std::array<const char16_t *, 2> needNames = {u"Last.fm key", u"Claude key"};

// The way back from text to enum value, shared by both enums; N comes from the array passed in.
// Casting the position to Enum is right only while the enumerators count up from 0 without gaps.
template<typename Enum, std::size_t N>
std::optional<Enum> fromNames(const std::array<const char16_t *, N> &names, QStringView raw)
{
    for (std::size_t i = 0; i < N; ++i) {
        // Compares the whole text, case included: "Discover" at position 2 gives
        // FeatureGroup::discover, while "discover" or "Discover " matches nothing. With equal
        // names the first would win, so names must stay distinct.
        if (raw == QStringView(names[i]))
            return Enum(i);
    }
    // Unknown text, the empty string included, ends here, and the caller decides what to fall back
    // on.
    return std::nullopt;
}

// clang-format off
const QList<Feature> catalogue = {
    {FeatureID::whatToPlay, FeatureGroup::playQueue, u"What to Play"_s,
     u"Pick genres, vibes, origins and stars; Tavorin plays only what matches."_s,
     u"line.3.horizontal.decrease.circle"_s, u"filters"_s, u"Pills"_s, std::nullopt},
    {FeatureID::redPills, FeatureGroup::playQueue, u"Red Pills (Exclude)"_s,
     u"Click a pill twice to keep those songs out, whatever else matches."_s,
     u"minus.circle"_s, u"filters"_s, u"How pills combine"_s, std::nullopt},
    {FeatureID::yearFilter, FeatureGroup::playQueue, u"Years"_s,
     u"Narrow by release or added year, or by the original year of remasters."_s,
     u"calendar"_s, u"filters"_s, u"Years"_s, std::nullopt},
    {FeatureID::whoseData, FeatureGroup::playQueue, u"Mine · Crowd · Both"_s,
     u"Crowd plays songs you haven't rated, chosen by crowd stars and vibes."_s,
     u"person.2"_s, u"filters"_s, u"Whose data: Mine · Crowd · Both"_s, std::nullopt},
    {FeatureID::playNow, FeatureGroup::playQueue, u"Play Now"_s,
     u"Apply your Up Next changes at once instead of after this song."_s,
     u"play.circle"_s, u"queue"_s, u"How the queue works"_s, std::nullopt},
    {FeatureID::playNext, FeatureGroup::playQueue, u"Play Next"_s,
     u"Move a song or a whole album to the front of Up Next."_s,
     u"text.line.first.and.arrowtriangle.forward"_s, u"queue"_s, u"Edit Up Next"_s, std::nullopt},
    {FeatureID::removeUpNext, FeatureGroup::playQueue, u"Remove from Up Next"_s,
     u"Drop a song you don't want now; another match takes its place."_s,
     u"minus.square"_s, u"queue"_s, u"Edit Up Next"_s, std::nullopt},
    {FeatureID::reshuffle, FeatureGroup::playQueue, u"Reshuffle"_s,
     u"Deal a fresh Up Next from the same filters."_s,
     u"shuffle"_s, u"queue"_s, u"Edit Up Next"_s, std::nullopt},
    {FeatureID::search, FeatureGroup::playQueue, u"Search"_s,
     u"Find any song in your library and play it next (Ctrl+F)."_s,
     u"magnifyingglass"_s, u"queue"_s, u"Find a song"_s, std::nullopt},
    {FeatureID::reviewLists, FeatureGroup::playQueue, u"Review Lists"_s,
     u"Play a set of songs to review, such as crowd picks, then go back to your filters."_s,
     u"checklist"_s, u"queue"_s, u"Review lists"_s, std::nullopt},
    {FeatureID::starRating, FeatureGroup::rateTag, u"Star Ratings"_s,
     u"Rate the playing song; stars are saved in Music (Ctrl+1–Ctrl+5)."_s,
     u"star"_s, u"tagging"_s, u"Stars"_s, std::nullopt},
    {FeatureID::songTags, FeatureGroup::rateTag, u"Tag Songs"_s,
     u"Give a song genres, vibes and origins as it plays; saved in its Comments."_s,
     u"tag"_s, u"tagging"_s, u"Tags"_s, std::nullopt},
    {FeatureID::favouriteDislike, FeatureGroup::rateTag, u"Favourite and Dislike"_s,
     u"Set Music's own flags; they also shape Apple's recommendations."_s,
     u"heart"_s, u"tagging"_s, u"Under the artwork"_s, std::nullopt},
    {FeatureID::undo, FeatureGroup::rateTag, u"Undo"_s,
     u"Take back the last rating, tag or Info change (Ctrl+Z)."_s,
     u"arrow.uturn.backward"_s, u"safety"_s, u"What Tavorin changes"_s, std::nullopt},
    {FeatureID::songInfo, FeatureGroup::rateTag, u"Get Song Info"_s,
     u"Fix a song's title, artist, genre or year without opening Music."_s,
     u"info.circle"_s, u"info"_s, u"Get Song Info"_s, std::nullopt},
    {FeatureID::albumInfo, FeatureGroup::rateTag, u"Get Album Info"_s,
     u"Edit a whole album at once: genre, year, album artist."_s,
     u"square.stack"_s, u"info"_s, u"Get Album Info"_s, std::nullopt},
    {FeatureID::share, FeatureGroup::rateTag, u"Share"_s,
     u"Send the playing song by Messages, Mail or AirDrop."_s,
     u"square.and.arrow.up"_s, u"tagging"_s, u"Under the artwork"_s, std::nullopt},
    {FeatureID::guruDiscover, FeatureGroup::discover, u"Guru Discover"_s,
     u"Find songs like this one, in Apple Music and in your own library (Ctrl+G)."_s,
     u"sparkles"_s, u"guru"_s, std::nullopt, std::nullopt},
    {FeatureID::discoverFromThis, FeatureGroup::discover, u"Discover from This"_s,
     u"Make a suggestion the new seed and search again straight away."_s,
     u"sparkle.magnifyingglass"_s, u"guru"_s, u"Open it"_s, std::nullopt},
    {FeatureID::steerGuru, FeatureGroup::discover, u"Steer Guru"_s,
     u"Pin songs you like, ask for more like one, or drop an artist."_s,
     u"pin"_s, u"guru"_s, u"Steer it"_s, std::nullopt},
    {FeatureID::guruPlaylist, FeatureGroup::discover, u"Save Guru as Playlist"_s,
     u"Keep a Guru list as a playlist in your Apple Music library."_s,
     u"text.badge.plus"_s, u"guru"_s, u"Play or keep it"_s, std::nullopt},
    {FeatureID::addToLibrary, FeatureGroup::discover, u"Add to Library"_s,
     u"Add a Guru suggestion or a streamed song you like to your library."_s,
     u"plus.circle"_s, u"guru"_s, u"Play or keep it"_s, std::nullopt},
    {FeatureID::crowdOne, FeatureGroup::discover, u"Crowd Rating for a Song"_s,
     u"Fetch what Last.fm listeners think of this song or album."_s,
     u"person.3"_s, u"crowd"_s, u"Fetch"_s, FeatureNeed::lastFM},
    {FeatureID::crowdBatch, FeatureGroup::discover, u"Fetch Crowd Data in Bulk"_s,
     u"Fetch crowd stars and tags for many unrated songs at once (Ctrl+Shift+F)."_s,
     u"person.3.sequence"_s, u"crowd"_s, u"Fetch"_s, FeatureNeed::lastFM},
    {FeatureID::reviewCrowd, FeatureGroup::discover, u"Accept Crowd Ratings"_s,
     u"Turn crowd stars into your own ratings, a batch at a time."_s,
     u"star.leadinghalf.filled"_s, u"crowd"_s, u"Turn crowd stars into your stars"_s, std::nullopt},
    {FeatureID::adoptGenre, FeatureGroup::discover, u"Adopt Apple's Genre"_s,
     u"Replace a vague genre with Apple's own, one click per song."_s,
     u"music.note.list"_s, u"crowd"_s, u"The results"_s, std::nullopt},
    {FeatureID::vibesBatch, FeatureGroup::discover, u"Look Up Vibes"_s,
     u"Have Claude suggest vibes for a batch of songs (Ctrl+Shift+V)."_s,
     u"wand.and.sparkles"_s, u"vibes"_s, u"Look up a batch"_s, FeatureNeed::claude},
    {FeatureID::vibesAsPlay, FeatureGroup::discover, u"Vibes as Songs Play"_s,
     u"Claude suggests vibes for each song shortly before it plays."_s,
     u"wand.and.rays"_s, u"vibes"_s, u"While you listen"_s, FeatureNeed::claude},
    {FeatureID::acceptVibes, FeatureGroup::discover, u"Accept Vibe Suggestions"_s,
     u"Turn Claude's suggestions into tags, one song or many at once."_s,
     u"checkmark.seal"_s, u"vibes"_s, u"Review suggestions"_s, std::nullopt},
    {FeatureID::originalYears, FeatureGroup::discover, u"Find Original Years"_s,
     u"Look up when songs on remasters and compilations first came out."_s,
     u"clock.arrow.circlepath"_s, u"years"_s, u"Find them"_s, std::nullopt},
    {FeatureID::editNames, FeatureGroup::library, u"Edit Genres, Vibes, Origins"_s,
     u"Show, hide, add, move and sort the names you filter and tag with."_s,
     u"square.grid.3x2"_s, u"names"_s, u"Edit"_s, std::nullopt},
    {FeatureID::backUp, FeatureGroup::library, u"Back Up Library"_s,
     u"Save every rating, flag and Comment to a file you can restore."_s,
     u"externaldrive"_s, u"safety"_s, u"Backups"_s, std::nullopt},
    {FeatureID::rescan, FeatureGroup::library, u"Rescan Library"_s,
     u"Read the library again after big changes in Music (Ctrl+R)."_s,
     u"arrow.clockwise"_s, u"safety"_s, u"In step with Music"_s, std::nullopt},
    {FeatureID::unavailable, FeatureGroup::library, u"Unavailable Songs"_s,
     u"See songs Music can't play any more, and tidy them up."_s,
     u"exclamationmark.icloud"_s, u"safety"_s, u"Unavailable songs"_s, std::nullopt},
    {FeatureID::deleteOneStar, FeatureGroup::library, u"Delete 1★ Songs"_s,
     u"Rate a song 1★ to mark it, then delete them all at once after a check."_s,
     u"trash"_s, u"safety"_s, u"Delete 1★ songs"_s, std::nullopt},
    {FeatureID::miniPlayer, FeatureGroup::windowTools, u"Mini Player"_s,
     u"A small window with the song, stars and transport."_s,
     u"pip"_s, u"mini"_s, u"Mini Player"_s, std::nullopt},
    {FeatureID::foldColumn, FeatureGroup::windowTools, u"Fold the Left Column"_s,
     u"Give What to Play the whole window."_s,
     u"sidebar.left"_s, u"mini"_s, u"Fold the left column"_s, std::nullopt},
    {FeatureID::fixSound, FeatureGroup::windowTools, u"Fix Sound"_s,
     u"No sound? Tavorin checks Music and the computer's sound output and fixes what it finds."_s,
     u"speaker.badge.exclamationmark"_s, u"settings"_s, std::nullopt, std::nullopt},
    {FeatureID::macVolume, FeatureGroup::windowTools, u"Sound Volume"_s,
     u"Set the computer's volume from Tavorin's toolbar."_s,
     u"speaker.wave.2"_s, u"start"_s, u"The main window"_s, std::nullopt},
};
// clang-format on

} // namespace

// The index is not range-checked, so the value must be a real enumerator and not a number cast
// from elsewhere. The text is read up to its terminating null and copied into a new QString.
QString toRaw(FeatureGroup group) { return QString::fromUtf16(groupTitles[std::size_t(group)]); }

// Undoes toRaw: rateTag gives "Rate & Tag", and that text gives rateTag again. Changing a title
// therefore also changes what is accepted here, and text made with the former title stops
// matching.
std::optional<FeatureGroup> featureGroupFromRaw(QStringView raw) { return fromNames<FeatureGroup>(groupTitles, raw); }

// Takes a need that is present; a feature that needs no key holds nullopt, which the caller must
// test before coming here.
QString toRaw(FeatureNeed need) { return QString::fromUtf16(needNames[std::size_t(need)]); }

std::optional<FeatureNeed> featureNeedFromRaw(QStringView raw) { return fromNames<FeatureNeed>(needNames, raw); }

// Hands out the table itself and not a copy, so the reference stays good for as long as the
// program runs.
const QList<Feature> &FeatureCatalog::all() { return catalogue; }

// Walks the table from the start, which is cheap at this size, and returns a copy of the entry.
// Each id stands in the table once, so the first match is the only one.
std::optional<Feature> FeatureCatalog::feature(FeatureID id)
{
    for (const Feature &entry : catalogue) {
        if (entry.id == id)
            return entry;
    }
    // Reached only by an id that has no row, such as a new enumerator whose entry has not been
    // added to the table.
    return std::nullopt;
}

// Filters by each entry's own group field and not by position, so a row placed among another
// group's rows is still found. The groups hold 10, 7, 13, 5 and 4 entries, which add up to the 39.
QList<Feature> FeatureCatalog::features(FeatureGroup group)
{
    QList<Feature> inGroup;
    for (const Feature &entry : catalogue) {
        if (entry.group == group)
            inGroup.append(entry);
    }
    return inGroup;
}

// Counts pills set to exclude; those set to include or left alone add nothing. Two excluded names,
// one excluded star rating and an excluded dislike give 2 + 1 + 1 = 4.
qint64 FeatureCatalog::redPillCount(const FilterState &filter)
{
    qint64 count = 0;
    // The comparison is a bool, which adds 1 when true and 0 when false.
    for (const TriState value : filter.names)
        count += value == TriState::exclude;
    for (const TriState value : filter.ratings)
        count += value == TriState::exclude;
    // The no-name rules are optional and may be absent; they must be tested before they are
    // dereferenced, and absent rules count as zero.
    if (filter.none) {
        for (const TriState value : *filter.none)
            count += value == TriState::exclude;
    }
    count += filter.favorite == TriState::exclude;
    count += filter.disliked == TriState::exclude;
    return count;
}

// Compares the two selections field by field; equal selections give an empty list. The order of
// the arguments matters for redPills, which looks for a rise from the first to the second.
QList<FeatureID> FeatureCatalog::featuresUsed(const FilterState &from, const FilterState &to)
{
    QList<FeatureID> used;
    // These are the same five fields that redPillCount reads, so redPills can't be reported
    // without whatToPlay. A field added to one place belongs in the other too.
    if (from.names != to.names || from.ratings != to.ratings || from.favorite != to.favorite
        || from.disliked != to.disliked || from.none != to.none)
        used.append(FeatureID::whatToPlay);
    // Only a higher total counts. Going from one excluded name to two reports redPills; clearing
    // one, or moving the exclusion to another name, leaves the total lower or equal and reports
    // whatToPlay alone.
    if (redPillCount(to) > redPillCount(from))
        used.append(FeatureID::redPills);
    // Several year settings changed at once still add a single entry, as they share one condition.
    if (from.released != to.released || from.added != to.added || from.onlyNoYear != to.onlyNoYear
        || from.useOriginalYear != to.useOriginalYear || from.includeNoYear != to.includeNoYear)
        used.append(FeatureID::yearFilter);
    // Compares the effective source and not the stored one, so going from no source to an explicit
    // mine is no change.
    if (from.effectiveRatingSource() != to.effectiveRatingSource())
        used.append(FeatureID::whoseData);
    return used;
}
