/*
 * Turns play and listener counts into an estimated rating per song. blend() gives each entry one
 * signal, from its place among the artist's songs and its place among the listener counts;
 * scored() ranks those signals into percentiles, and estimate() maps a percentile onto star bands
 * whose borders thresholds() derives from the user's star counts. fit() and combined() wrap this
 * for callers that work with song IDs. Results are matched by position, so the per-entry vectors
 * keep the order of the entries, with -1 where there is no value.
 */
#include "crowdmodel.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// (value, position) pairs -> percentile rank per position, written into ranks.
void rank(std::vector<std::pair<double, int>> &values, std::vector<double> &ranks)
{
    // Sorts values in place, so the caller loses their order; only the positions named in the
    // pairs are written, the rest of ranks keeps what it held.
    const auto n = values.size();
    if (n < 2) {
        for (const auto &[value, position] : values)
            ranks[std::size_t(position)] = 0.5;
        return;
    }
    std::sort(values.begin(), values.end());
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j + 1 < n && values[j + 1].first == values[i].first)
            ++j;
        // i and j are the first and last place of a run of equal values, which shares the mean
        // place. For 10, 20, 20, 30 the ranks are 0, 0.5, 0.5 and 1: the two 20s give (1 + 2) / 2
        // / 3.
        const double percentile = double(i + j) / 2.0 / double(n - 1);
        for (std::size_t k = i; k <= j; ++k)
            ranks[std::size_t(values[k].second)] = percentile;
        i = j + 1;
    }
}

constexpr double absent = -1.0; // withSignal and ranks are never negative

// A count that takes part in the fit: present and not below zero. The readers refuse
// negative counts; this keeps any that come another way out of the logarithms and ranks.
bool isCount(const std::optional<qint64> &count) { return count && *count >= 0; }

// The entries of inputs, artists numbered by their texts (already lowercased).
std::vector<CrowdModel::Entry> entriesOf(const QList<CrowdInput> &inputs)
{
    std::vector<CrowdModel::Entry> entries;
    entries.reserve(std::size_t(inputs.size()));
    QHash<QString, int> artists;
    for (const CrowdInput &input : inputs) {
        auto artist = artists.constFind(input.artist);
        if (artist == artists.constEnd())
            artist = artists.insert(input.artist, int(artists.size()));
        entries.push_back({*artist, input.plays, input.listeners, input.artistTopPlays, input.songsInLibrary, Stars::unrated});
    }
    return entries;
}

