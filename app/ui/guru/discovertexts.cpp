/*
 * Builds the words, labels and small display decisions of the Discover window from plain values
 * passed in. The functions change nothing outside themselves, so they can be called in any order
 * and give the same answer for the same input. Many of the lines collect their parts in a list and
 * join them with a separator, which keeps a missing part from leaving a stray mark, and pass song
 * and artist names through shownName first. The playlist name functions belong together:
 * limitName, defaultName and freeNamePrefix share one length limit and one way of cutting text.
 */
#include "discovertexts.h"

#include "plural.h"


#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace DiscoverTexts {

QString seedsDescription(const QList<GuruDiscover::Seed> &seeds)
{
    QStringList parts;
    for (const GuruDiscover::Seed &seed : seeds)
        parts.append(shownName(seed.title) + u" – "_s + shownName(seed.artist));
    return parts.join(u" + "_s);
}

QString shownStatus(const QString &status)
{
    // The fixed words around the names hold no breaks or controls of their own, so the
    // whole line is cleaned as one name.
    return shownName(status);
}

QString headline(const QList<GuruDiscover::Seed> &seeds)
{
    return seeds.isEmpty() ? u"Pick a song to start"_s : u"More like "_s + shownName(seeds.first().title);
}

// The first seed stands for the whole list and the others are just counted: three seeds, the first
// by Abba from 1976, give "Abba · 1976 + 2 more".
QString seedLine(const QList<GuruDiscover::Seed> &seeds)
{
    if (seeds.isEmpty())
        return u"Right-click a song › Guru Discover…, or Use Playing Song."_s;
    const GuruDiscover::Seed &first = seeds.first();
    QStringList parts{shownName(first.artist)};
    if (first.year)
        parts.append(QString::number(*first.year));
    QString line = parts.join(u" · "_s);
    if (seeds.size() >= 2)
        line += u" + "_s + QString::number(seeds.size() - 1) + u" more"_s;
    return line;
}

QString familiarityDescription(DiscoverOptions::Familiarity familiarity)
{
    switch (familiarity) {
    case DiscoverOptions::Familiarity::library:
        return u"From your library"_s;
    case DiscoverOptions::Familiarity::familiar:
        return u"Your songs and new ones by artists you know"_s;
    case DiscoverOptions::Familiarity::mix:
        return u"From Apple Music, with your songs the sources find"_s;
    case DiscoverOptions::Familiarity::fresh:
        return u"From Apple Music, new artists only"_s;
    }
    return {};
}

// Hidden when nothing is playing or the playing song already leads the seeds. A first seed without
// a track ID can't be compared, so the button shows.
bool showsPlayingButton(const std::optional<QString> &playingID, const QList<GuruDiscover::Seed> &seeds)
{
    if (!playingID)
        return false;
    return seeds.isEmpty() || !seeds.first().trackID || *seeds.first().trackID != *playingID;
}

// Picks the fullest layout that fits, from 4 down to 1. Space runs out first for the transport,
// then the title, then the playing part; 1 is the fallback and is not measured. With lights 70,
// badge 100, title 200 and playing 150 shown, layout 4 needs a width of 890, layout 3 needs 570
// and layout 2 needs 360.
int topBarVariant(double width, double lights, double badge, double title, double playing, bool playingShown)
{
    constexpr double spacing = 20;
    constexpr double transportMinimum = 300;
    const double titlePart = title + 10;
    // The gap belongs to the playing part, so hiding that part frees both.
    const double playingPart = playingShown ? playing + spacing : 0;
    const double base = lights + spacing + badge;
    if (base + titlePart + playingPart + spacing + transportMinimum <= width)
        return 4;
    if (base + titlePart + playingPart <= width)
        return 3;
    if (base + playingPart <= width)
        return 2;
    return 1;
}

QString starsLabel(const std::optional<int> &minStars)
{
    if (!minStars || *minStars < 1)
        return u"Any ★"_s;
    return QString::number(*minStars) + u"★+"_s;
}

QString eraLabel(const std::optional<int> &eraYears)
{
    return eraYears ? u"± "_s + QString::number(*eraYears) + u" yrs"_s : u"Any era"_s;
}

QString lengthLabel(bool fillWindow, int effectiveLength, int length)
{
    if (fillWindow)
        return u"Fill window ("_s + QString::number(effectiveLength) + u')';
    return Plural::count(length, u"song"_s);
}

