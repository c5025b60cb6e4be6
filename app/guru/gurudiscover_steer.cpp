// Steering a shown list: remove, pin, fewer and more like a pick, move, new picks.
#include "gurudiscover.h"

#include "discoverkeys.h"
#include "featureusage.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Gives the index of the first pick with this ID, or -1 when none has it, so a caller must test
// for a negative value before it indexes the list.
qsizetype positionOf(const QList<DiscoverCandidate> &list, const QString &id)
{
    const auto it = std::find_if(list.cbegin(), list.cend(), [&id](const DiscoverCandidate &c) { return c.id() == id; });
    return it == list.cend() ? -1 : it - list.cbegin();
}
} // namespace

void GuruDiscover::remove(const QString &id)
{
    FeatureUsage::shared().record(FeatureID::steerGuru);
    // The ID is excluded and unpinned even when the list doesn't hold it; the steps after the
    // position check need a listed pick.
    excludeID(id);
    QSet<QString> pinned = m_pinned;
    pinned.remove(id);
    setPinned(pinned);
    const qsizetype at = positionOf(m_list, id);
    if (at < 0)
        return;
    QList<DiscoverCandidate> list = m_list;
    list.removeAt(at);
    setList(list);
    // The removal came first, so this index now names the pick that followed the removed one. It
    // equals the list's size when the last pick was removed.
    fillGap(at);
    setStatus(resultsSummary());
}

void GuruDiscover::togglePin(const QString &id)
{
    FeatureUsage::shared().record(FeatureID::steerGuru);
    QSet<QString> pinned = m_pinned;
    // QSet::remove tells whether the ID was there, so this one call both unpins a pinned pick and
    // finds out that an unpinned one has to be inserted.
    if (!pinned.remove(id))
        pinned.insert(id);
    setPinned(pinned);
}

void GuruDiscover::fewerLike(const QString &id)
{
    FeatureUsage::shared().record(FeatureID::steerGuru);
    const qsizetype at = positionOf(m_list, id);
    if (at < 0)
        return;
    const QString key = Discover::artistKey(m_list[at].song.artist);
    DiscoverContext context = m_context;
    // The artist goes into the context before the first gap is filled below, so each fill already
    // runs with the new context.
    context.pushedDownArtists.insert(key);
    setContext(context);
    // The search starts over in each round because setList and fillGap change m_list, which makes
    // old iterators and positions useless. It ends once no unpinned pick by this artist is left;
    // pinned ones stay.
    for (;;) {
        const auto it = std::find_if(m_list.cbegin(), m_list.cend(), [&](const DiscoverCandidate &c) {
            return Discover::artistKey(c.song.artist) == key && !m_pinned.contains(c.id());
        });
        if (it == m_list.cend())
            break;
        const qsizetype position = it - m_list.cbegin();
        excludeID(it->id());
        QList<DiscoverCandidate> list = m_list;
        list.removeAt(position);
        setList(list);
        fillGap(position);
    }
    QList<DiscoverCandidate> reserve = m_reserve;
    reserve.removeIf([&key](const DiscoverCandidate &c) { return Discover::artistKey(c.song.artist) == key; });
    setReserve(reserve);
    setStatus(resultsSummary());
}

void GuruDiscover::move(const QString &id, const QString &to)
{
    if (id == to)
        return;
    const qsizetype from = positionOf(m_list, id);
    const qsizetype target = positionOf(m_list, to);
    if (from < 0 || target < 0)
        return;
    QList<DiscoverCandidate> list = m_list;
    // Both indices are taken before the move, so the pick lands on the target's old index. In A B
    // C D, moving A to C gives B C A D, and moving D to B gives A D B C.
    list.move(from, target);
    setList(list);
}

// The ID is taken by value because the coroutine still reads it after its wait, when the caller's
// string may be gone.
QCoro::Task<> GuruDiscover::moreLike(QString id)
{
    FeatureUsage::shared().record(FeatureID::steerGuru);
    const qsizetype at = positionOf(m_list, id);
    if (at < 0 || m_isWorking)
        co_return;
    setWorking(true);
    // A copy, since the list may change during the wait; `song` refers into this copy.
    const DiscoverCandidate pick = m_list[at];
    const CatalogCandidate &song = pick.song;
    const Seed seed{song.title, song.artist, song.album, song.duration.value_or(0.0), song.releaseYear,
                    isCatalogID(pick.id()) ? std::optional(pick.id()) : std::nullopt, std::nullopt};
    Gathered gathered = co_await gather(seed, DiscoverSource::moreLike);
    // What failed is this search's, not an earlier one's.
    setTrouble(gathered.trouble);
    QList<DiscoverCandidate> found = Discover::merge({gathered.candidates});
    linkToLibrary(found);

    QSet<QString> listed, listedArtists;
    for (const DiscoverCandidate &c : m_list) {
        listed.insert(c.id());
        listedArtists.insert(Discover::artistKey(c.song.artist));
    }
    QList<DiscoverCandidate> fresh;
    for (const DiscoverCandidate &c : found)
        if (!listed.contains(c.id()) && !leftOut(c))
            fresh.append(c);
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const DiscoverCandidate &a, const DiscoverCandidate &b) { return a.similarity > b.similarity; });
    QList<DiscoverCandidate> picked;
    for (const DiscoverCandidate &c : fresh) {
        // At most three picks, one per artist, and none by an artist already listed. With B
        // listed, fresh picks by A, B, A, C, D give A, C and D.
        if (picked.size() == 3)
            break;
        const QString key = Discover::artistKey(c.song.artist);
        if (listedArtists.contains(key))
            continue;
        listedArtists.insert(key);
        DiscoverCandidate chosen = c;
        chosen.reasons = {u"More like "_s + song.title};
        picked.append(chosen);
    }
    setPool(Discover::merge({m_pool, fresh}));
    updateScoreRange();
    // The position is looked up again because the list may have changed during the wait.
    if (const qsizetype now = positionOf(m_list, id); now >= 0 && !picked.isEmpty()) {
        QList<DiscoverCandidate> list = m_list;
        for (qsizetype i = 0; i < picked.size(); ++i)
            list.insert(now + 1 + i, picked[i]);
        // The list holds as many picks as the length says (the window's fill among them):
        // the last picks other than the chosen one, the new ones and the pinned ones wait
        // at the front of the reserve, in their order.
        QSet<QString> stay{id};
        for (const DiscoverCandidate &c : picked)
            stay.insert(c.id());
        QList<DiscoverCandidate> waiting;
        // Going from the end, takeAt leaves the lower indices valid and prepend keeps the order.
        // When too many picks must stay, the list remains longer than the length.
        for (qsizetype i = list.size() - 1; list.size() > effectiveLength() && i >= 0; --i)
            if (!stay.contains(list[i].id()) && !m_pinned.contains(list[i].id()))
                waiting.prepend(list.takeAt(i));
        setList(list);
        if (!waiting.isEmpty())
            setReserve(waiting + m_reserve);
    }
    setStatus(picked.isEmpty() ? QString(u"Nothing new like "_s + song.title)
                               : QString(u"Added "_s + QString::number(picked.size()) + u" like "_s + song.title));
    setWorking(false);
}

void GuruDiscover::newPicks()
{
    if (m_reserve.isEmpty())
        return;
    // With an empty reserve nothing is excluded and the list stays as it is; otherwise its
    // unpinned picks are excluded before the ranking runs.
    for (const DiscoverCandidate &c : m_list)
        if (!m_pinned.contains(c.id()))
            excludeID(c.id());
    rank(0.15);
}
