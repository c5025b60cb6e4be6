#pragma once

#include "parsedcomment.h"
#include "tagentry.h"
#include "tagmark.h"
#include "tagwriteerror.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <expected>
#include <optional>

// The tag block at the end of a song's Comments, "[tags: +Pop; ~Synthpop;]": parse,
// render and write. Pure text functions; the user's own text is always kept.
namespace TagBlock {

// The largest Comments length a write may produce, in UTF-16 code units.
inline constexpr qsizetype commentLimit = 255;

// Where the first block stands: the offset of "[tags:" and of its "]" (-1 when missing).
struct Span
{
    qsizetype open = -1;
    qsizetype close = -1;
};

[[nodiscard]] Span findBlock(const QString &comment);

// The text between "[tags:" and "]" of a block found whole (both offsets set).
[[nodiscard]] QStringView inner(const QString &comment, Span span);

// Reads the first block of a Comments text. Never fails.
[[nodiscard]] ParsedComment parse(const QString &comment);

// The written form of the entries in the given order, or nothing for no entries.
// Entries are neither validated nor de-duplicated here.
[[nodiscard]] std::optional<QString> render(const QList<TagEntry> &entries);

// The new Comments text with the song's complete new set of entries: the block is
// replaced where it stands, appended when there is none, and taken out for no entries.
// Each name is written as TagName::validate gives it, the form parse() reads back, so
// every name written reads back unchanged; a name validate refuses is refused here.
// Refused (never truncated, never written over a broken block) with TagWriteError.
[[nodiscard]] std::expected<QString, TagWriteError> write(const QList<TagEntry> &entries,
                                                          const QString &into);

} // namespace TagBlock
