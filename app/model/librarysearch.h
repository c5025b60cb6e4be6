#pragma once

#include "track.h"
#include "tracksbyid.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The song search of the library search popover: songs whose title, artist or album hold
// every typed word, ranked. The lowercased text of every song is kept between searches in
// one buffer, so a keystroke only scans it; index() must run again whenever the library
// changes.
class LibrarySearch
{
public:
    // Shortest text searched for, in user-perceived characters after trimming.
    static constexpr int shortestText = 2;
    // The scan stops once this many songs match.
    static constexpr qsizetype collectLimit = 400;
    static constexpr qsizetype resultLimit = 60;

    // Takes the library in its storage order.
    void index(const TracksByID &tracks);
    [[nodiscard]] qsizetype songCount() const { return qsizetype(m_ids.size()); }

    // The words of a search text: horizontal space trimmed from both ends, lowercased and
    // split at spaces; none when fewer than two characters remain.
    [[nodiscard]] static QStringList words(const QString &text);

    // Up to resultLimit songs of `tracks` (the library that was indexed) matching every
    // word of the text: those whose lowercased title begins with the first word first,
    // then more stars first, then by title in plain order. The first collectLimit
    // matches in storage order are ranked. Songs no longer in `tracks` are left out.
    [[nodiscard]] QList<Track> search(const QString &text, const TracksByID &tracks) const;

private:
    // A word and the place in it of the character the scan looks for.
    struct Anchor
    {
        const QString *word;
        qsizetype offset;
    };
    [[nodiscard]] Anchor anchorFor(const QStringList &words) const;

    // Every song's lowercased "title artist album", one after another, each followed by
    // a space. A word holds no space, so it can never match across two songs. Each song
    // is lowercased as a whole, as the search's words are.
    QString m_text;
    std::vector<qsizetype> m_starts; // where each song's text begins
    QStringList m_ids;
    std::vector<quint32> m_frequency; // how often each UTF-16 code unit occurs in the text
};
