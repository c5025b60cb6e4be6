/*
 * Holds the state of a discovery: the seeds, the pool found for them, the list on show and the
 * reserve waiting behind it. Options and context decide through leftOut() which candidates fit,
 * and the score range taken over the fitting pool scales the strength shown for a pick. The pool
 * remembers its own seeds, so the user can choose new ones while the old results stay. Preferences
 * are read in the constructor and written through UserDefaults as they change.
 */
#include "gurudiscover.h"

#include "discoverkeys.h"
#include "discoverranking.h"
#include "guruhost.h"
#include "gurulibraryadds.h"
#include "optoutsetting.h"
#include "plural.h"
#include "serviceendpoints.h"
#include "userdefaults.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(discoverLog, "com.velstrad.Tavorin.Discover")

using namespace Qt::StringLiterals;

namespace {

// These names are the keys of preferences already saved; under a changed name the stored value
// would no longer be found.
const QString optionsKey = u"discoverOptions"_s;
const QString fillWindowKey = u"guruFillWindow"_s;
const QString growDismissedKey = u"growLibraryDismissed"_s;

// The nearest of the offered lengths; on a tie the shorter one.
int snappedLength(int length)
{
    // Compared in 64 bits because a stored length near the limits of int would overflow the
    // subtraction. A length of 37 gives 25 (12 away, against 13 for 50), and 38 gives 50.
    static const int offered[] = {10, 25, 50, 75, 100};
    int best = offered[0];
    for (int value : offered)
        if (std::abs(qint64(value) - length) < std::abs(qint64(best) - length))
            best = value;
    return best;
}

// (key, count) pairs, highest count first.
template<class Key>
QList<std::pair<Key, int>> byCount(const QHash<Key, int> &counts)
{
    QList<std::pair<Key, int>> pairs;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        pairs.append({it.key(), it.value()});
    // Equal counts stay in the hash's iteration order, which QHash does not define, so nothing may
    // depend on the order among them.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return pairs;
}

} // namespace

QString GuruDiscover::PlaylistError::description() const
{
    switch (m_kind) {
    case Kind::notArrived:
        return u"The playlist \""_s + m_name
               + u"\" hasn't reached Music yet (iCloud is still syncing). It usually appears within a minute: try again then."_s;
    case Kind::nothingToSave:
        return u"None of these songs are in Apple Music's catalogue, so there's nothing to save as an Apple Music playlist."_s;
    case Kind::nameTaken:
        return u"Music already has a playlist named \""_s + m_name + u"\": choose another name."_s;
    }
    // Reached only by a value outside the enumerators; without a default case the compiler can
    // still warn of a kind that has no text.
    return {};
}

