#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class AppModel;

// One row of the crowd fetch window's results: a fetched library song with the user's
// stars, the crowd's score, the vibes its Last.fm tags suggest, Apple's genre against the
// closest genre of the user's own, and its listener count. Built afresh from the model.
struct CrowdResultRow
{
    // The columns the table sorts by, in their order.
    enum class Column { title, artist, mine, crowd, vibes, fit, genre, listeners };

    QString id;
    QString title;
    QString artist;
    int mine = 0;
    std::optional<double> crowd;
    QStringList vibeNames;
    QString vibes;
    std::optional<QString> appleGenre;
    std::optional<QString> fitGenre;
    QString fit;
    bool fitDiffers = false;
    QString genre;
    qint64 listeners = 0;

    friend bool operator==(const CrowdResultRow &, const CrowdResultRow &) = default;

    // Nothing when the song is not in the library.
    [[nodiscard]] static std::optional<CrowdResultRow> make(const AppModel &model, const QString &id);

    // The crowd score, or -1 without one, so unscored songs sort below every scored one.
    [[nodiscard]] double crowdSortValue() const { return crowd.value_or(-1.0); }
    // Whether this row comes before the other in the column's ascending order: text in
    // plain character order, stars and listeners as numbers, the crowd by its sort value.
    [[nodiscard]] bool lessThan(const CrowdResultRow &other, Column column) const;

    // What the cells show, for the view.
    [[nodiscard]] QVariantMap cells() const;

    // 1.23M for 1,234,567: three significant digits in the compact notation; "–" below 1.
    [[nodiscard]] static QString listenersText(qint64 listeners);
    // "1,234,567 Last.fm listeners"; empty below 1.
    [[nodiscard]] static QString listenersHelp(qint64 listeners);

    [[nodiscard]] static QString toRaw(Column column);
    [[nodiscard]] static std::optional<Column> columnFromRaw(const QString &raw);
};
