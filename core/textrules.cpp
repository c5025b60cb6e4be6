#include "textrules.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace TextRules {

QList<QStringView> graphemes(QStringView text)
{
    QList<QStringView> result;
    if (text.isEmpty())
        return result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        result.append(text.sliced(start, end - start));
        start = end;
    }
    return result;
}

qsizetype firstGraphemeLength(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    const qsizetype end = finder.toNextBoundary();
    return end == -1 ? text.size() : end;
}

qsizetype prependedLength(QStringView grapheme)
{
    // Qt offers no Grapheme_Cluster_Break property; a character that joins onto a letter
    // placed after it is a Prepend character by the segmentation rules themselves, which
    // keeps this test in step with the segmentation graphemes() uses.
    qsizetype length = 0;
    while (length < grapheme.size()) {
        const qsizetype units = QChar::isHighSurrogate(grapheme.at(length).unicode())
                && length + 1 < grapheme.size() && grapheme.at(length + 1).isLowSurrogate()
            ? 2
            : 1;
        if (length + units == grapheme.size())
            break; // the last code point: nothing of this character follows it
        const QString probe = grapheme.sliced(length, units) + u'a';
        if (firstGraphemeLength(probe) != probe.size())
            break;
        length += units;
    }
    return length;
}

qsizetype firstUnpairedSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return i;
    }
    return -1;
}

QString withUnpairedSurrogatesReplaced(const QString &text)
{
    qsizetype at = firstUnpairedSurrogate(text);
    if (at < 0)
        return text;
    QString result = text;
    while (at >= 0) {
        result[at] = QChar::ReplacementCharacter;
        const qsizetype next = firstUnpairedSurrogate(QStringView(result).sliced(at + 1));
        at = next < 0 ? -1 : at + 1 + next;
    }
    return result;
}

bool isWhiteSpace(char32_t codePoint)
{
    // White_Space is exactly the separators (Zs, Zl, Zp) plus the controls 9...13 and
    // NEL, which is what QChar::isSpace tests.
    return QChar::isSpace(codePoint);
}

bool isWhiteSpaceCharacter(QStringView grapheme)
{
    if (grapheme.isEmpty())
        return false;
    char32_t first = grapheme.front().unicode();
    if (grapheme.size() > 1 && QChar::isHighSurrogate(first)
        && grapheme.at(1).isLowSurrogate())
        first = QChar::surrogateToUcs4(grapheme.at(0), grapheme.at(1));
    return isWhiteSpace(first);
}

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

namespace {

// Every character these trims test lies in the Basic Multilingual Plane, so a code unit
// test never splits a surrogate pair.
template<typename Predicate>
QString trimmedBy(QStringView text, Predicate drop)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && drop(text.at(begin)))
        ++begin;
    while (end > begin && drop(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace

QString trimmedWhiteSpace(QStringView text)
{
    return trimmedBy(text, [](QChar c) { return c.isSpace(); });
}

QString trimmedHorizontalSpace(QStringView text)
{
    return trimmedBy(text, isHorizontalSpace);
}

QString trimmedSpacesAndTabs(QStringView text)
{
    return trimmedBy(text, isSpaceOrTab);
}

bool canonicallyEqual(const QString &a, const QString &b)
{
    return a == b || composed(a) == composed(b);
}

QString composed(const QString &text)
{
    // Below U+0300 there are no combining marks and no characters that composition
    // changes, so such a text is already composed: the common case costs one scan.
    for (QChar c : text) {
        if (c.unicode() >= 0x0300)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

std::strong_ordering codePointOrder(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return codePointRank(x) <=> codePointRank(y);
    }
    return a.size() <=> b.size();
}

bool plainTextLess(const QString &a, const QString &b)
{
    return codePointOrder(composed(a), composed(b)) < 0;
}

} // namespace TextRules