// Restores the saved preferences straight into the members, so no change signals go out and
// nothing is written back. Options that cannot be parsed leave the defaults in place, and a stored
// length that is not on offer is moved to the nearest one that is.
GuruDiscover::GuruDiscover(Clock *clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_libraryAdds(new GuruLibraryAdds(*this))
{
    QSettings settings;
    const QVariant fill = settings.value(fillWindowKey);
    m_fillWindow = !isTurnedOff(fill);
    if (const auto stored = DiscoverOptions::fromJson(settings.value(optionsKey).toByteArray())) {
        m_options = *stored;
        m_options.length = snappedLength(stored->length);
    }
}

GuruDiscover::~GuruDiscover() = default;

void GuruDiscover::setOptions(const DiscoverOptions &options)
{
    // The length in force is taken before the change, because the options' length may be hidden
    // behind a window count: with a count of 30 in use, going from 25 to 50 changes nothing and
    // must not be announced.
    const int before = effectiveLength();
    assign(m_options, options, &GuruDiscover::optionsChanged);
    UserDefaults::set(QSettings(), optionsKey, m_options.toJson());
    if (effectiveLength() != before)
        emit effectiveLengthChanged();
}

void GuruDiscover::setFillWindow(bool on)
{
    const int before = effectiveLength();
    assign(m_fillWindow, on, &GuruDiscover::fillWindowChanged);
    UserDefaults::set(QSettings(), fillWindowKey, on);
    // The count is dropped only after the switch is off. By then it no longer affects
    // effectiveLength(), so setFillCount() announces no length change and the check below does it
    // once. Switching on again uses the options' length until a new count arrives.
    if (!on)
        setFillCount(std::nullopt);
    if (effectiveLength() != before)
        emit effectiveLengthChanged();
}

void GuruDiscover::setFillCount(const std::optional<int> &count)
{
    const int before = effectiveLength();
    assign(m_fillCount, count, &GuruDiscover::fillCountChanged);
    if (effectiveLength() != before)
        emit effectiveLengthChanged();
}

void GuruDiscover::setCatalogID(const QString &persistentID, const QString &catalogID)
{
    // value() returns an empty string for a missing key too, so contains() is needed to tell an
    // entry holding an empty ID from no entry. Unlike mergeCatalogIDs(), this replaces an ID
    // already held.
    if (m_catalogByPID.value(persistentID) == catalogID && m_catalogByPID.contains(persistentID))
        return;
    m_catalogByPID.insert(persistentID, catalogID);
    emit catalogByPIDChanged();
}

void GuruDiscover::excludeID(const QString &id)
{
    if (m_context.excludedIDs.contains(id))
        return;
    // A changed copy goes through setContext(), as other changes of the context do, instead of
    // altering the member unseen.
    DiscoverContext context = m_context;
    context.excludedIDs.insert(id);
    setContext(context);
}

// Replaces the seeds and clears what was said about the previous ones, but leaves the pool and its
// seeds alone; poolIsForOtherSeeds() tells the two apart until the next search.
void GuruDiscover::setSeeds(const QList<Track> &songs)
{
    setSeedArtworkURL(std::nullopt);
    setNothingFurther(false);
    setFoundNothing(false);
    QList<Seed> seeds;
    for (const Track &song : songs) {
        Seed seed{song.title, song.artist, song.album, song.duration, song.year, std::nullopt, song.id};
        // The host's record wins over the IDs collected in m_catalogByPID. With neither, the seed
        // goes without a catalogue ID.
        const std::optional<GuruHost::SongIdentity> record = m_host ? m_host->songIdentity(song.id) : std::nullopt;
        if (record && record->catalogID)
            seed.catalogID = record->catalogID;
        else if (m_catalogByPID.contains(song.id))
            seed.catalogID = m_catalogByPID.value(song.id);
        seeds.append(seed);
    }
    assign(m_seeds, seeds, &GuruDiscover::seedsChanged);
}

// Makes a pick the new seed. One that is still among the host's tracks goes through setSeeds() and
// keeps its track ID; otherwise the seed is built from the catalogue's data and has none.
void GuruDiscover::discoverFrom(const DiscoverCandidate &candidate)
{
    if (candidate.libraryID && m_host) {
        const auto song = m_host->tracks().constFind(*candidate.libraryID);
        if (song != m_host->tracks().cend()) {
            setSeeds({*song});
            return;
        }
    }
    setNothingFurther(false);
    setFoundNothing(false);
    const CatalogCandidate &song = candidate.song;
    // A library-only pick carries no catalogue ID to search around.
    const std::optional<QString> catalogID = isCatalogID(song.id) ? std::optional(song.id) : std::nullopt;
    assign(m_seeds, QList<Seed>{{song.title, song.artist, song.album, song.duration.value_or(0.0), song.releaseYear, catalogID, std::nullopt}},
           &GuruDiscover::seedsChanged);
    // Set even when the address is refused: the empty result then clears the artwork of the
    // earlier seed.
    setSeedArtworkURL(safeRemoteURL(song.artworkURL));
}

void GuruDiscover::reset()
{
    // Nothing is cleared while work is under way. Otherwise the results and messages go, while the
    // chosen seeds, the options and the known catalogue IDs stay.
    if (m_isWorking)
        return;
    setList({});
    setReserve({});
    setPool({});
    setPoolSeeds({});
    setPinned({});
    setLibraryArtists({});
    setContext({});
    setRing(0);
    setNothingFurther(false);
    setFoundNothing(false);
    setTrouble(std::nullopt);
    setStatus(std::nullopt);
}

void GuruDiscover::mergeCatalogIDs(const QMap<QString, QString> &catalogIDs)
{
    bool changed = false;
    for (auto entry = catalogIDs.cbegin(); entry != catalogIDs.cend(); ++entry) {
        // An ID already held is kept, and the signal goes out once for the whole batch, only if
        // something was added.
        if (m_catalogByPID.contains(entry.key()))
            continue;
        m_catalogByPID.insert(entry.key(), entry.value());
        changed = true;
    }
    if (changed)
        emit catalogByPIDChanged();
}

int GuruDiscover::effectiveLength() const
{
    // The window's count applies only while filling is on and a count has been set; until then the
    // options' length does.
    return m_fillWindow && m_fillCount ? *m_fillCount : m_options.length;
}

std::optional<QString> GuruDiscover::leftOut(const DiscoverCandidate &candidate) const
{
    // Judged afresh from the current options and context, so a pool candidate can fit again after
    // a change. No value means that it fits; the text also serves as the key under which the
    // summaries count.
    return Discover::leftOutReason(candidate, m_options, m_context);
}

// Fits the list to the number of rows, held between 10 and 100. Surplus picks go to the reserve,
// and missing ones come from it; no new search is made. With an empty list only the count is kept
// for later.
void GuruDiscover::fitToWindow(int count)
{
    if (!m_fillWindow)
        return;
    const int n = std::clamp(count, 10, 100);
    if (m_fillCount == n)
        return;
    setFillCount(n);
    if (m_list.isEmpty())
        return;

    QList<DiscoverCandidate> list = m_list;
    QList<DiscoverCandidate> reserve = m_reserve;
    // Works from the end and prepends, so the picks taken off keep their order and are the first
    // to return. With twelve picks, a count of 10 and the twelfth pinned, the eleventh and then
    // the tenth move, and the reserve starts tenth, eleventh. Pinned picks may leave the list
    // longer than the count.
    for (qsizetype i = list.size() - 1; list.size() > n && i >= 0; --i) {
        if (m_pinned.contains(list[i].id()))
            continue;
        reserve.prepend(list.takeAt(i));
    }
    setList(list);
    setReserve(reserve);
    // A pass adds one pick or ends the loop. fillGap() comes first as it keeps an artist from
    // following itself; when it finds none, the first reserve pick that fits is taken whatever its
    // artist.
    while (m_list.size() < n) {
        const qsizetype before = m_list.size();
        fillGap(m_list.size());
        if (m_list.size() > before)
            continue;
        QSet<QString> listed;
        for (const DiscoverCandidate &c : m_list)
            listed.insert(c.id());
        const auto next = std::find_if(m_reserve.cbegin(), m_reserve.cend(), [&](const DiscoverCandidate &c) {
            return !listed.contains(c.id()) && !leftOut(c);
        });
        if (next == m_reserve.cend())
            break;
        QList<DiscoverCandidate> grown = m_list;
        grown.append(*next);
        QList<DiscoverCandidate> rest = m_reserve;
        rest.removeAt(next - m_reserve.cbegin());
        setList(grown);
        setReserve(rest);
    }
    updateScoreRange();
    setStatus(resultsSummary());
}

// Puts the first suitable reserve pick at the given index, where the removed pick is already gone
// and its follower has moved up. An artist on either side is refused, as are listed and left-out
// picks; if none suits, the list stays short.
void GuruDiscover::fillGap(qsizetype at)
{
    std::optional<QString> before, after;
    if (at >= 1 && at - 1 < m_list.size())
        before = Discover::artistKey(m_list[at - 1].song.artist);
    if (at < m_list.size())
        after = Discover::artistKey(m_list[at].song.artist);
    QSet<QString> listed;
    for (const DiscoverCandidate &c : m_list)
        listed.insert(c.id());
    for (qsizetype i = 0; i < m_reserve.size(); ++i) {
        const DiscoverCandidate &c = m_reserve[i];
        const QString key = Discover::artistKey(c.song.artist);
        // At an end of the list the neighbour is empty, and an empty optional equals no key, so
        // that side bars nobody.
        if (key == before || key == after || listed.contains(c.id()) || leftOut(c))
            continue;
        QList<DiscoverCandidate> list = m_list;
        // The pick must be copied in before setReserve(), since c refers into m_reserve. The index
        // is capped because inserting past the end is not allowed.
        list.insert(std::min(at, list.size()), c);
        QList<DiscoverCandidate> reserve = m_reserve;
        reserve.removeAt(i);
        setReserve(reserve);
        setList(list);
        return;
    }
}

QString GuruDiscover::describe(const QList<Seed> &seeds)
{
    QStringList parts;
    for (const Seed &seed : seeds)
        parts.append(seed.title + u" – "_s + seed.artist);
    return parts.join(u" + "_s);
}

// Made of title and artist alone, so two recordings that differ only in album share a key.
QString GuruDiscover::seedKey(const Seed &seed)
{
    return seed.title + u" – "_s + seed.artist;
}

QString GuruDiscover::leadSeedTitle() const
{
    // The pool's seeds come first, so the title goes with the results on show even after other
    // seeds are chosen.
    if (!m_poolSeeds.isEmpty())
        return m_poolSeeds.first().title;
    if (!m_seeds.isEmpty())
        return m_seeds.first().title;
    return {};
}

bool GuruDiscover::poolIsForOtherSeeds() const
{
    // Lists compare in order, so the same seeds in another order count as others. An empty pool
    // belongs to no seeds and gives false.
    return !m_pool.isEmpty() && m_poolSeeds != m_seeds;
}

// A candidate counts under one reason only, so the numbers never overlap: 40 candidates with 6 and
// 2 left out read "40 found", then the 6, then the 2, each with its reason.
QString GuruDiscover::resultsSummary() const
{
    QHash<QString, int> counts;
    for (const DiscoverCandidate &c : m_pool)
        if (const auto reason = leftOut(c))
            ++counts[*reason];
    QStringList parts;
    for (const auto &[reason, count] : byCount(counts))
        parts.append(QString::number(count) + u' ' + reason);
    QString summary = QString::number(m_pool.size()) + u" found"_s;
    if (!parts.isEmpty())
        summary += u" · left out: "_s + parts.join(u" · "_s);
    return summary;
}

void GuruDiscover::updateScoreRange()
{
    std::optional<ScoreRange> range;
    for (const DiscoverCandidate &c : m_pool) {
        if (leftOut(c))
            continue;
        const double s = Discover::score(c, m_options, m_context);
        if (!range)
            range = ScoreRange{s, s};
        range->lower = std::min(range->lower, s);
        range->upper = std::max(range->upper, s);
    }
    // When nothing in the pool fits, the earlier range stays. Run this after the pool, options or
    // context change, or strength() measures against old scores.
    if (range)
        assign(m_scoreRange, *range, &GuruDiscover::scoreRangeChanged);
}

GuruDiscover::Breakdown GuruDiscover::breakdown() const
{
    Breakdown b;
    b.found = int(m_pool.size());
    QHash<QString, int> leftOutCounts;
    QHash<DiscoverSource, int> sources;
    QSet<QString> dislikedSeen;
    for (const DiscoverCandidate &c : m_pool) {
        if (const auto reason = leftOut(c))
            ++leftOutCounts[*reason];
        // Left-out candidates count here too, and one with several sources counts under each, so
        // these numbers can add up to more than the pool.
        for (DiscoverSource s : c.sources)
            ++sources[s];
        const QString key = Discover::artistKey(c.song.artist);
        if (m_context.dislikedArtists.contains(key) && !dislikedSeen.contains(key)) {
            dislikedSeen.insert(key);
            b.dislikedArtists.append(c.song.artist);
        }
    }
    std::sort(b.dislikedArtists.begin(), b.dislikedArtists.end());
    b.leftOut = byCount(leftOutCounts);
    b.bySource = byCount(sources);
    b.fit = b.found;
    // The subtraction is exact because leftOut() gives at most one reason for a candidate.
    for (const auto &entry : b.leftOut)
        b.fit -= entry.second;
    QHash<DiscoverSource, int> shownSources;
    for (const DiscoverCandidate &c : m_list) {
        for (DiscoverSource s : c.sources)
            if (s != DiscoverSource::library)
                ++shownSources[s];
        if (c.inLibrary())
            ++b.shownOwned;
    }
    b.shownBySource = byCount(shownSources);
    b.shown = int(m_list.size());
    b.shownNew = b.shown - b.shownOwned;
    b.waiting = int(m_reserve.size());
    return b;
}

// Maps the score range onto 0.40 to 0.99. In a range from 2 to 6 a score of 5 lies at 0.75 and
// gives 0.8425, shown as 84%. Scores outside the range, as left-out candidates can have, are held
// at its ends.
double GuruDiscover::strength(const DiscoverCandidate &candidate) const
{
    const double s = Discover::score(candidate, m_options, m_context);
    const double lo = m_scoreRange.lower, hi = m_scoreRange.upper;
    // With one fitting score, or nearly equal ones, the division would be by almost zero; all then
    // count as top picks. Written as a negation so that a NaN ends here too.
    if (!(hi - lo > 0.0001))
        return 0.99;
    const double t = (s - lo) / (hi - lo);
    if (t >= 0)
        return 0.40 + 0.59 * std::min(t, 1.0);
    return 0.40;
}

QString GuruDiscover::explanation(const DiscoverCandidate &candidate) const
{
    QStringList lines;
    lines.append(QString::number(int(std::floor(strength(candidate) * 100 + 1e-9)))
                 + u"%: how strong a pick this is among the "_s + Plural::count(m_pool.size(), u"song"_s)
                 + u" found for this seed."_s);
    lines.append(candidate.reasons);
    if (candidate.sources.size() > 1)
        lines.append(u"Suggested by "_s + QString::number(candidate.sources.size()) + u" sources (counts extra)."_s);
    // The tiny addition keeps rounding error from costing a percent: 0.29 * 100 comes out just
    // below 29 and would be cut to 28.
    if (candidate.popularity)
        lines.append(u"Popularity "_s + QString::number(int(std::floor(*candidate.popularity * 100 + 1e-9)))
                     + u"% within its source."_s);
    return lines.join(u'\n');
}

bool GuruDiscover::isCatalogID(const QString &id)
{
    // Compared with the plain digits because QChar::isDigit() also accepts those of other scripts.
    return !id.isEmpty() && id.size() <= 32
           && std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

std::optional<QUrl> GuruDiscover::safeRemoteURL(const std::optional<QString> &text)
{
    constexpr qsizetype longest = 2048;
    if (!text || text->size() > longest)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (url.scheme() == u"https"_s)
        return url;
    // The web stand-in serves its covers and clips over http on the loopback interface.
    const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment();
    const QUrl base = endpoints.catalog();
    if (endpoints.isStandIn() && url.scheme() == u"http"_s && ServiceEndpoints::isLoopback(url)
        && url.host() == base.host() && url.port() == base.port())
        return url;
    return std::nullopt;
}

// Goes back to the seeds the pool was found for, dropping a newer choice. Their artwork address is
// not stored with them, so it is cleared.
void GuruDiscover::keepPoolSeeds()
{
    if (m_poolSeeds.isEmpty())
        return;
    assign(m_seeds, m_poolSeeds, &GuruDiscover::seedsChanged);
    setSeedArtworkURL(std::nullopt);
}

std::optional<Track> GuruDiscover::growSeed(const std::optional<Track> &selected, const std::optional<Track> &playing,
                                            const TracksByID &tracks)
{
    if (selected)
        return selected;
    if (playing)
        return playing;
    const Track *best = nullptr;
    // A computed rating counts as none, so a song the user rated 60 beats one computed at 80.
    // Among equals the title sorting last wins, which keeps the choice independent of the tracks'
    // order unless titles match too.
    const auto own = [](const Track &t) { return t.ratingIsComputed ? 0 : t.rating; };
    for (const Track &track : tracks)
        if (!best || own(track) > own(*best) || (own(track) == own(*best) && track.title > best->title))
            best = &track;
    return best ? std::optional(*best) : std::nullopt;
}

std::optional<int> GuruDiscover::smallLibraryCount(bool loading, bool loadFailed, qsizetype songs)
{
    // While loading or after a failure the number says nothing about the library. 999 songs are
    // reported, 1000 are not.
    if (loading || loadFailed || songs >= 1000)
        return std::nullopt;
    return int(songs);
}

void GuruDiscover::growWithGuru(const Track &song)
{
    // Setting the same lead song again would drop the other seeds and the notices, so it is left
    // alone.
    if (!m_seeds.isEmpty() && m_seeds.first().trackID == song.id)
        return;
    setSeeds({song});
}

bool GuruDiscover::growLibraryDismissed()
{
    return QSettings().value(growDismissedKey, false).toBool();
}

void GuruDiscover::setGrowLibraryDismissed(bool dismissed)
{
    // The store itself is the only copy of this flag, so the comparison reads it, and the signal
    // goes out only on a real change.
    if (growLibraryDismissed() == dismissed)
        return;
    UserDefaults::set(QSettings(), growDismissedKey, dismissed);
    emit growLibraryDismissedChanged();
}
