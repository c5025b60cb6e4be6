#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The Unicode text rules every core type shares: a character is a user-perceived
// character (grapheme cluster), whitespace is the White_Space property, lowercasing is
// the full locale-independent mapping, equality is canonical equivalence, and lengths
// Music limits are UTF-16 code units.
namespace TextRules {

// The user-perceived characters of a text, in order.
[[nodiscard]] QList<QStringView> graphemes(QStringView text);

// The length in code units of the first user-perceived character (0 for an empty text).
[[nodiscard]] qsizetype firstGraphemeLength(QStringView text);

// True when the code point has the Unicode White_Space property.
[[nodiscard]] bool isWhiteSpace(char32_t codePoint);

// A user-perceived character counts as whitespace when its first code point does.
[[nodiscard]] bool isWhiteSpaceCharacter(QStringView grapheme);

// Horizontal whitespace: tab and the space separators (no line breaks).
[[nodiscard]] bool isHorizontalSpace(QChar c);

// Line break characters: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
[[nodiscard]] bool isLineBreak(QChar c);

// Trims characters with the White_Space property from both ends.
[[nodiscard]] QString trimmedWhiteSpace(QStringView text);

// Trims tabs and space separators from both ends; line breaks stay.
[[nodiscard]] QString trimmedHorizontalSpace(QStringView text);

// Canonical equivalence: equal once both are in the same normalisation form.
[[nodiscard]] bool canonicallyEqual(const QString &a, const QString &b);

// The canonically composed form, used wherever a text is hashed or ordered.
[[nodiscard]] QString composed(const QString &text);

// Length in UTF-16 code units, the unit Music's limits count.
[[nodiscard]] inline qsizetype utf16Length(QStringView text) { return text.size(); }

} // namespace TextRules