QString fillChoice(int fitCount)
{
    // The number is kept within 10 to 100: a fit of 4 reads as 10, a fit of 250 as 100.
    return u"Fill window ("_s + QString::number(std::clamp(fitCount, 10, 100)) + u')';
}

// Counts the whole cards or rows that fit in the area. A usable size gives at least 1, even when
// not one card fits completely; a size without width or height gives 0.
int fitCount(QSizeF size, bool grid, double cardExtra, double rowHeight)
{
    const double w = size.width();
    const double h = size.height();
    // Written as a negated comparison so that NaN, which fails every comparison, is caught as
    // well.
    if (!(w > 0) || !(h > 0))
        return 0;
    const double usable = h - 16;
    // Converting NaN, infinity or a huge double to an integer is undefined; the first two are
    // turned into 0 here.
    const auto whole = [](double value) { return std::isfinite(value) ? qint64(std::trunc(value)) : qint64(0); };
    if (grid) {
        const double inner = w - 56;
        // n columns have n - 1 gaps of 18, so one gap is added before dividing by 190, a card of
        // 172 plus its gap. A width of 1000 leaves 944 inside, and 962 / 190 gives 5 columns.
        qint64 columns = whole((inner + 18) / 190);
        if (columns < 2)
            columns = 1;
        // The columns share the width left after the gaps, up to 230 each: (944 - 72) / 5 is
        // 174.4.
        const double cardWidth = std::min(230.0, (inner - 18.0 * double(columns - 1)) / double(columns));
        const double divisor = cardWidth + cardExtra + 22;
        // Rows use the same trick with a gap of 22. For a height of 800 and a cardExtra of 60, 806
        // / 256.4 gives 3 rows, so 15 cards in all.
        qint64 rows = divisor > 0 ? whole((usable + 22) / divisor) : 1;
        if (rows < 2)
            rows = 1;
        // The product is clamped while still 64 bits wide, so narrowing it to int can't overflow.
        return int(std::clamp<qint64>(columns * rows, 0, 100000));
    }
    const double divisor = rowHeight + 6;
    // One gap of 6 is added for the same reason: a height of 600 with rows of 44 gives 590 / 50,
    // so 11 rows.
    qint64 rows = divisor > 0 ? whole((usable + 6) / divisor) : 1;
    if (rows < 2)
        rows = 1;
    return int(std::clamp<qint64>(rows, 0, 100000));
}

// The order decides when several flags are set: a list stays visible while more work runs, and
// "nothingFound" needs a seed, since without one the intro fits better.
QString resultsState(bool listed, bool working, bool foundNothing, bool hasSeed)
{
    if (listed)
        return u"list"_s;
    if (working)
        return u"working"_s;
    if (foundNothing && hasSeed)
        return u"nothingFound"_s;
    return u"intro"_s;
}

QString sourceLabel(DiscoverSource source)
{
    switch (source) {
    case DiscoverSource::lastfm:
        return u"Last.fm"_s;
    case DiscoverSource::appleSimilar:
        return u"Apple"_s;
    case DiscoverSource::seedArtist:
        return u"Artist"_s;
    case DiscoverSource::moreLike:
        return u"More like"_s;
    case DiscoverSource::library:
        return u"Yours"_s;
    }
    return {};
}

QColor sourceColour(DiscoverSource source)
{
    switch (source) {
    case DiscoverSource::lastfm:
        return {227, 27, 35};
    case DiscoverSource::appleSimilar:
        return {142, 142, 147};
    case DiscoverSource::seedArtist:
        return {10, 132, 255};
    case DiscoverSource::moreLike:
        return {191, 90, 242};
    case DiscoverSource::library:
        return {48, 209, 88};
    }
    return {};
}

QString badgeHelp(DiscoverSource source)
{
    if (source == DiscoverSource::lastfm)
        return u"Found by Last.fm: click to open this song on Last.fm"_s;
    return u"Found by "_s + sourceLabel(source);
}

QString contextLine(const DiscoverCandidate &candidate)
{
    QStringList parts;
    if (candidate.song.releaseYear)
        parts.append(QString::number(*candidate.song.releaseYear));
    if (!candidate.reasons.isEmpty())
        parts.append(shownName(candidate.reasons.first()));
    return parts.join(u" · "_s);
}

