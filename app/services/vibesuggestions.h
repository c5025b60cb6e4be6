#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// A palette vibe suggested by crowd tags: the song tag's count, or half the artist tag's.
struct SourcedVibe
{
    QString name; // the palette's spelling
    double score = 0.0;
    bool fromArtist = false;
    friend bool operator==(const SourcedVibe &, const SourcedVibe &) = default;
};

// Vibes from a song's crowd tags and its artist's, without any web call.
namespace VibeSuggestions {

using Tags = QList<QPair<QString, qint64>>; // tag text and its count, in any order

// The fixed table from a mood tag to a vibe name (72 entries, keys lower case).
[[nodiscard]] const QHash<QString, QString> &aliases();

// The names index of a palette: compact lowercased form -> name, the first name keeping
// a shared key.
[[nodiscard]] QHash<QString, QString> namesIndex(const QStringList &names);
// The palette vibe one tag names, directly or through its alias.
[[nodiscard]] std::optional<QString> vibeName(const QString &tag, const QHash<QString, QString> &index);

// The best score per palette vibe, song tags before artist tags, highest score first
// (ties by name), at most `limit`.
[[nodiscard]] QList<SourcedVibe> suggest(const Tags &songTags, const Tags &artistTags, const QStringList &names,
                                         qsizetype limit, double minimumScore);

} // namespace VibeSuggestions
