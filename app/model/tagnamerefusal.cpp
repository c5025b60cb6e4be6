/*
 * Turns a tag name's validation error into the sentence shown to the user.
 */
#include "tagnamerefusal.h"

QString tagNameRefusal(const TagName::ValidationError &error)
{
    using Kind = TagName::ValidationError::Kind;
    // Empty names and forbidden characters break out to the shared sentence at the end. Having no
    // default lets a compiler warn when a new kind is left out.
    switch (error.kind) {
    case Kind::empty:
    case Kind::forbiddenCharacter: break;
    case Kind::joinsTheMark:
        return QStringLiteral("Names can't start with a mark that joins the character before it, such as an accent "
                              "or a joiner");
    case Kind::unpairedSurrogate:
        return QStringLiteral("Names can't hold a broken character (half of a surrogate pair)");
    case Kind::nullCharacter:
        return QStringLiteral("Names can't hold the null character (U+0000)");
    }
    return QStringLiteral("Names can't be empty or contain + ~ ; [ ]");
}
