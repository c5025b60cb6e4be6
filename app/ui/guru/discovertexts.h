#pragma once

#include "discovercandidate.h"
#include "discoveroptions.h"
#include "gurudiscover.h"
#include "shownname.h"

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

// The words and numbers of the Discover window, worked out from the engine's state: what
// the top bar, the controls, the results, the cards, the footer, the save sheet and the
// breakdown show. Pure functions, so each rule is checked by a table.
namespace DiscoverTexts {

// ---- Seed line.
[[nodiscard]] QString headline(const QList<GuruDiscover::Seed> &seeds);
[[nodiscard]] QString seedLine(const QList<GuruDiscover::Seed> &seeds);
[[nodiscard]] QString familiarityDescription(DiscoverOptions::Familiarity familiarity);
// Whether the "Discover from playing" button shows: a song plays and it is not the first seed.
[[nodiscard]] bool showsPlayingButton(const std::optional<QString> &playingID, const QList<GuruDiscover::Seed> &seeds);
// How many top bar elements fit: 4 all, 3 without the transport, 2 without the title too,
// 1 without the playing-song button too.
[[nodiscard]] int topBarVariant(double width, double lights, double badge, double title, double playing,
                                bool playingShown);

// ---- Controls.
[[nodiscard]] QString starsLabel(const std::optional<int> &minStars);
[[nodiscard]] QString eraLabel(const std::optional<int> &eraYears);
[[nodiscard]] QString lengthLabel(bool fillWindow, int effectiveLength, int length);
[[nodiscard]] QString fillChoice(int fitCount);

// ---- Results: how many cards or rows fit (0 before the area is measured).
[[nodiscard]] int fitCount(QSizeF size, bool grid, double cardExtra, double rowHeight);
// "list", "working", "nothingFound" or "intro".
[[nodiscard]] QString resultsState(bool listed, bool working, bool foundNothing, bool hasSeed);

// ---- Names from outside (the catalogue, Last.fm, the library), as the window draws them:
// on one line, without control characters or marks that turn the text around. Every name
// the window shows passes through here.
[[nodiscard]] inline QString shownName(const QString &name) { return ShownName::oneLine(name); }
// Seeds as the footer and the results name them: "title – artist" of each, joined by " + ",
// every name a shown name.
[[nodiscard]] QString seedsDescription(const QList<GuruDiscover::Seed> &seeds);
// A status line of the engine, which quotes seed and artist names: shown on one line as
// those names would be.
[[nodiscard]] QString shownStatus(const QString &status);

// ---- Card and row parts.
[[nodiscard]] QString sourceLabel(DiscoverSource source);
[[nodiscard]] QColor sourceColour(DiscoverSource source);
[[nodiscard]] QString badgeHelp(DiscoverSource source);
[[nodiscard]] QString contextLine(const DiscoverCandidate &candidate);
[[nodiscard]] QString rowDetail(const DiscoverCandidate &candidate);
[[nodiscard]] QString ownedMark(const DiscoverCandidate &candidate);
[[nodiscard]] QString libraryBadgeHelp(int stars);
[[nodiscard]] QString meterText(double value);
// The song's page in the web catalogue, only for a catalogue ID (digits only).
[[nodiscard]] std::optional<QUrl> appleMusicLink(const QString &songID);
// A catalogue address the window may fetch or play: https, or plain http of the loopback web
// stand-in the app runs against.
[[nodiscard]] std::optional<QUrl> mediaAddress(const std::optional<QString> &text);

// ---- Footer.
[[nodiscard]] QString withoutCountdown(const QString &text);
[[nodiscard]] bool needsAppleMusic(const std::optional<bool> &canPlayCatalog, const QList<DiscoverCandidate> &list);
// Whether a play or save reaches past the library (the warning comes first).
[[nodiscard]] bool reachesBeyondLibrary(const QList<DiscoverCandidate> &list, const QSet<QString> &libraryIDs);

// ---- Library additions.
[[nodiscard]] QString noticeTitle(qsizetype count);
[[nodiscard]] QString confirmTitle(qsizetype count);

// ---- Save sheet.
[[nodiscard]] QList<DiscoverCandidate> savable(const QList<DiscoverCandidate> &items);
[[nodiscard]] QString summaryLine(const QList<DiscoverCandidate> &savable);
[[nodiscard]] QString artistLine(const QList<DiscoverCandidate> &savable);
// Why the name can't be saved as it is ("" when it can): blank, or holding control characters.
[[nodiscard]] QString nameProblem(const QString &name);
// The name cut to 100 characters as the user sees them.
[[nodiscard]] QString limitName(const QString &name);
// "Discover – " and the lead seed's title, with " (2)", " (3)" … while that name was saved
// already, within the 100 characters: a long title is cut so the number stays.
[[nodiscard]] QString defaultName(const QString &leadSeedTitle, const QStringList &saved);
// What every name `defaultName` offers for this title starts with.
[[nodiscard]] QString freeNamePrefix(const QString &leadSeedTitle);

// ---- Why these songs.
struct LeftOutText
{
    QString explanation;
    std::optional<QString> hint;
    friend bool operator==(const LeftOutText &, const LeftOutText &) = default;
};
[[nodiscard]] LeftOutText leftOutText(const QString &reason, const std::optional<int> &eraYears,
                                      const QStringList &dislikedArtists);
[[nodiscard]] QString foundDetail(const QList<std::pair<DiscoverSource, int>> &bySource);
[[nodiscard]] QString shownSummary(const GuruDiscover::Breakdown &breakdown);

} // namespace DiscoverTexts
