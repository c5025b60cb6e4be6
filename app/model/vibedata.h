#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The vibe guide's fixed reference tables, in display order: the starting tags of the three
// dimensions (Feel, Character, Occasion), further options, the Feel grid, worked examples,
// guidelines and distinctions. Display text only.
namespace VibeData {

// A starting tag: a definition, related words shown as chips and a short gloss.
struct Tag
{
    QString name;
    QString text;
    QStringList related;
    QString shortText; // "short": three or four comma-separated terms
    friend bool operator==(const Tag &, const Tag &) = default;
};

// A kind of song and its tags as three lists: Feel, Character, Occasion.
struct Example
{
    QString title;
    QList<QStringList> tags;
    friend bool operator==(const Example &, const Example &) = default;
};

using Pair = QPair<QString, QString>;
using Row = QPair<QString, QStringList>;

[[nodiscard]] const QStringList &principles();
[[nodiscard]] const QList<Row> &feelRows(); // (energy, one tag per tone)
[[nodiscard]] const QStringList &feelTones();
[[nodiscard]] const QList<Tag> &feel();
[[nodiscard]] const QStringList &otherFeel();
[[nodiscard]] const QList<Tag> &character();
[[nodiscard]] const QStringList &otherCharacter();
[[nodiscard]] const QList<Tag> &occasion();
[[nodiscard]] const QStringList &otherOccasion();
[[nodiscard]] const QList<Example> &examples();
[[nodiscard]] const QList<Pair> &guidelines(); // (title, text): numbered cards
[[nodiscard]] const QList<Pair> &distinctions(); // ("A vs B", text)

} // namespace VibeData
