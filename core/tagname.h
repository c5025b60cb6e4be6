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
    };

    Kind kind = Kind::empty;
    QString character;

    [[nodiscard]] static ValidationError forbiddenCharacter(QString character)
    {
        return {Kind::forbiddenCharacter, std::move(character)};
    }
    [[nodiscard]] static ValidationError empty() { return {Kind::empty, {}}; }

    [[nodiscard]] bool operator==(const ValidationError &other) const = default;
};

// The characters a tag name may never hold: the two marks, the separator and the
// block's brackets.
[[nodiscard]] const QString &forbiddenCharacters();

// The name with every whitespace character and every "-" (U+002D only) removed, walked
// one user-perceived character at a time; case and everything else kept.
[[nodiscard]] QString compact(const QString &name);

// The compact form of a name that may be written as a tag, or why not. A character
// counts as forbidden when it holds one of the forbidden characters (a bracket carrying
// a combining mark would still break a block).
[[nodiscard]] std::expected<QString, ValidationError> validate(const QString &name);

[[nodiscard]] bool isValid(const QString &name);

} // namespace TagName
