#pragma once

#include "namekey.h"
#include "track.h"
#include "viberecords.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// The pilot test of the vibe look-ups against the user's own vibe tags: which songs it
// asks about, and how one model's answers score. Pure.
namespace VibePilot {

// One looked-up song for one model.
struct Result
{
    QString id;
    std::optional<QSet<NameKey>> truth; // the user's vibe keys; absent for a control song
    VibeKnows knows = VibeKnows::no;
    QHash<NameKey, VibeConfidence> vibes;
    double cost = 0.0;
    friend bool operator==(const Result &, const Result &) = default;
};

// Agreement at one confidence threshold.
struct Counts
{
    qint64 hits = 0;   // the user's keys the model named
    qint64 extra = 0;  // keys the model named that the user doesn't have
    qint64 missed = 0; // the user's keys the model didn't name
    // hits / (hits + extra); nothing when both are 0.
    [[nodiscard]] std::optional<double> agree() const;
    // hits / (hits + missed); nothing when both are 0.
    [[nodiscard]] std::optional<double> found() const;
    friend bool operator==(const Counts &, const Counts &) = default;
};

struct Report
{
    qint64 songs = 0;
    qint64 knowsSong = 0;
    qint64 artistOnly = 0;
    qint64 unknown = 0;
    qint64 controlSongs = 0;
    qint64 controlKnown = 0;
    double cost = 0.0;
    QMap<VibeConfidence, Counts> overall;
    QHash<NameKey, QMap<VibeConfidence, Counts>> perVibe;
    friend bool operator==(const Report &, const Report &) = default;
};

using Picked = std::pair<Track, std::optional<QSet<NameKey>>>;

// Tagged songs, one per artist first, highest rated first, then the best not yet picked,
// up to `count`; then up to `control` untagged songs of this year or last, newest added
// first.
[[nodiscard]] QList<Picked> pick(const QList<std::pair<Track, QSet<NameKey>>> &library, qsizetype count,
                                 qsizetype control, const QDateTime &now);
[[nodiscard]] Report report(const QList<Result> &results, const QList<VibeConfidence> &thresholds);

} // namespace VibePilot
