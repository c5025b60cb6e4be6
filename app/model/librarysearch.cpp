#include "librarysearch.h"

#include "textrules.h"

#include <QStringMatcher>

#include <algorithm>
#include <array>

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

void LibrarySearch::index(const TracksByID &tracks)
{
    m_starts.clear();
    m_starts.reserve(size_t(tracks.size()));
    m_ids.clear();
    m_ids.reserve(tracks.size());
    m_frequency.assign(size_t(1) << 16, 0);
    // The text is written in place: appending piece by piece costs several times more.
    qsizetype length = 0;
    for (const Track &track : tracks)
        length += track.title.size() + track.artist.size() + track.album.size() + 3;
    m_text = QString(length, Qt::Uninitialized);
    QChar *text = m_text.data();
    qsizetype used = 0;
    const auto put = [this, &text, &used](QChar c) {
        if (used == m_text.size()) {
            m_text.resize(m_text.size() * 2);
            text = m_text.data();
        }
        text[used++] = c;
        ++m_frequency[c.unicode()];
    };
    for (auto it = tracks.cbegin(); it != tracks.cend(); ++it) {
        m_starts.push_back(used);
        m_ids.append(it.key());
        const std::array<const QString *, 3> fields{&it->title, &it->artist, &it->album};
        if (std::all_of(fields.cbegin(), fields.cend(), [](const QString *field) { return isAscii(*field); })) {
            // Most library text is ASCII, lowercased here directly.
            for (const QString *field : fields) {
                for (const QChar c : *field)
                    put(c.unicode() >= u'A' && c.unicode() <= u'Z' ? QChar(c.unicode() + 32) : c);
                put(QLatin1Char(' '));
            }
        } else {
            // The full mapping, which may lengthen the text, over the song's whole text.
            const QString space(QLatin1Char(' '));
            for (const QChar c : (it->title + space + it->artist + space + it->album + space).toLower())
                put(c);
        }
    }
    m_text.truncate(used);
}

QStringList LibrarySearch::words(const QString &text)
{
    const QString trimmed = TextRules::trimmedHorizontalSpace(text);
    if (TextRules::graphemes(trimmed).size() < shortestText)
        return {};
    return trimmed.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

LibrarySearch::Anchor LibrarySearch::anchorFor(const QStringList &words) const
{
    // The word found least often in a stretch of the text is likely the rarest in all of
    // it (a longer word wins a tie); of its characters, the scan looks for the one that
    // occurs least often, so it stops at the fewest places that are not the word.
    constexpr qsizetype sample = 1 << 15;
    const QStringView stretch = QStringView(m_text).first(std::min(sample, m_text.size()));
    const QString *rarest = nullptr;
    qsizetype fewest = 0;
    for (const QString &word : words) {
        const QStringMatcher matcher(word);
        qsizetype count = 0;
        for (qsizetype at = matcher.indexIn(stretch, 0); at >= 0; at = matcher.indexIn(stretch, at + 1))
            ++count;
        if (!rarest || count < fewest || (count == fewest && word.size() > rarest->size())) {
            rarest = &word;
            fewest = count;
        }
    }
    Anchor anchor{rarest, 0};
    for (qsizetype i = 1; i < rarest->size(); ++i) {
        if (m_frequency[rarest->at(i).unicode()] < m_frequency[rarest->at(anchor.offset).unicode()])
            anchor.offset = i;
    }
    return anchor;
}

QList<Track> LibrarySearch::search(const QString &text, const TracksByID &tracks) const
{
    const QStringList wanted = words(text);
    if (wanted.isEmpty() || m_ids.isEmpty())
        return {};
    // Scan for the anchor's character, see whether its word stands around it, and check
    // the other words only in the songs where it does.
    const QStringView all(m_text);
    const Anchor anchor = anchorFor(wanted);
    const QStringView scanned(*anchor.word);
    const QChar anchorCharacter = scanned.at(anchor.offset);
    QList<Track> found;
    qsizetype from = 0;
    while (found.size() < collectLimit) {
        const qsizetype hit = all.indexOf(anchorCharacter, from + anchor.offset);
        if (hit < 0)
            break;
        const qsizetype at = hit - anchor.offset;
        if (all.size() - at < scanned.size() || all.sliced(at, scanned.size()) != scanned) {
            from = at + 1;
            continue;
        }
        const auto following = std::upper_bound(m_starts.cbegin(), m_starts.cend(), at);
        const size_t song = size_t(following - m_starts.cbegin()) - 1;
        const qsizetype end = following == m_starts.cend() ? all.size() : *following;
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
