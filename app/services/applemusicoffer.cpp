/*
 * Gives each place a fixed raw text, finds the place again from that text, and builds from it the
 * token that the offer's address carries.
 */
#include "applemusicoffer.h"

#include <QUrlQuery>

namespace AppleMusicOffer {

QString toRaw(Place place)
{
    switch (place) {
    case Place::welcome: return QStringLiteral("welcome");
    case Place::emptyLibrary: return QStringLiteral("empty-library");
    case Place::smallLibrary: return QStringLiteral("small-library");
    case Place::guru: return QStringLiteral("guru");
    }
    return {};
}

std::optional<Place> placeFromRaw(const QString &raw)
{
    // Comparing through toRaw keeps the spellings in one place, but a new place must join this
    // list too, or its text finds nothing.
    for (Place place : {Place::welcome, Place::emptyLibrary, Place::smallLibrary, Place::guru}) {
        if (toRaw(place) == raw)
            return place;
    }
    return std::nullopt;
}

QString campaignToken(Place place) { return QStringLiteral("tavorin-") + toRaw(place); }

QUrl webPage(Place place)
{
    QUrl url(QStringLiteral("https://www.apple.com/apple-music/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ct"), campaignToken(place));
    url.setQuery(query);
    return url;
}

} // namespace AppleMusicOffer
