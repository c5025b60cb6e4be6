/*
 * Makes one table row from a song and its crowd data, orders rows by a column and prepares their
 * cells for the view. make() copies the values, so a row is a snapshot that has to be made again
 * when the data changes. lessThan() compares the stored fields while cells() formats them, which
 * is why listeners sort by number and not by a text such as "12.3K".
 */
#include "crowdresultrow.h"

#include "appmodel.h"
#include "crowdmodel.h"
#include "format.h"
#include "ratingwords.h"

#include <QLocale>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString noValue = u"–"_s;

// The order must match the Column enumerators: toRaw() uses the enumerator as an index here and
// columnFromRaw() casts the index back.
constexpr std::array columnNames{"title", "artist", "mine", "crowd", "vibes", "fit", "genre", "listeners"};

} // namespace

std::optional<CrowdResultRow> CrowdResultRow::make(const AppModel &model, const QString &id)
{
    const auto song = model.tracks().constFind(id);
    if (song == model.tracks().constEnd())
        return std::nullopt;
    CrowdResultRow row;
    row.id = id;
    row.title = song->title;
    row.artist = song->artist;
    row.genre = song->genre;
    row.mine = ::toRaw(song->stars());
    row.crowd = model.crowdScore(id);
    for (const SourcedVibe &vibe : model.crowdVibes(id))
        row.vibeNames.append(vibe.name);
    row.vibes = row.vibeNames.join(u" · "_s);
    // The cell has three forms: "A → B" with a fit, "A → ?" when only the Apple genre is known,
    // and a dash without a suggestion.
    if (const auto suggestion = model.genreFit(id)) {
        row.appleGenre = suggestion->appleGenre;
        if (suggestion->fit) {
            row.fitGenre = suggestion->fit->genre;
            row.fitDiffers = suggestion->fit->genre != song->genre;
        }
        row.fit = suggestion->appleGenre + u" → "_s + row.fitGenre.value_or(u"?"_s);
    } else {
        row.fit = noValue;
    }
    if (const auto record = model.crowd()->records().constFind(id); record != model.crowd()->records().constEnd())
        row.listeners = record->listeners.value_or(0);
    return row;
}

bool CrowdResultRow::lessThan(const CrowdResultRow &other, Column column) const
{
    switch (column) {
    case Column::title: return title < other.title;
    case Column::artist: return artist < other.artist;
    case Column::mine: return mine < other.mine;
    case Column::crowd: return crowdSortValue() < other.crowdSortValue();
    case Column::vibes: return vibes < other.vibes;
    case Column::fit: return fit < other.fit;
    case Column::genre: return genre < other.genre;
    case Column::listeners: return listeners < other.listeners;
    }
    return false;
}

QVariantMap CrowdResultRow::cells() const
{
    // 0 stands for no score; hasCrowd tells the view which it is.
    const int crowdStars = crowd ? ::toRaw(CrowdModel::stars(*crowd)) : 0;
    return {{u"key"_s, id},
            {u"title"_s, title},
            {u"artist"_s, artist},
            {u"mine"_s, mine},
            {u"hasCrowd"_s, crowd.has_value()},
            {u"crowdStars"_s, crowdStars},
            {u"crowdName"_s, crowd ? RatingWords::word(crowdStars) : QString()},
            {u"crowdScore"_s, crowd ? QString::asprintf("%.1f", *crowd) : QString()},
            {u"vibeNames"_s, vibeNames},
            {u"vibes"_s, vibes},
            {u"hasApple"_s, appleGenre.has_value()},
            {u"appleGenre"_s, appleGenre.value_or(QString())},
            {u"fitGenre"_s, fitGenre.value_or(u"?"_s)},
            {u"fitDiffers"_s, fitDiffers},
            {u"genreHelp"_s, fitDiffers ? u"Differs from your genre: right-click › Adopt Genre"_s : u"Matches your genre"_s},
            {u"genre"_s, genre},
            {u"listeners"_s, listenersText(listeners)},
            {u"listenersHelp"_s, listenersHelp(listeners)}};
}

QString CrowdResultRow::listenersText(qint64 listeners)
{
    if (listeners < 1)
        return noValue;
    if (listeners < 1000)
        return QString::number(listeners);
    // The first division is done before the loop, so index 0 already means thousands. The loop
    // stops at the last unit, and larger values simply stay in T.
    static constexpr std::array units{'K', 'M', 'B', 'T'};
    double value = double(listeners);
    std::size_t unit = 0;
    value /= 1000.0;
    // 999,999 is 1.00M, not 1000K: move up while three digits would round to 1000.
    while (value >= 999.5 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    // Keeps three significant digits: 1,234 gives 1.23K, 12,345 gives 12.3K and 123,456 gives
    // 123K.
    int digits = value < 10.0 ? 1 : value < 100.0 ? 2 : 3;
    int decimals = std::max(0, 3 - digits);
    double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    // Rounding may add a digit before the point, so one decimal is given up: 9,999 is 9.999
    // thousand, rounds to 10.00 and ends as 10.0K.
    if (decimals > 0 && rounded >= std::pow(10.0, digits)) { // 9.999 is 10.0, 99.99 is 100
        decimals -= 1;
        scale = std::pow(10.0, decimals);
        rounded = std::round(value * scale) / scale;
    }
    // QLocale writes the decimal separator of the default locale, so the point may be a comma.
    return QLocale().toString(rounded, 'f', decimals) + QLatin1Char(units.at(unit));
}

QString CrowdResultRow::listenersHelp(qint64 listeners)
{
    if (listeners < 1)
        return {};
    return Format::count(listeners) + u" Last.fm listeners"_s;
}

QString CrowdResultRow::toRaw(Column column)
{
    return QString::fromLatin1(columnNames.at(std::size_t(column)));
}

// An unknown name gives nullopt, on which sortBy() leaves the order unchanged.
std::optional<CrowdResultRow::Column> CrowdResultRow::columnFromRaw(const QString &raw)
{
    for (std::size_t i = 0; i < columnNames.size(); ++i) {
        if (raw == QLatin1String(columnNames.at(i)))
            return Column(i);
    }
    return std::nullopt;
}
