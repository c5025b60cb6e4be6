/*
 * songs() gathers one scope from m_tracks or m_engine, passes the list through
 * CrowdFetcher::unfetched together with m_crowd, and gives the rest to upNextFirst. Scopes other
 * than upNext are sorted by ID first, so their order does not hang on how the container or the
 * engine lists them.
 */
#include "appmodel.h"

#include "textrules.h"

#include <algorithm>

// Research scopes: the songs a crowd fetch covers, narrowed to those that still need
// crowd data, with the songs about to play first.

namespace {

QList<Track> byID(QList<Track> songs)
{
    std::sort(songs.begin(), songs.end(), [](const Track &a, const Track &b) { return TextRules::plainTextLess(a.id, b.id); });
    return songs;
}

} // namespace

QList<AppModel::ResearchScope> AppModel::allResearchScopes()
{
    return {ResearchScope::unrated, ResearchScope::upNext, ResearchScope::filters, ResearchScope::library};
}

std::optional<AppModel::ResearchScope> AppModel::researchScopeFromRaw(const QString &raw)
{
    // Searches allResearchScopes(), so a scope left out of that list cannot be read back from its
    // raw name.
    for (const ResearchScope scope : allResearchScopes()) {
        if (toRaw(scope) == raw)
            return scope;
    }
    return std::nullopt;
}

QList<Track> AppModel::songs(ResearchScope scope) const
{
    QList<Track> songs;
    switch (scope) {
    case ResearchScope::unrated:
        for (const Track &song : m_tracks) {
            if (song.stars() == Stars::unrated)
                songs.append(song);
        }
        songs = byID(songs);
        break;
    case ResearchScope::upNext:
        for (const Track &next : m_engine->upcoming()) {
            // The library's own record replaces the engine's copy; an upcoming song the library
            // lacks is dropped.
            if (const auto song = m_tracks.constFind(next.id); song != m_tracks.constEnd())
                songs.append(*song);
        }
        break;
    case ResearchScope::filters:
        songs = byID(m_engine->matchingTracks());
        break;
    case ResearchScope::library:
        songs = byID(m_tracks.values());
        break;
    }
    return upNextFirst(CrowdFetcher::unfetched(songs, *m_crowd));
}

QList<Track> AppModel::upNextFirst(const QList<Track> &songs) const
{
    QHash<QString, qsizetype> position;
    const QList<Track> &upcoming = m_engine->upcoming();
    for (qsizetype i = 0; i < upcoming.size(); ++i) {
        if (!position.contains(upcoming.at(i).id)) // a repeated song counts at its first place
            position.insert(upcoming.at(i).id, i);
    }
    QList<Track> soon;
    QList<Track> later;
    for (const Track &song : songs)
        (position.contains(song.id) ? soon : later).append(song);
    // With B, A, B upcoming, B has place 0 and A place 1, so the songs A, B, C come out as B, A,
    // C.
    std::stable_sort(soon.begin(), soon.end(),
                     [&position](const Track &a, const Track &b) { return position.value(a.id) < position.value(b.id); });
    return soon + later;
}
