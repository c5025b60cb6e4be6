#include "catalogmatcher.h"

#include "textrules.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace CatalogMatcher {

namespace {

// Unicode properties on, so \s is any white space and \b sees letters of every script as
// word characters. Each pattern is compiled once during the thread-safe static
// initialisation; later matches from any thread only read it.
QRegularExpression compiled(const QString &pattern)
{
    QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

const QRegularExpression &dashTail()
{
    static const QRegularExpression pattern = compiled(QStringLiteral(u"\\s[-\u2013]\\s.*$"));
    return pattern;
}

const QRegularExpression &featuringTail()
{
    static const QRegularExpression pattern = compiled(QStringLiteral(R"((?i)\b(feat\.?|ft\.|featuring)\s.*$)"));
    return pattern;
}

constexpr std::array<QLatin1StringView, 8> stopWords{
    QLatin1StringView("the"),  QLatin1StringView("and"),       QLatin1StringView("feat"), QLatin1StringView("ft"),
    QLatin1StringView("featuring"), QLatin1StringView("with"), QLatin1StringView("x"),    QLatin1StringView("vs")};

bool isStopWord(QStringView word)
{
    return std::ranges::any_of(stopWords, [word](QLatin1StringView stop) { return word == stop; });
}

bool isAscii(const QString &text)
{
    return std::ranges::all_of(text, [](QChar c) { return c.unicode() < 0x80; });
}

// Case and diacritics folded: the full case mappings, up then down, so that "ß" reads
// "ss" and "ﬁ" reads "fi" (QString::toCaseFolded() maps one character to one), then the
// canonical decomposition, whose combining marks normalize() skips. Plain ASCII text only
// needs lowercasing, which normalize() does as it reads.
QString folded(const QString &text)
{
    if (isAscii(text))
        return text;
    return text.toUpper().toLower().normalized(QString::NormalizationForm_D);
}

// Every part in round or square brackets, from an opening bracket to the first closing
// one after it, replaced by one space. An opening bracket never closed stays.
QString withoutBracketedParts(const QString &title)
{
    QString text;
    text.reserve(title.size());
    bool parenthesisCloses = true;
    bool bracketCloses = true;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        const bool opensPart = (c == u'(' && parenthesisCloses) || (c == u'[' && bracketCloses);
        const qsizetype end = opensPart ? title.indexOf(c == u'(' ? u')' : u']', i + 1) : -1;
        if (end < 0) {
            // Once one is not closed, none after it is.
            if (opensPart)
                (c == u'(' ? parenthesisCloses : bracketCloses) = false;
            text += c;
            continue;
        }
        text += u' ';
        i = end;
    }
    return text;
}

// Removes the first match of the pattern and all after it, leaving one space in its place.
void cutTail(QString &text, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (match.hasMatch())
        text = text.first(match.capturedStart()) + u' ';
}

// Builds the matching form word by word: a separator between two words becomes one space,
// separators at either end none.
class Words
{
public:
    void add(QChar c)
    {
        if (m_separated && !m_text.isEmpty())
            m_text += u' ';
        m_separated = false;
        m_text += c;
    }
    void addWord(QLatin1StringView word)
    {
        separate();
        for (QChar c : word)
            add(c);
        separate();
    }
    void separate() { m_separated = true; }
    void reserve(qsizetype size) { m_text.reserve(size); }
    [[nodiscard]] QString text() && { return std::move(m_text); }

private:
    QString m_text;
    bool m_separated = false;
};

} // namespace

QString normalize(const QString &text)
{
    const QString source = folded(text);
    Words words;
    words.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const char16_t unit = source.at(i).unicode();
        if (unit >= u'a' && unit <= u'z')
            words.add(QChar(unit));
        else if (unit >= u'A' && unit <= u'Z')
            words.add(QChar(unit - u'A' + u'a'));
        else if (unit >= u'0' && unit <= u'9')
            words.add(QChar(unit));
        else if (unit == u'\'' || unit == u'\u2019')
            continue; // "Don't" and "Don’t" both read "dont"
        else if (unit == u'&')
            words.addWord(QLatin1StringView("and"));
        else {
            char32_t codePoint = unit;
            if (QChar::isHighSurrogate(unit) && i + 1 < source.size() && source.at(i + 1).isLowSurrogate())
                codePoint = QChar::surrogateToUcs4(unit, source.at(++i).unicode());
            // Diacritics that the decomposition split off are dropped; anything else separates.
            if (QChar::category(codePoint) != QChar::Mark_NonSpacing)
                words.separate();
        }
    }
    return std::move(words).text();
}

QStringList artistTokens(const QString &artist)
{
    QStringList words = normalize(artist).split(u' ', Qt::SkipEmptyParts);
    words.removeIf([](const QString &word) { return isStopWord(word); });
    std::ranges::sort(words);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

QString baseTitle(const QString &title)
{
    // Most titles carry no decoration; one look at their characters tells which steps apply.
    bool brackets = false;
    bool dash = false;
    bool featuring = false; // "fe" or "ft" in any case
    for (qsizetype i = 0; i < title.size(); ++i) {
        const char16_t c = title.at(i).unicode();
        brackets = brackets || c == u'(' || c == u'[';
        dash = dash || c == u'-' || c == u'\u2013';
        if ((c == u'f' || c == u'F') && i + 1 < title.size()) {
            const char16_t next = title.at(i + 1).unicode() | 0x20;
            featuring = featuring || next == u'e' || next == u't';
        }
    }
    if (!brackets && !dash && !featuring)
        return normalize(title);

    QString text = brackets ? withoutBracketedParts(title) : title;
    // The patterns refuse a text holding an unpaired surrogate as a whole; such a code unit
    // is no letter of the result, so a replacement character does as well.
    text = TextRules::withUnpairedSurrogatesReplaced(text);
    if (dash)
        cutTail(text, dashTail());
    if (featuring)
        cutTail(text, featuringTail());
    return normalize(text);
}

} // namespace CatalogMatcher
