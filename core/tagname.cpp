#include "tagname.h"

#include "textrules.h"

namespace TagName {

const QString &forbiddenCharacters()
{
    static const QString set = QStringLiteral("+~;[]");
    return set;
}

namespace {

bool isAscii(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

bool holdsForbidden(QStringView character)
{
    for (QChar c : character) {
        if (forbiddenCharacters().contains(c))
            return true;
    }
    return false;
}

} // namespace

QString compact(const QString &name)
{
    QString result;
    result.reserve(name.size());
    if (isAscii(name)) {
        // In ASCII every character stands alone (CR LF is whitespace either way).
        for (QChar c : name) {
            if (c != u'-' && !c.isSpace())
                result.append(c);
        }
        return result;
    }
    for (QStringView character : TextRules::graphemes(name)) {
        if (character == u"-" || TextRules::isWhiteSpaceCharacter(character))
            continue;
        result.append(character);
    }
    return result;
}

std::expected<QString, ValidationError> validate(const QString &name)
{
    QString compacted = compact(name);
    if (compacted.isEmpty())
        return std::unexpected(ValidationError::empty());
    for (QStringView character : TextRules::graphemes(compacted)) {
        if (holdsForbidden(character))
            return std::unexpected(ValidationError::forbiddenCharacter(character.toString()));
    }
    return compacted;
}

bool isValid(const QString &name)
{
    return validate(name).has_value();
}

} // namespace TagName
