#pragma once

#include "stars.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The crowd numbers of one song as the crowd store puts them together.
struct CrowdInput
{
    CrowdInput() = default;
    CrowdInput(QString id, const QString &artist, std::optional<qint64> plays, std::optional<qint64> listeners,
               std::optional<qint64> artistTopPlays, int songsInLibrary)
        : id(std::move(id))
        , artist(artist.toLower())
        , plays(plays)
        , listeners(listeners)
        , artistTopPlays(artistTopPlays)
        , songsInLibrary(songsInLibrary)
    {
    }

    QString id;
    QString artist; // lowercased
    std::optional<qint64> plays;
    std::optional<qint64> listeners;
    std::optional<qint64> artistTopPlays;
    int songsInLibrary = 1;
    friend bool operator==(const CrowdInput &, const CrowdInput &) = default;
};

// The popularity signals: percentile ranks, the ratio to an artist's top song and the blend.
namespace CrowdSignals {
inline constexpr double inArtistWeight = 0.6;
inline constexpr double overallWeight = 0.4;
// Shares of 1 to 5 stars assumed while the user has fewer than 20 rated songs.
inline constexpr std::array<double, 5> defaultShares{0.0, 0.15, 0.35, 0.35, 0.15};

// Id -> percentile rank: 0 for the lowest value, 1 for the highest, ties share the mean of
// their positions; 0.5 for everything with fewer than two entries.
[[nodiscard]] QHash<QString, double> percentiles(const QHash<QString, double> &values);
[[nodiscard]] std::optional<double> ratioScore(qint64 plays, qint64 topPlays, int songsInLibrary);
// Id -> blended signal; songs without any signal are absent.
[[nodiscard]] QHash<QString, double> combined(const QList<CrowdInput> &inputs);
} // namespace CrowdSignals

// Turns crowd popularity into an estimated rating from 2.0 to 5.0 (the crowd score),
// calibrated so that the shares of estimated stars follow the user's own ratings.
struct CrowdModel
{
    struct Report
    {
        int samples = 0;
        double exact = 0.0;
        double withinOne = 0.0;
        QMap<QString, double> weights;
        friend bool operator==(const Report &, const Report &) = default;
        [[nodiscard]] QJsonObject toJson() const;
    };

    struct Band
    {
        double from;
        double to;
    };
    static constexpr std::array<Band, 4> bands{{{2.0, 2.5}, {2.5, 3.5}, {3.5, 4.5}, {4.5, 5.0}}};

    struct Fit;
    struct Entry;
    struct Scored;

    std::optional<Report> report;
    friend bool operator==(const CrowdModel &, const CrowdModel &) = default;

    [[nodiscard]] static Fit fit(const QList<CrowdInput> &inputs, const QHash<QString, Stars> &stars);
    // The same fit on entries, with each entry's score at the entry's position (nothing for
    // an entry without a signal) and the counts of 1 to 5 stars over the whole library:
    // the form in which the crowd store puts the inputs together, without a text or a map.
    [[nodiscard]] static Scored scored(const std::vector<Entry> &entries, const std::array<int, 5> &starCounts);
    // Rounded half away from zero and held within 2 to 5 stars.
    [[nodiscard]] static Stars stars(double score);
    // The cumulative shares of the user's 1-2, 1-3 and 1-4 star songs (counts of 1 to 5 stars).
    [[nodiscard]] static std::array<double, 3> thresholds(const std::array<int, 5> &starCounts);
    [[nodiscard]] static double estimate(double percentile, const std::array<double, 3> &thresholds);
};

struct CrowdModel::Fit
{
    QHash<QString, double> scores;
    CrowdModel model;
};

// One input as the fit reads it, with the user's stars of the song. Its artist is a number:
// the artists of a fit are numbered from 0 up, the same artist always with the same number.
struct CrowdModel::Entry
{
    int artist = 0;
    std::optional<qint64> plays;
    std::optional<qint64> listeners;
    std::optional<qint64> artistTopPlays;
    int songsInLibrary = 1;
    Stars stars = Stars::unrated;
};

struct CrowdModel::Scored
{
    std::vector<std::optional<double>> scores; // parallel to the entries
    CrowdModel model;
};