QString rowDetail(const DiscoverCandidate &candidate)
{
    QStringList parts;
    // An empty artist or album is skipped, so the line never starts with a separator or shows two
    // in a row.
    for (const QString &part : {shownName(candidate.song.artist), shownName(candidate.song.album)})
        if (!part.isEmpty())
            parts.append(part);
    if (candidate.song.releaseYear)
        parts.append(QString::number(*candidate.song.releaseYear));
    return parts.join(u" · "_s);
}

QString ownedMark(const DiscoverCandidate &candidate)
{
    if (!candidate.libraryID)
        return {};
    return candidate.libraryStars < 1 ? u"In library"_s
                                      : u"In library · "_s + QString::number(candidate.libraryStars) + u"★"_s;
}

QString libraryBadgeHelp(int stars)
{
    return stars < 1 ? u"In your library: plays from your library, so you can rate and tag it"_s
                     : u"In your library · your rating "_s + QString::number(stars) + u"★: plays from your library"_s;
}

QString meterText(double value)
{
    // Cuts off rather than rounds, so 0.999 reads 99% and 100% waits for the full value. The small
    // addition makes up for binary fractions: 0.29 * 100 comes out just under 29 and would
    // otherwise read 28%.
    return QString::number(qint64(std::trunc(value * 100 + 1e-9))) + u'%';
}

