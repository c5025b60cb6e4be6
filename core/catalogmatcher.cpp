#include "catalogmatcher.h"

#include "textrules.h"
#include "track.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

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


// The parts of a title that may announce a version: the text inside each pair of round
// or square brackets, then the tail after the first dash between spaces.
const QRegularExpression &bracketedPart()
{
    static const QRegularExpression pattern = compiled(QStringLiteral(R"(\(([^)]*)\)|\[([^\]]*)\])"));
    return pattern;
}

const QRegularExpression &dashSeparator()
{
    static const QRegularExpression pattern = compiled(QStringLiteral(u"\\s[-\u2013]\\s"));
    return pattern;
}

struct MarkerWords
{
    VersionMarker marker;
    QList<QString> phrases; // each with a space on both sides
};

const QList<MarkerWords> &markerWords()
{
    static const QList<MarkerWords> table = [] {
        const QList<std::pair<VersionMarker, QStringList>> words{
            {VersionMarker::live, {QStringLiteral("live")}},
            {VersionMarker::mix,
             {QStringLiteral("remix"), QStringLiteral("mix"), QStringLiteral("12in"), QStringLiteral("12 inch"),
              QStringLiteral("12"), QStringLiteral("extended"), QStringLiteral("club"), QStringLiteral("dub"),
              QStringLiteral("maxi")}},
            {VersionMarker::edit,
             {QStringLiteral("radio edit"), QStringLiteral("edit"), QStringLiteral("single version"),
              QStringLiteral("7"), QStringLiteral("7in"), QStringLiteral("short version")}},
            {VersionMarker::acoustic, {QStringLiteral("acoustic"), QStringLiteral("unplugged")}},
            {VersionMarker::demo, {QStringLiteral("demo")}},
            {VersionMarker::instrumental, {QStringLiteral("instrumental")}},
            {VersionMarker::karaoke, {QStringLiteral("karaoke")}},
            {VersionMarker::remaster, {QStringLiteral("remaster"), QStringLiteral("remastered")}},
        };
        QList<MarkerWords> result;
        for (const auto &[marker, phrases] : words) {
            MarkerWords entry{marker, {}};
            for (const QString &phrase : phrases)
                entry.phrases.append(u' ' + phrase + u' ');
            result.append(entry);
        }
        return result;
    }();
    return table;
}

