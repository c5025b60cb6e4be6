#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The genre guide's fixed reference tables, in display order. Display text only: they are
// not the palette's starting names, and nothing writes them.
namespace GenreData {

// A main genre: its name, one sentence about it and its example subgenres.
struct Genre
{
    QString name;
    QString text;
    QStringList subs;
    friend bool operator==(const Genre &, const Genre &) = default;
};

using Pair = QPair<QString, QString>;
using Family = QPair<QString, QStringList>;

[[nodiscard]] const QList<Genre> &genres(); // 16 main genres
[[nodiscard]] const QList<Pair> &alternatives(); // (name, text): cross-cutting labels
[[nodiscard]] const QList<Pair> &choosing(); // (title, text): numbered cards
[[nodiscard]] const QStringList &aims();
// (family, subgenres): the full taxonomy; a bracketed list stays inside its subgenre's text.
[[nodiscard]] const QList<Family> &taxonomy();
[[nodiscard]] const QStringList &notes(); // "**bold**" spans are shown bold
[[nodiscard]] const QList<Pair> &approach(); // (name, text)

} // namespace GenreData
