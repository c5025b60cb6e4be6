/*
 * Works out the changes to a rolling playlist without touching it. plan() marks the positions to
 * drop in removed, first behind the playing entry and then among the upcoming ones, turns the
 * marks into indices, and asks pick() for what is missing. Without a valid current index every
 * entry counts as upcoming.
 */
#include "queueplanner.h"

#include <algorithm>

namespace QueuePlanner {

QueuePlan plan(const QueueSnapshot &snapshot, const QSet<QString> &removable,
               const std::function<bool(const QString &)> &keep, qsizetype keepBehind,
               qsizetype target, const Pick &pick)
{
    const QStringList &entries = snapshot.entries;
    const qsizetype count = entries.size();
    QList<bool> removed(count, false);

    qsizetype firstUpcoming = 0;
    if (snapshot.currentIndex && *snapshot.currentIndex >= 0 && *snapshot.currentIndex < count) {
        const qsizetype current = *snapshot.currentIndex;
        // Everything before this position is more than keepBehind places behind.
        const qsizetype behindEnd = current - std::max<qsizetype>(keepBehind, 0);
        // With current 5 and keepBehind 2, positions 0 to 2 go and 3 and 4 stay.
        for (qsizetype p = 0; p < behindEnd; ++p)
            removed[p] = true;
        firstUpcoming = current + 1;
    }

    qsizetype keptUpcoming = 0;
    for (qsizetype p = firstUpcoming; p < count; ++p) {
        const QString &id = entries.at(p);
        if (removable.contains(id) && !(keep && keep(id)))
            removed[p] = true;
        else
            ++keptUpcoming;
    }

    QueuePlan result;
    // Spans the whole playlist, so pick() is told to avoid the playing song and those kept behind
    // it too.
    QSet<QString> kept;
    for (qsizetype p = count - 1; p >= 0; --p) {
        if (removed.at(p))
            result.removeIndices.append(p);
        else
            kept.insert(entries.at(p));
    }

    const qsizetype need = target - keptUpcoming;
    if (need >= 1 && pick) {
        QStringList picked = pick(need, kept);
        if (picked.size() > need)
            picked.resize(need);
        result.append = std::move(picked);
    }
    return result;
}

} // namespace QueuePlanner
