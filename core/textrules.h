#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <compare>

// The Unicode text rules every core type shares: a character is a user-perceived
// character (grapheme cluster), whitespace is the White_Space property, lowercasing is
// the full locale-independent mapping, equality is canonical equivalence, and lengths
// Music limits are UTF-16 code units.
namespace TextRules {

// The user-perceived characters of a text, in order.
[[nodiscard]] QList<QStringView> graphemes(QStringView text);

// The length in code units of the first user-perceived character (0 for an empty text).
[[nodiscard]] qsizetype firstGraphemeLength(QStringView text);

// The code units at the start of a user-perceived character taken by characters that only
// join onto what follows them (Unicode's Prepend class, such as the Arabic number signs
// U+0600...U+0605); 0 for most characters. What follows them is a character of its own
// for every other rule.
[[nodiscard]] qsizetype prependedLength(QStringView grapheme);

// The offset of the first code unit that is half of a surrogate pair without its other
// half, or -1.
[[nodiscard]] qsizetype firstUnpairedSurrogate(QStringView text);

// The text with each unpaired surrogate replaced by U+FFFD, one code unit for one, so
// offsets into it are offsets into the text. Pattern matching refuses such text as a
// whole; matching this copy finds what the valid parts hold.
[[nodiscard]] QString withUnpairedSurrogatesReplaced(const QString &text);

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

// A plain space (U+0020) or a tab (U+0009), and nothing else.
[[nodiscard]] inline bool isSpaceOrTab(QChar c) { return c == u' ' || c == u'\t'; }

// Trims plain spaces and tabs from both ends; every other character stays.
[[nodiscard]] QString trimmedSpacesAndTabs(QStringView text);

// Canonical equivalence: equal once both are in the same normalisation form.
[[nodiscard]] bool canonicallyEqual(const QString &a, const QString &b);

// The canonically composed form, used wherever a text is hashed or ordered.
[[nodiscard]] QString composed(const QString &text);

// The rank of a UTF-16 code unit that turns code-unit order into code-point order: code
// units order U+E000...U+FFFF after the surrogates, which stand for the supplementary
// planes above them, so the surrogates are lifted above the Basic Multilingual Plane.
[[nodiscard]] constexpr int codePointRank(char16_t unit)
{
    if (unit >= 0xE000)
        return unit - 0x0800; // U+E000...U+FFFF move down to make room
    if (unit >= 0xD800)
        return unit + 0x2000; // surrogates: the supplementary planes, above the BMP
    return unit;
}

// The texts' code points compared one by one, as they stand (not composed).
[[nodiscard]] std::strong_ordering codePointOrder(QStringView a, QStringView b);

// Plain text order: the code points of the composed texts compared one by one.
[[nodiscard]] bool plainTextLess(const QString &a, const QString &b);

// Length in UTF-16 code units, the unit Music's limits count.
[[nodiscard]] inline qsizetype utf16Length(QStringView text) { return text.size(); }

} // namespace TextRules
