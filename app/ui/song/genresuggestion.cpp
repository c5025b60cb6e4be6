/*
 * Turns a genre fit into the texts and flags of one suggestion row. Without a fit, or with one
 * equal to the song's genre, the row ends early with few keys. Only a real suggestion carries
 * "genre", "key" and "showAdd", so a caller can test for these before acting on the row.
 */
#include "genresuggestion.h"

#include "namekey.h"

#include <cmath>

namespace GenreSuggestion {

// Scales first, then rounds: 0.125 becomes 12.5 and reads "13%".
QString percentage(double confidence)
{
    return QString::number(qint64(std::round(confidence * 100))) + QLatin1Char('%');
}

QVariantMap describe(const QString &official, const std::optional<GenreMapping::Fit> &fit, const QString &songGenre,
                     bool canAdd)
{
    QVariantMap row{{QStringLiteral("official"), official}};
    if (!fit) {
        row.insert(QStringLiteral("ending"), QStringLiteral("none"));
        return row;
    }
    // The comparison is exact, so a genre that differs only in case is a suggestion, not an
    // agreement.
    if (fit->genre == songGenre) {
        row.insert(QStringLiteral("ending"), QStringLiteral("agrees"));
        row.insert(QStringLiteral("agreeText"), QString(QStringLiteral("\u2713 agrees with your ") + songGenre));
        return row;
    }
    // The unrounded value decides: 0.5 is not weak, while 0.496 is and reads "(weak match, 50%)".
    const bool weak = fit->confidence < 0.5;
    // An empty genre reads "none" here but "no genre" in addHelp, to fit each sentence.
    const QString shownGenre = songGenre.isEmpty() ? QStringLiteral("none") : songGenre;
    QString basis;
    switch (fit->basis) {
    case GenreMapping::Basis::yourChoice: basis = QStringLiteral("Your mapping"); break;
    case GenreMapping::Basis::yourLibrary:
        basis = QStringLiteral("How sure: learned from your songs that Apple calls ") + official;
        break;
    case GenreMapping::Basis::similarName: basis = QStringLiteral("Weak: only a similar name, nothing learned yet"); break;
    }
    row.insert(QStringLiteral("ending"), QStringLiteral("suggest"));
    row.insert(QStringLiteral("songGenre"), shownGenre);
    row.insert(QStringLiteral("genre"), fit->genre);
    // The raw form lets the add action restore the same NameKey with fromRawValue().
    row.insert(QStringLiteral("key"), NameKey(fit->genre).rawValue());
    row.insert(QStringLiteral("weak"), weak);
    const QString sureness = (weak ? QStringLiteral("(weak match, ") : QStringLiteral("(")) + percentage(fit->confidence)
        + QLatin1Char(')');
    row.insert(QStringLiteral("sureness"), sureness);
    row.insert(QStringLiteral("surenessHelp"), basis);
    row.insert(QStringLiteral("changeHelp"), QString(QStringLiteral("Set this song's genre to ") + fit->genre
                                                     + QStringLiteral(", replacing ") + shownGenre
                                                     + QStringLiteral(" (Ctrl+Z undoes)")));
    row.insert(QStringLiteral("showAdd"), canAdd);
    row.insert(QStringLiteral("addHelp"), QString(QStringLiteral("Keep ") + (songGenre.isEmpty() ? QStringLiteral("no genre") : songGenre)
                                                  + QStringLiteral(" and also tag the song ") + fit->genre
                                                  + QStringLiteral(" (Ctrl+Z undoes)")));
    return row;
}

} // namespace GenreSuggestion
