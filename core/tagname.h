#pragma once

#include <QString>

#include <expected>

// Operations on name texts: the compact form written into tag blocks and the rule for
// which names may be written there at all.
namespace TagName {

// Why a name cannot be written as a tag. No message text: callers word it.
struct ValidationError
{
    enum class Kind {
        forbiddenCharacter, // `character` holds the offending user-perceived character
        empty,              // nothing is left once whitespace and hyphens are taken out
        joinsTheMark,       // `character`, the name's first, would join onto the mark before it
        unpairedSurrogate,  // `character` holds half of a surrogate pair without its other half
        nullCharacter,      // `character` holds U+0000, which no script text can carry to the player
    };

    Kind kind = Kind::empty;
    QString character;

    [[nodiscard]] static ValidationError forbiddenCharacter(QString character)
    {
        return {Kind::forbiddenCharacter, std::move(character)};
    }
    [[nodiscard]] static ValidationError empty() { return {Kind::empty, {}}; }
    [[nodiscard]] static ValidationError joinsTheMark(QString character)
    {
        return {Kind::joinsTheMark, std::move(character)};
    }
    [[nodiscard]] static ValidationError unpairedSurrogate(QString character)
    {
        return {Kind::unpairedSurrogate, std::move(character)};
    }

    [[nodiscard]] static ValidationError nullCharacter() { return {Kind::nullCharacter, QString(QChar(0))}; }

    [[nodiscard]] bool operator==(const ValidationError &other) const = default;
};

// The characters a tag name may never hold: the two marks, the separator and the
// block's brackets.
[[nodiscard]] const QString &forbiddenCharacters();

// The name with every whitespace character and every "-" (U+002D only) removed, walked
// one user-perceived character at a time; case and everything else kept. Characters that
// only join onto what follows them (see TextRules::prependedLength) are kept, and what
// follows them is judged on its own, so no whitespace is kept and the compact form of a
// compact form is itself.
[[nodiscard]] QString compact(const QString &name);

// The compact form of a name that may be written as a tag, or why not: only a name that
// reads back from a block exactly as written. A character counts as forbidden when it
// holds one of the forbidden characters (a bracket carrying a combining mark would still
// break a block); a first character that would join onto the mark written before it (a
// combining mark, a joiner, a variation selector), an unpaired surrogate and U+0000 (the
// player's script channel ends a text there, so no write could ever carry the name) are
// refused.
[[nodiscard]] std::expected<QString, ValidationError> validate(const QString &name);

[[nodiscard]] bool isValid(const QString &name);

} // namespace TagName