// The distinct words of a normalised text, sorted: a set for Jaccard similarities.
QStringList wordSet(const QString &normalised)
{
    QStringList words = normalised.split(u' ', Qt::SkipEmptyParts);
    std::ranges::sort(words);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Of two sorted sets: 0 when either is empty, else |X ∩ Y| / |X ∪ Y|.
double jaccard(const QStringList &x, const QStringList &y)
{
    if (x.isEmpty() || y.isEmpty())
        return 0.0;
    qsizetype common = 0;
    auto a = x.cbegin();
    auto b = y.cbegin();
    while (a != x.cend() && b != y.cend()) {
        const int order = a->compare(*b);
        if (order == 0) {
            ++common;
            ++a;
            ++b;
        } else if (order < 0) {
            ++a;
        } else {
            ++b;
        }
    }
    return double(common) / double(x.size() + y.size() - common);
}

bool isSubset(const QStringList &inner, const QStringList &outer)
{
    return std::ranges::includes(outer, inner);
}

QString withoutSpaces(QString text)
{
    text.remove(u' ');
    return text;
}

// Scores compare with a little room: sums of the weights are not exact in binary.
constexpr double tolerance = 1e-9;
bool atLeast(double value, double bound) { return value >= bound - tolerance; }

constexpr double nearTopBand = 0.03;
constexpr double markerPenalty = 0.25;
constexpr double unknownDurationTerm = 0.075;
constexpr double sureDurationGap = 3.0;

// One song's side of a comparison, worked out once per song rather than per candidate.
struct Side
{
    explicit Side(const QString &title, const QString &artist, const QString &album, std::optional<double> length)
        : strippedTitle(baseTitle(title))
        , artist(artistTokens(artist))
        , albumWords(wordSet(baseTitle(album)))
        , markers(versionMarkers(title, album))
        , duration(length && *length > 0 ? length : std::nullopt)
    {
    }
    QString strippedTitle;
    QStringList artist;
    QStringList albumWords;
    VersionMarkers markers;
    std::optional<double> duration;
};

double titleSimilarityOfStripped(const QString &a, const QString &b)
{
    if (a == b || withoutSpaces(a) == withoutSpaces(b))
        return 1.0;
    return jaccard(wordSet(a), wordSet(b));
}

double artistSimilarityOfTokens(const QStringList &a, const QStringList &b)
{
    if (a == b)
        return 1.0;
    if (!a.isEmpty() && !b.isEmpty() && (isSubset(a, b) || isSubset(b, a)))
        return 0.9;
    return jaccard(a, b);
}

struct Comparison
{
    std::optional<double> score;
    double title = 0.0;
    double artist = 0.0;
    int differingMarkers = 0;
    bool lengthsClose = false; // both known and within 3 s
};

Comparison compare(const Side &song, const Side &candidate)
{
    Comparison c;
    double durationTerm = unknownDurationTerm;
    if (song.duration && candidate.duration) {
        const double gap = std::abs(*song.duration - *candidate.duration);
        if (gap > 30.0)
            return c;
        c.lengthsClose = gap <= sureDurationGap;
        durationTerm = gap <= 3.0 ? 0.15 : gap <= 8.0 ? 0.105 : gap <= 20.0 ? 0.045 : 0.0;
    }
    c.title = titleSimilarityOfStripped(song.strippedTitle, candidate.strippedTitle);
    c.artist = artistSimilarityOfTokens(song.artist, candidate.artist);
    const double album = jaccard(song.albumWords, candidate.albumWords);
    VersionMarkers differing = song.markers.symmetricDifference(candidate.markers);
    differing.remove(VersionMarker::remaster);
    c.differingMarkers = differing.count();
    c.score = durationTerm + (0.45 * c.title + 0.3 * c.artist + 0.1 * album) - markerPenalty * c.differingMarkers;
    return c;
}

std::optional<MatchConfidence> confidenceOf(const Comparison &c, double score)
{
    if (c.differingMarkers > 0)
        return atLeast(score, 0.55) ? std::optional(MatchConfidence::unverified) : std::nullopt;
    if (c.lengthsClose && atLeast(c.title, 0.9) && atLeast(c.artist, 0.8) && atLeast(score, 0.85))
        return MatchConfidence::sure;
    if (atLeast(score, 0.7))
        return MatchConfidence::likely;
    if (atLeast(score, 0.55))
        return MatchConfidence::unverified;
    return std::nullopt;
}

Side sideOf(const Track &track)
{
    return Side(track.title, track.artist, track.album, track.duration);
}

Side sideOf(const CatalogCandidate &candidate)
{
    return Side(candidate.title, candidate.artist, candidate.album, candidate.duration);
}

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

QString key(const QString &artist, const QString &title)
{
    return artistTokens(artist).join(u' ') + u'|' + baseTitle(title);
}

QString libraryKey(const QString &title, const QString &artist, const QString &album)
{
    return normalize(title) + u'|' + normalize(artist) + u'|' + normalize(album);
}

QString searchTerm(const Track &track)
{
    return baseTitle(track.title) + u' ' + normalize(track.artist);
}

double titleSimilarity(const QString &a, const QString &b)
{
    return titleSimilarityOfStripped(baseTitle(a), baseTitle(b));
}

double artistSimilarity(const QString &a, const QString &b)
{
    return artistSimilarityOfTokens(artistTokens(a), artistTokens(b));
}

VersionMarkers versionMarkers(const QString &title, const QString &album)
{
    VersionMarkers found;
    const bool mayHaveParts = std::ranges::any_of(
        title, [](QChar c) { return c == u'(' || c == u'[' || c == u'-' || c == u'\u2013'; });
    if (mayHaveParts) {
        const QString text = TextRules::withUnpairedSurrogatesReplaced(title);
        QStringList parts;
        for (const QRegularExpressionMatch &match : bracketedPart().globalMatch(text))
            parts.append(normalize(match.hasCaptured(1) ? match.captured(1) : match.captured(2)));
        const QRegularExpressionMatch dash = dashSeparator().match(text);
        if (dash.hasMatch())
            parts.append(normalize(text.sliced(dash.capturedEnd())));
        const QString spaced = u' ' + parts.join(u' ') + u' ';
        for (const MarkerWords &entry : markerWords()) {
            if (std::ranges::any_of(entry.phrases, [&](const QString &w) { return spaced.contains(w); }))
                found.insert(entry.marker);
        }
    }
    if (!album.isEmpty()) {
        const QString q = u' ' + normalize(album) + u' ';
        if ((q.contains(u" live ") && !q.startsWith(u" live ")) || q.endsWith(u" live ") || q.contains(u" live at ")
            || q.contains(u" live in "))
            found.insert(VersionMarker::live);
    }
    return found;
}

std::optional<double> score(const CatalogCandidate &candidate, const Track &track)
{
    return compare(sideOf(track), sideOf(candidate)).score;
}

std::optional<MatchConfidence> confidence(const CatalogCandidate &candidate, const Track &track, double score)
{
    return confidenceOf(compare(sideOf(track), sideOf(candidate)), score);
}

std::optional<Result> rank(const QList<CatalogCandidate> &candidates, const Track &track)
{
    const Side song = sideOf(track);
    struct Scored
    {
        const CatalogCandidate *candidate;
        Comparison comparison;
        bool remaster;
    };
    QList<Scored> scored;
    double top = 0.0;
    for (const CatalogCandidate &candidate : candidates) {
        const Side side = sideOf(candidate);
        const Comparison comparison = compare(song, side);
        if (!comparison.score)
            continue;
        top = scored.isEmpty() ? *comparison.score : std::max(top, *comparison.score);
        scored.append({&candidate, comparison, side.markers.contains(VersionMarker::remaster)});
    }
    const Scored *choice = nullptr;
    for (const Scored &entry : scored) {
        const double s = *entry.comparison.score;
        if (!atLeast(s, top - nearTopBand))
            continue;
        if (!choice) {
            choice = &entry;
            continue;
        }
        if (choice->remaster != entry.remaster) {
            if (choice->remaster)
                choice = &entry;
            continue;
        }
        const std::optional<int> year = entry.candidate->releaseYear;
        const std::optional<int> chosenYear = choice->candidate->releaseYear;
        if (year && (!chosenYear || *year < *chosenYear))
            choice = &entry;
        else if (year == chosenYear && s > *choice->comparison.score)
            choice = &entry;
    }
    if (!choice)
        return std::nullopt;
    const double s = *choice->comparison.score;
    const auto sureness = confidenceOf(choice->comparison, s);
    if (!sureness)
        return std::nullopt;
    return Result{*choice->candidate, s, *sureness};
}

} // namespace CatalogMatcher
