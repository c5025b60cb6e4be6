#include "librarysearch.h"

#include "textrules.h"

#include <algorithm>

void LibrarySearch::index(const QHash<QString, Track> &tracks)
{
    m_text.clear();
    m_starts.clear();
    m_ids.clear();
    m_starts.reserve(size_t(tracks.size()));
    m_ids.reserve(tracks.size());
    const QLatin1Char space(' ');
    for (auto it = tracks.cbegin(); it != tracks.cend(); ++it) {
        m_starts.push_back(m_text.size());
        m_ids.append(it.key());
        m_text += it->title;
        m_text += space;
        m_text += it->artist;
        m_text += space;
        m_text += it->album;
        m_text += space;
    }
    // Lowercasing the whole buffer at once maps each character as lowercasing each
    // song's text would: the mapping never looks at neighbours. No lowercase form is
    // shorter than its capital, so an unchanged length means every start still holds.
    const qsizetype length = m_text.size();
    m_text = std::move(m_text).toLower();
    if (m_text.size() == length)
        return;
    // A few capitals lowercase to two characters: lay the songs out again one by one.
    m_starts.clear();
    m_text.clear();
    for (auto it = tracks.cbegin(); it != tracks.cend(); ++it) {
        m_starts.push_back(m_text.size());
        m_text += (it->title + space + it->artist + space + it->album + space).toLower();
    }
}

QStringList LibrarySearch::words(const QString &text)
{
    const QString trimmed = TextRules::trimmedHorizontalSpace(text);
    if (TextRules::graphemes(trimmed).size() < shortestText)
        return {};
    return trimmed.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QList<Track> LibrarySearch::search(const QString &text, const QHash<QString, Track> &tracks) const
{
    const QStringList wanted = words(text);
    if (wanted.isEmpty() || m_ids.isEmpty())
        return {};
    // Scan for the longest word, which has the fewest places to match; check the others
    // only in the songs it is found in.
    const QString &scanned = *std::max_element(wanted.cbegin(), wanted.cend(),
                                               [](const QString &a, const QString &b) { return a.size() < b.size(); });
    const QStringView all(m_text);
    QList<Track> found;
    qsizetype from = 0;
    while (found.size() < collectLimit) {
        const qsizetype at = all.indexOf(scanned, from);
        if (at < 0)
            break;
        const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), at);
        const size_t song = size_t(next - m_starts.cbegin()) - 1;
        const qsizetype end = next == m_starts.cend() ? all.size() : *next;
        const QStringView songText = all.sliced(m_starts[song], end - m_starts[song]);
        from = end;
        const bool matches = std::all_of(wanted.cbegin(), wanted.cend(),
                                         [&songText](const QString &word) { return songText.contains(word); });
        if (!matches)
            continue;
        const auto track = tracks.constFind(m_ids.at(qsizetype(song)));
        if (track != tracks.cend())
            found.append(*track);
    }

    const QString &first = wanted.first();
    const auto leads = [&first](const Track &track) { return track.title.toLower().startsWith(first); };
    std::vector<std::pair<bool, const Track *>> ranked;
    ranked.reserve(size_t(found.size()));
    for (const Track &track : std::as_const(found))
        ranked.emplace_back(leads(track), &track);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first;
        const Stars starsA = a.second->stars();
        const Stars starsB = b.second->stars();
        if (starsA != starsB)
            return starsA > starsB;
        return TextRules::plainTextLess(a.second->title, b.second->title);
    });
    QList<Track> results;
    results.reserve(std::min<qsizetype>(resultLimit, qsizetype(ranked.size())));
    for (size_t i = 0; i < ranked.size() && results.size() < resultLimit; ++i)
        results.append(*ranked[i].second);
    return results;
}