// The blended signal per entry (absent where there is none).
std::vector<double> blend(const std::vector<CrowdModel::Entry> &entries)
{
    const auto n = entries.size();
    // The positions of the entries with plays, grouped by artist (a counting sort).
    int artists = 0;
    for (const CrowdModel::Entry &entry : entries)
        artists = std::max(artists, entry.artist + 1);
    // Counts are stored one place to the right, so that after the running sum groupStart[a] is
    // where artist a begins and groupStart[a + 1] where it ends. Counts of 2, 0 and 3 become 0, 2,
    // 2, 5.
    std::vector<int> groupStart(std::size_t(artists) + 1, 0);
    for (const CrowdModel::Entry &entry : entries) {
        if (isCount(entry.plays))
            ++groupStart[std::size_t(entry.artist) + 1];
    }
    std::partial_sum(groupStart.begin(), groupStart.end(), groupStart.begin());
    std::vector<int> grouped(std::size_t(groupStart.back()));
    {
        std::vector<int> next(groupStart.begin(), groupStart.end() - 1);
        for (std::size_t i = 0; i < n; ++i) {
            if (isCount(entries[i].plays))
                grouped[std::size_t(next[std::size_t(entries[i].artist)]++)] = int(i);
        }
    }

    std::vector<double> inArtist(n, absent);
    std::vector<std::pair<double, int>> values;
    std::vector<double> ranks(n, absent);
    for (std::size_t a = 0; a < std::size_t(artists); ++a) {
        const auto group = std::span(grouped).subspan(std::size_t(groupStart[a]), std::size_t(groupStart[a + 1] - groupStart[a]));
        const auto k = group.size();
        // From three songs with plays on, an artist's songs are ranked against each other; with
        // fewer, the ratio to the artist's top song stands in.
        if (k >= 3) {
            values.clear();
            for (int i : group)
                values.emplace_back(double(*entries[std::size_t(i)].plays), i);
            rank(values, ranks);
            // Small groups are pulled toward the middle: with three songs w is 0.6, and the ranks
            // 0, 0.5 and 1 become 0.2, 0.5 and 0.8. From five songs on the rank counts in full.
            const double w = std::min(double(k) / 5.0, 1.0);
            for (int i : group)
                inArtist[std::size_t(i)] = 0.5 + w * (ranks[std::size_t(i)] - 0.5);
        } else {
            for (int i : group) {
                const CrowdModel::Entry &entry = entries[std::size_t(i)];
                if (!isCount(entry.artistTopPlays))
                    continue;
                // The given top may be lower than this song's own plays, so the larger of the two
                // is the base and the ratio stays at or below 1.
                const auto ratio = CrowdSignals::ratioScore(*entry.plays, std::max(*entry.artistTopPlays, *entry.plays), entry.songsInLibrary);
                if (ratio)
                    inArtist[std::size_t(i)] = *ratio;
            }
        }
    }
    values.clear();
    for (std::size_t i = 0; i < n; ++i) {
        if (isCount(entries[i].listeners))
            values.emplace_back(double(*entries[i].listeners), int(i));
    }
    std::vector<double> overall(n, absent);
    rank(values, overall);

    std::vector<double> blended(n, absent);
    for (std::size_t i = 0; i < n; ++i) {
        const bool hasArtist = inArtist[i] != absent;
        const bool hasOverall = isCount(entries[i].listeners);
        // With both signals, 0.8 in the artist and 0.5 overall give 0.48 + 0.2 = 0.68; a lone
        // signal is taken unweighted, so it is not scaled down for the missing one.
        if (hasArtist && hasOverall)
            blended[i] = CrowdSignals::inArtistWeight * inArtist[i] + CrowdSignals::overallWeight * overall[i];
        else if (hasArtist)
            blended[i] = inArtist[i];
        else if (hasOverall)
            blended[i] = overall[i];
    }
    return blended;
}

} // namespace

QHash<QString, double> CrowdSignals::percentiles(const QHash<QString, double> &values)
{
    QList<QString> ids;
    std::vector<std::pair<double, int>> pairs;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        pairs.emplace_back(it.value(), int(ids.size()));
        ids.append(it.key());
    }
    std::vector<double> ranks(pairs.size());
    rank(pairs, ranks);
    QHash<QString, double> result;
    for (qsizetype i = 0; i < ids.size(); ++i)
        result.insert(ids[i], ranks[std::size_t(i)]);
    return result;
}

std::optional<double> CrowdSignals::ratioScore(qint64 plays, qint64 topPlays, int songsInLibrary)
{
    // A top of zero would make the divisor log(1) = 0.
    if (topPlays <= 0 || plays < 0)
        return std::nullopt;
    const double r = std::log(double(plays) + 1.0) / std::log(double(topPlays) + 1.0);
    if (!std::isfinite(r))
        return std::nullopt;
    // The log ratio is pulled toward 0.5 while the library holds few songs of the artist. With 999
    // plays, a top of 9999 and 2 songs: r = 3 / 4, w = 0.4, result 0.5 + 0.4 * 0.25 = 0.6.
    const double w = std::min(double(songsInLibrary) / 5.0, 1.0);
    return 0.5 + w * (std::min(r, 1.0) - 0.5);
}

QHash<QString, double> CrowdSignals::combined(const QList<CrowdInput> &inputs)
{
    const std::vector<double> blended = blend(entriesOf(inputs));
    QHash<QString, double> result;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (blended[std::size_t(i)] != absent)
            result.insert(inputs[i].id, blended[std::size_t(i)]);
    }
    return result;
}

std::array<double, 3> CrowdModel::thresholds(const std::array<int, 5> &starCounts)
{
    int rated = 0;
    for (int count : starCounts)
        rated += count;
    std::array<double, 5> shares = CrowdSignals::defaultShares;
    // Below 20 ratings the default shares hold, which give the thresholds 0.15, 0.5 and 0.85.
    if (rated >= 20) {
        for (std::size_t i = 0; i < 5; ++i)
            shares[i] = double(starCounts[i]) / double(rated);
    }
    const double t1 = shares[0] + shares[1];
    const double t2 = t1 + shares[2];
    return {t1, t2, t2 + shares[3]};
}

