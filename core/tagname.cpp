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

void appendCompacted(QStringView text, QString &result)
{
    for (QStringView character : TextRules::graphemes(text)) {
        if (const qsizetype prepended = TextRules::prependedLength(character)) {
            // "\u0600 " is one character to the segmentation, but the reader trims the
            // space; the rest is compacted as if it stood alone.
            result.append(character.first(prepended));
            appendCompacted(character.sliced(prepended), result);
            continue;
        }
        if (character == u"-" || TextRules::isWhiteSpaceCharacter(character))
            continue;
        result.append(character);
    }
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
    appendCompacted(name, result);
    // How a text falls into characters can depend on what stands before: taking a space
    // out can make what follows it one character or several (a hyphen after a virama
    // that a space kept apart, say). Compacting again until nothing more goes makes the
    // compact form of a compact form itself; each pass only takes characters out.
    for (;;) {
        QString again;
        again.reserve(result.size());
        appendCompacted(result, again);
        if (again.size() == result.size())
            break;
        result = std::move(again);
    }
    return result;
}

std::expected<QString, ValidationError> validate(const QString &name)
{
    QString compacted = compact(name);
    if (compacted.isEmpty())
        return std::unexpected(ValidationError::empty());
    if (compacted.contains(QChar(0)))
        return std::unexpected(ValidationError::nullCharacter());
    if (isAscii(compacted)) {
        // Every character stands alone, none joins the mark, and no surrogate is there.
        for (QChar c : std::as_const(compacted)) {
            if (forbiddenCharacters().contains(c))
                return std::unexpected(ValidationError::forbiddenCharacter(QString(c)));
        }
        return compacted;
    }
    if (const qsizetype at = TextRules::firstUnpairedSurrogate(compacted); at >= 0)
        return std::unexpected(ValidationError::unpairedSurrogate(compacted.sliced(at, 1)));
    const QList<QStringView> characters = TextRules::graphemes(compacted);
    for (QStringView character : characters) {
        if (holdsForbidden(character))
            return std::unexpected(ValidationError::forbiddenCharacter(character.toString()));
    }
    // Written after its mark, the name must start a character of its own, or the reader
    // takes the mark and that character together for no mark at all. Both marks are
    // plain symbols that segmentation treats alike, so one stands for the two.
    const QString written = u'+' + compacted;
    if (TextRules::firstGraphemeLength(written) != 1)
        return std::unexpected(ValidationError::joinsTheMark(characters.first().toString()));
    return compacted;
}

bool isValid(const QString &name)
{
    return validate(name).has_value();
}

} // namespace TagName
