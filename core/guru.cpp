#include "guru.h"

#include <algorithm>
#include <cmath>

namespace Guru::detail {

QList<GuruMatch> pickWeighted(qsizetype count, const QList<GuruMatch> &matches,
                              const QSet<QString> &excluding, const Draw &draw)
{
    if (count <= 0)
        return {};

    struct Keyed
    {
        double key;
        const GuruMatch *match;
    };
    QList<Keyed> order;
    order.reserve(matches.size());
    for (const GuruMatch &match : matches) {
        if (excluding.contains(match.song.id()))
            continue;
        // A score that is not above the floor (NaN included) weighs as the floor.
        const double weight = match.score > 0.1 ? match.score : 0.1;
        order.append({std::pow(draw(), 1.0 / weight), &match});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Keyed &a, const Keyed &b) { return a.key > b.key; });
    // A song matched twice is a candidate once, with its higher key.
    QSet<QString> seen;
    order.removeIf([&seen](const Keyed &k) {
        const QString &id = k.match->song.id();
        if (seen.contains(id))
            return true;
        seen.insert(id);
        return false;
    });

    constexpr qsizetype artistWindow = 3;
    QList<GuruMatch> chosen;
    QStringList lastArtists; // lowercased, newest last, at most artistWindow
    while (chosen.size() < count && !order.isEmpty()) {
        auto next = std::find_if(order.cbegin(), order.cend(), [&lastArtists](const Keyed &k) {
            return !lastArtists.contains(k.match->song.track().artist.toLower());
        });
        if (next == order.cend())
            next = order.cbegin();
        const GuruMatch &match = *next->match;
        order.erase(next);
        chosen.append(match);
        lastArtists.append(match.song.track().artist.toLower());
        if (lastArtists.size() > artistWindow)
            lastArtists.removeFirst();
    }
    return chosen;
}

} // namespace Guru::detail
