/*
 * Chooses songs for a trial of the look-ups and scores the answers against the vibes the songs
 * already have. pick returns songs with their vibe keys, followed by control songs without any;
 * report takes results and compares the vibes named with those keys at several confidence
 * thresholds. The functions share no state, but in both an absent key set marks a control song.
 */
#include "vibepilot.h"

#include <algorithm>
#include <limits>

namespace VibePilot {

std::optional<double> Counts::agree() const
{
    // Nothing named means no share at all, rather than a division of zero by zero. With 3 hits and
    // 1 extra the result is 0.75.
    if (hits + extra == 0)
        return std::nullopt;
    return double(hits) / double(hits + extra);
}

std::optional<double> Counts::found() const
{
    if (hits + missed == 0)
        return std::nullopt;
    return double(hits) / double(hits + missed);
}

QList<Picked> pick(const QList<std::pair<Track, QSet<NameKey>>> &library, qsizetype count, qsizetype control,
                   const QDateTime &now)
{
    QList<std::pair<Track, QSet<NameKey>>> tagged;
    QList<Track> controls;
    // Songs without vibes qualify as controls from the previous year on. If now falls in 2030, a
    // song from 2029 passes, but one from 2028 or without a year, which reads as 0, does not.
    const int year = now.toLocalTime().date().year();
    for (const auto &[track, keys] : library) {
        if (!keys.isEmpty())
            tagged.append({track, keys});
        else if (track.year.value_or(0) >= year - 1)
            controls.append(track);
    }
    // Canonically equivalent texts compare equal; otherwise plain code-point order.
    const auto textLess = [](const QString &a, const QString &b) {
        return a.normalized(QString::NormalizationForm_C) < b.normalized(QString::NormalizationForm_C);
    };
    std::stable_sort(tagged.begin(), tagged.end(), [&textLess](const auto &a, const auto &b) {
        if (a.first.rating != b.first.rating)
            return a.first.rating > b.first.rating;
        // If neither text is less than the other, the artists are equal and the title decides.
        if (textLess(a.first.artist, b.first.artist) || textLess(b.first.artist, a.first.artist))
            return textLess(a.first.artist, b.first.artist);
        return textLess(a.first.title, b.first.title);
    });
    QList<Picked> picked;
    QSet<QString> pickedIDs;
    QSet<QString> artists;
    // The first pass takes one song per artist, ignoring letter case, and the second fills the
    // places left in the same order. For a count of 3 and the sorted songs A1, A2, B1, the result
    // is A1, B1, A2.
    for (const auto &[track, keys] : tagged) {
        if (picked.size() >= count)
            break;
        const QString artist = track.artist.toLower();
        if (artists.contains(artist))
            continue;
        artists.insert(artist);
        picked.append({track, keys});
        pickedIDs.insert(track.id);
    }
    for (const auto &[track, keys] : tagged) {
        if (picked.size() >= count)
            break;
        if (pickedIDs.contains(track.id))
            continue;
        picked.append({track, keys});
        pickedIDs.insert(track.id);
    }
    std::stable_sort(controls.begin(), controls.end(), [](const Track &a, const Track &b) {
        // Songs without a date sort behind all dated ones.
        const qint64 past = std::numeric_limits<qint64>::min();
        return (a.dateAdded ? a.dateAdded->toSecsSinceEpoch() : past)
            > (b.dateAdded ? b.dateAdded->toSecsSinceEpoch() : past);
    });
    // Controls come on top of count and take no place from the tagged songs.
    for (qsizetype i = 0; i < controls.size() && i < control; ++i)
        picked.append({controls.at(i), std::nullopt});
    return picked;
}

Report report(const QList<Result> &results, const QList<VibeConfidence> &thresholds)
{
    Report report;
    report.songs = results.size();
    for (const Result &result : results) {
        report.cost += result.cost;
        switch (result.knows) {
        case VibeKnows::song: ++report.knowsSong; break;
        case VibeKnows::artistOnly: ++report.artistOnly; break;
        case VibeKnows::no: ++report.unknown; break;
        }
        if (!result.truth) {
            ++report.controlSongs;
            report.controlKnown += result.knows == VibeKnows::song;
            continue;
        }
        // Without a known song nothing is scored, so its vibes do not count as missed and found()
        // covers only songs the model claimed to know.
        if (result.knows != VibeKnows::song)
            continue;
        for (const VibeConfidence threshold : thresholds) {
            QSet<NameKey> predicted;
            for (auto vibe = result.vibes.constBegin(); vibe != result.vibes.constEnd(); ++vibe) {
                if (vibe.value() >= threshold)
                    predicted.insert(vibe.key());
            }
            // Going through the union puts each key into exactly one counter. With truth {a, b}
            // and predicted {b, c}, a is missed, b is a hit and c is extra.
            for (const NameKey &key : *result.truth | predicted) {
                const bool user = result.truth->contains(key);
                const bool named = predicted.contains(key);
                qint64 Counts::*field = user && named ? &Counts::hits : named ? &Counts::extra : &Counts::missed;
                ++(report.overall[threshold].*field);
                ++(report.perVibe[key][threshold].*field);
            }
        }
    }
    return report;
}

} // namespace VibePilot