double CrowdModel::estimate(double x, const std::array<double, 3> &t)
{
    const std::array<double, 5> breaks{0.0, t[0], t[1], t[2], 1.0};
    std::size_t band = 3;
    for (std::size_t b = 0; b < 3; ++b) {
        if (x <= breaks[b + 1]) {
            band = b;
            break;
        }
    }
    const double lo = breaks[band];
    const double hi = breaks[band + 1];
    // A band without width, as when no song has 1 or 2 stars, would divide by zero; its middle is
    // taken.
    const double position = hi > lo ? std::clamp((x - lo) / (hi - lo), 0.0, 1.0) : 0.5;
    const Band &range = bands[band];
    // Keeps the top of a band under the border to the next: at x = t[0] the score is 2.4995 and
    // rounds to 2 stars, while 2.5 would round to 3.
    const double factor = band < 3 ? 0.999 : 1.0;
    return range.from + (range.to - range.from) * position * factor;
}

Stars CrowdModel::stars(double score)
{
    return Stars(int(std::clamp(std::round(score), 2.0, 5.0))); // std::round takes halves away from zero
}

CrowdModel::Fit CrowdModel::fit(const QList<CrowdInput> &inputs, const QHash<QString, Stars> &stars)
{
    std::array<int, 5> counts{};
    // Rated songs without an input count too: the shares describe the user's ratings as a whole.
    for (const Stars s : stars) {
        if (s != Stars::unrated)
            ++counts[std::size_t(toRaw(s) - 1)];
    }
    std::vector<Entry> entries = entriesOf(inputs);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].stars = stars.value(inputs[qsizetype(i)].id, Stars::unrated);
    const Scored inOrder = scored(entries, counts);
    Fit result;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (const auto &score = inOrder.scores[std::size_t(i)])
            result.scores.insert(inputs[i].id, *score);
    }
    result.model = inOrder.model;
    return result;
}

CrowdModel::Scored CrowdModel::scored(const std::vector<Entry> &entries, const std::array<int, 5> &starCounts)
{
    const std::vector<double> blended = blend(entries);
    std::vector<std::pair<double, int>> withSignal;
    withSignal.reserve(blended.size());
    for (int i = 0; i < int(blended.size()); ++i) {
        // Only finite signals are ranked: a NaN has no place in a sorted order.
        if (blended[std::size_t(i)] != absent && std::isfinite(blended[std::size_t(i)]))
            withSignal.emplace_back(blended[std::size_t(i)], i);
    }
    // The thresholds are cumulative shares of songs and can only be compared with percentiles, so
    // the blended signals are ranked once more.
    std::vector<double> percentile(blended.size(), absent);
    rank(withSignal, percentile);
    const std::array<double, 3> t = thresholds(starCounts);

    Scored result;
    result.scores.resize(blended.size());
    int samples = 0, exact = 0, withinOne = 0;
    for (int i = 0; i < int(blended.size()); ++i) {
        if (percentile[std::size_t(i)] == absent)
            continue;
        const double score = estimate(percentile[std::size_t(i)], t);
        result.scores[std::size_t(i)] = score;
        const Stars own = entries[std::size_t(i)].stars;
        if (own == Stars::unrated)
            continue;
        ++samples;
        // Estimates start at 2 stars, so a song rated 1 is never an exact hit and counts as within
        // one only when the estimate is 2.
        const int difference = std::abs(toRaw(CrowdModel::stars(score)) - toRaw(own));
        exact += difference == 0;
        withinOne += difference <= 1;
    }
    if (samples > 0) {
        result.model.report = Report{samples, double(exact) / samples, double(withinOne) / samples,
                                     {{u"Popularity in artist"_s, CrowdSignals::inArtistWeight},
                                      {u"Overall popularity"_s, CrowdSignals::overallWeight}}};
    }
    return result;
}

QJsonObject CrowdModel::Report::toJson() const
{
    QJsonObject weightObject;
    for (auto it = weights.cbegin(); it != weights.cend(); ++it)
        weightObject.insert(it.key(), it.value());
    return {{u"samples"_s, samples}, {u"exact"_s, exact}, {u"withinOne"_s, withinOne}, {u"weights"_s, weightObject}};
}
