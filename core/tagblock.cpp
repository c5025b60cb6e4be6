#include "tagblock.h"

#include "namekey.h"
#include "tagname.h"
#include "textrules.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace TagBlock {

namespace {

constexpr QStringView opening = u"[tags:";
constexpr QChar closing = u']';

// Keeps one entry per name: the later mark wins and takes the later position.
QList<TagEntry> collapsed(QList<TagEntry> given)
{
    const qsizetype count = given.size();
    QList<NameKey> keys;
    keys.reserve(count);
    for (const TagEntry &entry : std::as_const(given))
        keys.append(entry.key());
    // Whether a later entry has the same name. A block of a few entries (nearly every
    // block) is searched directly; a long one through a hash, so that reading it stays
    // linear in its length.
    std::vector<bool> replaced(size_t(count), false);
    bool anyReplaced = false;
    if (count <= 32) {
        for (qsizetype i = 0; i < count; ++i) {
            for (qsizetype j = i + 1; j < count && !replaced[size_t(i)]; ++j)
                replaced[size_t(i)] = keys.at(j) == keys.at(i);
            anyReplaced = anyReplaced || replaced[size_t(i)];
        }
    } else {
        QHash<NameKey, qsizetype> last;
        last.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            last.insert(keys.at(i), i);
        for (qsizetype i = 0; i < count; ++i) {
            replaced[size_t(i)] = last.value(keys.at(i)) != i;
            anyReplaced = anyReplaced || replaced[size_t(i)];
        }
    }
    if (!anyReplaced)
        return given;
    QList<TagEntry> entries;
    for (qsizetype i = 0; i < count; ++i) {
        if (!replaced[size_t(i)])
            entries.append(std::move(given[i]));
    }
    return entries;
}

// Joins two texts where a block is added or taken away: spaces and tabs at the seam
// become one space, or nothing after a line break.
QString seamJoin(QStringView left, QStringView right)
{
    while (!right.isEmpty() && TextRules::isSpaceOrTab(right.front()))
        right = right.sliced(1);
    if (left.isEmpty())
        return right.toString();
    while (!left.isEmpty() && TextRules::isSpaceOrTab(left.back()))
        left.chop(1);
    if (left.isEmpty() || right.isEmpty())
        return left.toString() + right;
    // The last code unit decides: CR LF ends in LF, and nothing combines with a break.
    if (TextRules::isLineBreak(left.back()))
        return left + right;
    return left + u' ' + right;
}

} // namespace

Span findBlock(const QString &comment)
{
    Span span;
    span.open = comment.indexOf(opening, 0, Qt::CaseInsensitive);
    if (span.open >= 0)
        span.close = comment.indexOf(closing, span.open + opening.size());
    return span;
}

QStringView inner(const QString &comment, Span span)
{
    const qsizetype innerStart = span.open + opening.size();
    return QStringView(comment).sliced(innerStart, span.close - innerStart);
}

ParsedComment parse(const QString &comment)
{
    ParsedComment result;
    result.textBefore = comment;
    const Span span = findBlock(comment);
    if (span.open < 0)
        return result;
    if (span.close < 0) {
        result.isMalformed = true;
        return result;
    }

    QList<TagEntry> read;
    for (QStringView piece : inner(comment, span).split(u';', Qt::SkipEmptyParts)) {
        const QString token = TextRules::trimmedWhiteSpace(piece);
        if (token.isEmpty())
            continue;
        const qsizetype markLength = TextRules::firstGraphemeLength(token);
        const QStringView markText = QStringView(token).first(markLength);
        TagMark mark;
        if (markText == u"+") {
            mark = TagMark::has;
        } else if (markText == u"~") {
            mark = TagMark::isNot;
        } else {
            result.ignoredTokens.append(token);
            continue;
        }
        const auto name = TagName::validate(
            TextRules::trimmedHorizontalSpace(QStringView(token).sliced(markLength)));
        if (!name) {
            result.ignoredTokens.append(token);
            continue;
        }
        read.append(TagEntry(*name, mark));
    }
    result.entries = collapsed(std::move(read));

    result.hasBlock = true;
    result.textBefore = comment.first(span.open);
    result.textAfter = comment.sliced(span.close + 1);
    return result;
}

std::optional<QString> render(const QList<TagEntry> &entries)
{
    if (entries.isEmpty())
        return std::nullopt;
    QStringList written;
    written.reserve(entries.size());
    for (const TagEntry &entry : entries)
        written.append(symbol(entry.mark) + entry.name + u';');
    return QStringLiteral("[tags: ") + written.join(u' ') + u']';
}

std::expected<QString, TagWriteError> write(const QList<TagEntry> &entries, const QString &into)
{
    // Each name is written in the form the reader takes it in (its validated compact
    // form), never as given: a name carrying whitespace the reader trims would otherwise
    // read back as something else, or as nothing.
    QList<TagEntry> checked;
    checked.reserve(entries.size());
    for (const TagEntry &entry : entries) {
        const auto name = TagName::validate(entry.name);
        if (!name)
            return std::unexpected(TagWriteError::invalidName(entry.name));
        TagEntry &written = checked.emplace_back(entry);
        written.name = *name;
    }

    const ParsedComment parsed = parse(into);
    if (parsed.isMalformed)
        return std::unexpected(TagWriteError::malformedExistingBlock());
    if (parsed.hasBlock) {
        // A block without its own "]" runs on to the "]" of later bracketed text such as
        // a release marker; rewriting that span would delete the user's text with it.
        if (inner(into, findBlock(into)).contains(u'['))
            return std::unexpected(TagWriteError::malformedExistingBlock());
    }

    const std::optional<QString> block = render(collapsed(std::move(checked)));
    QString result;
    if (parsed.hasBlock)
        result = block ? parsed.textBefore + *block + parsed.textAfter
                       : seamJoin(parsed.textBefore, parsed.textAfter);
    else
        result = block ? seamJoin(into, *block) : into;

    const qsizetype length = TextRules::utf16Length(result);
    if (length > commentLimit)
        return std::unexpected(TagWriteError::tooLong(length, commentLimit));
    return result;
}

} // namespace TagBlock