std::optional<QUrl> appleMusicLink(const QString &songID)
{
    // The ID is checked before it becomes part of the address, so text that isn't a catalog ID
    // yields no link.
    if (!GuruDiscover::isCatalogID(songID))
        return std::nullopt;
    QUrl url(u"https://music.apple.com/song/"_s + songID, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> mediaAddress(const std::optional<QString> &text)
{
    return GuruDiscover::safeRemoteURL(text);
}

QString withoutCountdown(const QString &text)
{
    // Matches just at the end of the text: "Searching… 12 s" becomes "Searching…", while seconds
    // elsewhere stay. Being static, the pattern is built once.
    static const QRegularExpression countdown(u"…\\s*\\d+ s$"_s);
    QString shown = text;
    shown.replace(countdown, u"…"_s);
    return shown;
}

bool needsAppleMusic(const std::optional<bool> &canPlayCatalog, const QList<DiscoverCandidate> &list)
{
    // An unknown answer counts like a yes here, so the need is reported only after a definite no,
    // and then only if some song has no library copy.
    if (!canPlayCatalog || *canPlayCatalog)
        return false;
    return std::ranges::any_of(list, [](const DiscoverCandidate &c) { return !c.libraryID; });
}

bool reachesBeyondLibrary(const QList<DiscoverCandidate> &list, const QSet<QString> &libraryIDs)
{
    // An empty list counts as reaching beyond the library. Otherwise one song is enough, either
    // without a library ID or with an ID that the given set doesn't hold.
    if (list.isEmpty())
        return true;
    return std::ranges::any_of(list, [&](const DiscoverCandidate &c) { return !c.libraryID || !libraryIDs.contains(*c.libraryID); });
}

QString noticeTitle(qsizetype count)
{
    return count == 1 ? u"Music added 1 song to your library"_s
                      : u"Music added "_s + Plural::count(count, u"song"_s) + u" to your library"_s;
}

QString confirmTitle(qsizetype count)
{
    return u"Remove "_s + Plural::count(count, u"song"_s) + u" from your library?"_s;
}

// Goes by the prefix of the song's own ID, not by libraryID: an owned song listed under another
// kind of ID is kept. The order stays as it was.
QList<DiscoverCandidate> savable(const QList<DiscoverCandidate> &items)
{
    QList<DiscoverCandidate> result;
    for (const DiscoverCandidate &c : items)
        if (!c.song.id.startsWith(Discover::libraryPrefix))
            result.append(c);
    return result;
}

// Songs without a duration count as songs but add no time, and the time is left out when none has
// one. Artists are counted without regard to letter case.
QString summaryLine(const QList<DiscoverCandidate> &savable)
{
    QStringList parts{Plural::count(savable.size(), u"song"_s)};
    double seconds = 0;
    for (const DiscoverCandidate &c : savable)
        if (c.song.duration)
            seconds += *c.song.duration;
    if (seconds > 0) {
        // Whole minutes, rounded down: 3900 seconds give 65 and read "1 h 5 min", while 59 seconds
        // read "0 min".
        const qint64 minutes = qint64(seconds / 60);
        if (minutes < 60)
            parts.append(QString::number(minutes) + u" min"_s);
        else
            parts.append(QString::number(minutes / 60) + u" h "_s + QString::number(minutes % 60) + u" min"_s);
    }
    QSet<QString> artists;
    for (const DiscoverCandidate &c : savable)
        artists.insert(c.song.artist.toLower());
    parts.append(Plural::count(artists.size(), u"artist"_s));
    return parts.join(u" · "_s);
}

QString artistLine(const QList<DiscoverCandidate> &savable)
{
    QStringList kept;
    QSet<QString> seen;
    for (const DiscoverCandidate &c : savable) {
        const QString artist = shownName(c.song.artist);
        // Names that differ just in letter case count as one artist; the spelling met first is the
        // one shown.
        const QString key = artist.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(artist);
    }
    // Up to four names are written out, so six artists give four names and "and 2 more".
    QString line = kept.mid(0, 4).join(u", "_s);
    if (kept.size() >= 5)
        line += u" and "_s + QString::number(kept.size() - 4) + u" more"_s;
    return line;
}

// Gives the message for the first problem found, or an empty string when the name can be used. The
// order matters for a name made of tabs alone: it is reported as blank, not as holding control
// characters.
QString nameProblem(const QString &name)
{
    // all_of is true for an empty range, so an empty name is caught here too.
    const bool blank = std::ranges::all_of(name, [](QChar c) { return c.isSpace(); });
    if (blank)
        return u"Type a name for the playlist."_s;
    // Music shows a name on one line; a line break (the control ones and the line and
    // paragraph separators) or another control character would make a name that can't be
    // typed or found again.
    if (std::ranges::any_of(name, [](QChar c) {
            const QChar::Category category = c.category();
            return category == QChar::Other_Control || category == QChar::Separator_Line
                || category == QChar::Separator_Paragraph;
        }))
        return u"A playlist name can't hold line breaks, tabs or other control characters."_s;
    // Half of a surrogate pair is no character at all: no script could carry it to Music.
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A proper pair is stepped over as one, so a surrogate that reaches the next test has lost
        // its other half.
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            ++i;
        else if (name[i].isSurrogate())
            return u"The name holds a broken character (half of an emoji or other symbol): delete it and type it again."_s;
    }
    return {};
}

namespace {

constexpr int longestName = 100;

// The first `longest` characters of text as the user sees them, never half of one.
QString firstCharacters(const QString &text, int longest)
{
    if (longest <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at position 0, so each step ends one more visible character, however many
    // UTF-16 units it takes. Text with fewer characters than the limit runs out of boundaries and
    // is returned whole.
    while (finder.toNextBoundary() != -1) {
        if (++count == longest)
            return text.left(finder.position());
    }
    return text;
}

} // namespace

QString limitName(const QString &name) { return firstCharacters(name, longestName); }

// Gives the plain name if it is free, otherwise the first free one numbered from 2. Each number
// makes a different name, so the search ends once it has passed the saved ones.
QString defaultName(const QString &leadSeedTitle, const QStringList &saved)
{
    const QString base = u"Discover – "_s + leadSeedTitle;
    // Music tells playlist names apart without regard to letter case.
    const auto taken = [&saved](const QString &name) { return saved.contains(name, Qt::CaseInsensitive); };
    QString name = limitName(base);
    for (int n = 2; taken(name); ++n) {
        // A long title gives way to the number, so the name stays within the limit and free.
        const QString number = u" ("_s + QString::number(n) + u')';
        // Room for the number comes out of the title: " (2)" takes 4 of the 100 characters and
        // leaves 96, " (10)" leaves 95.
        QString kept = firstCharacters(base, longestName - int(number.size()));
        // Spaces are trimmed only after a real cut, where the number would otherwise follow a
        // double space; an uncut title keeps its own ending.
        if (kept.size() < base.size())
            while (!kept.isEmpty() && kept.back().isSpace())
                kept.chop(1);
        name = kept + number;
    }
    return name;
}

QString freeNamePrefix(const QString &leadSeedTitle)
{
    // Short enough for every numbered name the cut title leaves room for.
    const QString base = u"Discover – "_s + leadSeedTitle;
    // The 12 characters held back fit a space, two brackets and a number of up to nine digits. The
    // result is therefore a beginning shared by the names defaultName can give for this title
    // within that range, and must change along with its cutting and trimming.
    QString prefix = firstCharacters(base, longestName - 12);
    if (prefix.size() < base.size())
        while (!prefix.isEmpty() && prefix.back().isSpace())
            prefix.chop(1);
    return prefix;
}

// Pairs the explanation of a left-out group with a hint on how to get its songs back; the hint is
// missing where there is no setting to name. Reasons are compared letter by letter, so a reworded
// one must change here too, or it falls through to the empty result at the end.
LeftOutText leftOutText(const QString &reason, const std::optional<int> &eraYears, const QStringList &dislikedArtists)
{
    if (reason == u"your other songs")
        return {u"Mix keeps only your songs that Apple or Last.fm also found."_s, u"My library or Familiar includes them"_s};
    if (reason == u"owned")
        return {u"All new leaves out songs you already have."_s, u"Mix or Familiar includes them"_s};
    if (reason == u"not in library")
        return {u"My library plays only your own songs."_s, u"Familiar or Mix adds new ones"_s};
    if (reason == u"new artist")
        return {u"Familiar adds new songs only by artists you know."_s, u"Mix or All new includes new artists"_s};
    if (reason == u"known artist")
        return {u"All new plays only artists you don't have."_s, u"Mix includes artists you know"_s};
    if (reason == u"rated 1–2★")
        return {u"Your songs rated 1–2★ are always left out."_s, std::nullopt};
    if (reason == u"version")
        return {u"Live, remix, karaoke, instrumental or demo versions, unless the seed is one."_s, std::nullopt};
    if (reason == u"cover")
        return {u"Covers and tribute versions."_s, std::nullopt};
    if (reason == u"era")
        return {u"Released more than ± "_s + Plural::count(eraYears.value_or(0), u"year"_s) + u" from the seed."_s,
                u"Any era brings them back"_s};
    if (reason == u"not a hit")
        return {u"Hits keeps only well-known songs."_s, u"Balanced or Deep cuts brings them back"_s};
    if (reason == u"too big a hit")
        return {u"Deep cuts leaves out the biggest hits."_s, u"Balanced or Hits brings them back"_s};
    if (reason == u"too obscure")
        return {u"Too few Last.fm listeners to be a safe pick."_s, std::nullopt};
    if (reason == u"excluded")
        return {u"Removed with ✕, or already shown before New Picks."_s,
                u"Start Over (after Search Further runs dry) resets them"_s};
    if (reason == u"seed")
        return {u"The seed song itself."_s, std::nullopt};
    if (reason == u"disliked artist") {
        QString text = u"Artists whose songs you rated 2★ or lower on average (at least two rated songs)."_s;
        // The artists go on a line of their own, and no empty line is left when there are none.
        if (!dislikedArtists.isEmpty())
            text += u'\n' + dislikedArtists.join(u", "_s);
        return {text, u"Untick them in Settings › Library, or rate a song of theirs higher"_s};
    }
    // Just the beginning is compared, so whatever follows "below" in the reason gets the same
    // text.
    if (reason.startsWith(u"below"_s))
        return {u"Your own songs under the Stars minimum."_s, u"Any ★ brings them back"_s};
    return {};
}

QString foundDetail(const QList<std::pair<DiscoverSource, int>> &bySource)
{
    QStringList parts;
    for (const auto &[source, count] : bySource)
        parts.append(sourceLabel(source) + u' ' + QString::number(count));
    return parts.join(u" · "_s);
}

// Two lines: first the new and owned counts followed by the count per source, such as "5 new · 3
// yours · Last.fm 6 · Apple 2", then how many picks still wait or, at zero, what to do next.
QString shownSummary(const GuruDiscover::Breakdown &breakdown)
{
    QStringList parts{QString::number(breakdown.shownNew) + u" new"_s, QString::number(breakdown.shownOwned) + u" yours"_s};
    for (const auto &[source, count] : breakdown.shownBySource)
        parts.append(sourceLabel(source) + u' ' + QString::number(count));
    return parts.join(u" · "_s) + u'\n'
           + (breakdown.waiting < 1 ? u"None left for New Picks: Search Further looks wider"_s
                                    : QString::number(breakdown.waiting) + u" more waiting for New Picks"_s);
}

} // namespace DiscoverTexts
