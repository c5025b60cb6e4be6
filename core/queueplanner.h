#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A rolling playlist as it stands: its song IDs in playlist order and the playing one.
struct QueueSnapshot
{
    QStringList entries;
    std::optional<qsizetype> currentIndex;

    friend bool operator==(const QueueSnapshot &, const QueueSnapshot &) = default;
};

// What to do to a rolling playlist: the positions to remove (highest first, so each
// removal leaves the remaining positions valid) and the song IDs to add at its end.
struct QueuePlan
{
    QList<qsizetype> removeIndices;
    QStringList append;

    friend bool operator==(const QueuePlan &, const QueuePlan &) = default;
};

namespace QueuePlanner {

// Asked for `count` song IDs that are not in `avoid`.
using Pick = std::function<QStringList(qsizetype count, const QSet<QString> &avoid)>;

// Drops the entries more than keepBehind places before the playing one and the upcoming
// entries in removable that keep() lets go, then asks pick() once for enough songs to
// bring the upcoming entries back to target.
[[nodiscard]] QueuePlan plan(const QueueSnapshot &snapshot, const QSet<QString> &removable,
                             const std::function<bool(const QString &)> &keep, qsizetype keepBehind,
                             qsizetype target, const Pick &pick);

} // namespace QueuePlanner
