#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// Which of the user's own genres fits a genre of the Apple catalogue. The mapping learns
// from the library which library genres the songs of each Apple genre carry, keeps the
// user's explicit choices, and answers for one song with a confidence and its basis.
// Every key of `learned` and `overrides` is an Apple genre in lower case.
struct GenreMapping
{
    // Why a fit was chosen; stored by its raw text (equal to the case name).
    enum class Basis { yourChoice, yourLibrary, similarName };

    struct Fit
    {
        QString genre;
        double confidence = 0;
        Basis basis = Basis::similarName;

        friend bool operator==(const Fit &, const Fit &) = default;
    };

    // Library genre (as written in the library) to a number: of artists when learned, of
    // songs when it describes the user's genres.
    using Counts = QMap<QString, int>;
    using Learned = QMap<QString, Counts>;

    struct Triple
    {
        QString appleGenre;
        QString libraryGenre;
        QString artist;
    };

    Learned learned;
    QMap<QString, QString> overrides;

    friend bool operator==(const GenreMapping &, const GenreMapping &) = default;

    // Counts, per Apple genre and library genre, the different artists (compared in lower
    // case) with at least one such song. Triples with an empty genre on either side add nothing.
    [[nodiscard]] static Learned learn(const QList<Triple> &triples);
    // Counts every pair whose two genres are not empty.
    [[nodiscard]] static Learned learn(const QList<std::pair<QString, QString>> &pairs);

    // The fit for one song: keeps the song's current genre whenever it already fits the
    // Apple genre well enough, otherwise the best fit.
    [[nodiscard]] std::optional<Fit> fit(const QString &appleGenre, const QString &currentGenre,
                                         const Counts &userGenres) const;
    // The user's choice, the learned majority or a similar name, in that order.
    [[nodiscard]] std::optional<Fit> bestFit(const QString &appleGenre, const Counts &userGenres) const;
    // The fit from names alone.
    [[nodiscard]] static std::optional<Fit> similarNameFit(const QString &appleGenre,
                                                           const Counts &userGenres);

    // The key under which an Apple genre is learned and chosen: the genre lowercased.
    [[nodiscard]] static QString appleKey(const QString &appleGenre);

    // The entry with the highest count; equal counts go to the name that sorts first.
    [[nodiscard]] static std::optional<std::pair<QString, int>> mostCounted(const Counts &counts);
    // The lowercased words of a name longer than two characters, split at every character
    // that is neither a letter nor a digit.
    [[nodiscard]] static QSet<QString> words(const QString &name);

    // {"learned": {apple: {genre: count}}, "overrides": {apple: genre}}
    [[nodiscard]] QJsonObject toJson() const;
    // Both keys are required; every count must be a whole number and every choice a string.
    [[nodiscard]] static std::optional<GenreMapping> fromJson(const QJsonObject &object);
};

[[nodiscard]] QString toRaw(GenreMapping::Basis basis);
[[nodiscard]] std::optional<GenreMapping::Basis> basisFromRaw(const QString &raw);
