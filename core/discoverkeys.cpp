#include "discoverkeys.h"

#include "catalogmatcher.h"
#include "textrules.h"

#include <QMap>
#include <QRegularExpression>

#include <string_view>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace Discover {

namespace {

// Compiled once during the thread-safe static initialisation; later matches from any
// thread only read it.
QRegularExpression optimized(QRegularExpression pattern)
{
    pattern.optimize();
    return pattern;
}

// The separator of featured or joint artists and everything after it. Unicode properties
// on, so \s is any white space and \b sees letters of every script as word characters.
const QRegularExpression &featuredPart()
{
    static const QRegularExpression pattern = optimized(QRegularExpression(
        QStringLiteral(R"((?i)\s*(,|&|\+|/|\bfeat\.?|\bft\.|\bfeaturing\b|\bwith\b|\bvs\.?|\bx\b|\band\b).*$)"),
        QRegularExpression::UseUnicodePropertiesOption));
    return pattern;
}

// A song key whose title ends in a space and a two-digit number or a year 1900-2099; the
// first capture is the key without it. At least one character must precede "|".
const QRegularExpression &yearSuffix()
{
    static const QRegularExpression pattern =
        optimized(QRegularExpression(QStringLiteral(R"(^(.+\|.*\S)\s(?:\d{2}|19\d{2}|20\d{2})$)")));
    return pattern;
}

// Whether the key ends in a space and two or four digits, the only keys yearSuffix() can
// match: most titles do not end in a number, and those skip the pattern.
bool mayEndInYear(QStringView key)
{
    qsizetype digits = 0;
    while (digits < key.size() && key.at(key.size() - 1 - digits).isDigit())
        ++digits;
    return (digits == 2 || digits == 4) && digits < key.size() && key.at(key.size() - 1 - digits) == u' ';
}

} // namespace

QString artistKey(const QString &artist)
{
    // The pattern would refuse a text with an unpaired surrogate; no key has such a letter.
    const QString credit = TextRules::withUnpairedSurrogatesReplaced(artist);
    QString main = credit;
    const QRegularExpressionMatch featured = featuredPart().match(credit);
    if (featured.hasMatch())
        main.truncate(featured.capturedStart());
    // A credit that begins with a separator word ("Featherlight", "X Vibe") is read whole.
    QStringList words = CatalogMatcher::artistTokens(main.isEmpty() ? credit : main);
    if (words.isEmpty())
        words = CatalogMatcher::artistTokens(credit);
    return words.join(u' ');
}

QString songKey(const QString &artist, const QString &title)
{
    return artistKey(artist) + u'|' + CatalogMatcher::baseTitle(title);
}

QHash<QString, QStringList> versionIndex(const QList<VersionSource> &songs)
{
    QHash<QString, QStringList> index;
    index.reserve(songs.size());
    // A library repeats its artists: each credit is read once. The table holds views of
    // the songs' own texts, which outlive it, and hashes them with the standard library.
    std::unordered_map<std::u16string_view, QString> artistKeys;
    for (const VersionSource &song : songs) {
        const QStringView artist(song.artist);
        const std::u16string_view credit(artist.utf16(), size_t(artist.size()));
        auto known = artistKeys.find(credit);
        if (known == artistKeys.end())
            known = artistKeys.emplace(credit, artistKey(song.artist)).first;
        index[known->second + u'|' + CatalogMatcher::baseTitle(song.title)].append(song.id);
    }

    // Joined key -> the key without its year. Ordered, so that the IDs of several years of
    // one song are appended in one fixed order.
    QMap<QString, QString> joined;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (!mayEndInYear(it.key()))
            continue;
        const QRegularExpressionMatch match = yearSuffix().match(it.key());
        if (!match.hasMatch())
            continue;
        QString base = match.captured(1);
        if (index.contains(base))
            joined.insert(it.key(), std::move(base));
    }
    if (joined.isEmpty())
        return index;

    // A base key can be joined in turn ("tide 19 99" to "tide 19" to "tide"); the songs of
    // the whole chain gather under its last key, which holds no year.
    const auto rootOf = [&joined](QString key) {
        for (auto next = joined.constFind(key); next != joined.cend(); next = joined.constFind(key))
            key = next.value();
        return key;
    };
    QMap<QString, QStringList> joinedSongs;
    for (auto it = joined.cbegin(); it != joined.cend(); ++it)
        joinedSongs.insert(it.key(), index.take(it.key()));
    for (auto it = joined.cbegin(); it != joined.cend(); ++it)
        index[rootOf(it.value())].append(joinedSongs.value(it.key()));
    for (auto it = joined.cbegin(); it != joined.cend(); ++it)
        index.insert(it.key(), index.value(rootOf(it.value())));
    return index;
}

QStringList versionMarkers(const QString &title, const QString &album)
{
    static const QStringList labels{u"Live"_s,         u"Remix"_s,   u"Edit"_s,    u"Acoustic"_s,
                                    u"Demo"_s,         u"Instrumental"_s, u"Karaoke"_s, u"Remaster"_s};
    QStringList result;
    for (VersionMarker marker : CatalogMatcher::versionMarkers(title, album).toList())
        result.append(labels.at(qsizetype(marker)));
    return result;
}

QList<DiscoverCandidate> merge(const QList<QList<DiscoverCandidate>> &lists)
{
    QList<DiscoverCandidate> result;
    QHash<QString, qsizetype> positions; // candidate ID or comparison key -> entry
    for (const QList<DiscoverCandidate> &list : lists) {
        for (const DiscoverCandidate &candidate : list) {
            const QString key = CatalogMatcher::key(candidate.song.artist, candidate.song.title);
            auto found = positions.constFind(candidate.id());
            if (found == positions.cend())
                found = positions.constFind(key);
            if (found == positions.cend()) {
                positions.insert(candidate.id(), result.size());
                positions.insert(key, result.size());
                result.append(candidate);
                continue;
            }
            DiscoverCandidate &entry = result[*found];
            entry.sources.unite(candidate.sources);
            entry.similarity = std::max(entry.similarity, candidate.similarity);
            if (candidate.popularity)
                entry.popularity = std::max(entry.popularity.value_or(0.0), *candidate.popularity);
            for (const QString &reason : candidate.reasons)
                if (!entry.reasons.contains(reason))
                    entry.reasons.append(reason);
            if (!entry.libraryID && candidate.libraryID) {
                entry.libraryID = candidate.libraryID;
                entry.libraryStars = candidate.libraryStars;
            }
            if (entry.isLibraryOnly() && !candidate.isLibraryOnly())
                entry.song = candidate.song;
            const auto isRemaster = [](const CatalogCandidate &song) {
                return CatalogMatcher::versionMarkers(song.title, song.album).contains(VersionMarker::remaster);
            };
            if (isRemaster(entry.song) && !isRemaster(candidate.song))
                entry.song = candidate.song;
        }
    }
    return result;
}

} // namespace Discover
