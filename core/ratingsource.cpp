/*
 * Converts a RatingSource to its stored text and back, and supplies the texts shown for it.
 * Reading back searches allRatingSources for the value whose toRaw() text matches, so toRaw()
 * alone defines the stored spelling and label() and help() can be reworded without touching saved
 * choices.
 */
#include "ratingsource.h"

QString toRaw(RatingSource source)
{
    switch (source) {
    case RatingSource::mine:
        return QStringLiteral("mine");
    case RatingSource::discover:
        return QStringLiteral("crowd");
    case RatingSource::both:
        return QStringLiteral("both");
    }
    return {};
}

// The match is exact and case-sensitive: "crowd" gives discover, while "discover", "Crowd" or an
// empty text gives nothing. A new case must also be added to allRatingSources to be found here.
std::optional<RatingSource> ratingSourceFromRaw(QStringView raw)
{
    for (RatingSource source : allRatingSources) {
        if (raw == toRaw(source))
            return source;
    }
    return std::nullopt;
}

QString label(RatingSource source)
{
    switch (source) {
    case RatingSource::mine:
        return QStringLiteral("Mine");
    case RatingSource::discover:
        return QStringLiteral("Crowd");
    case RatingSource::both:
        return QStringLiteral("Both");
    }
    return {};
}

QString help(RatingSource source)
{
    switch (source) {
    case RatingSource::mine:
        return QStringLiteral("Mine: your own stars, genres and tags. Crowd data is ignored.");
    case RatingSource::discover:
        return QStringLiteral(
            "Crowd: only songs you haven't rated, chosen by crowd ratings (Last.fm) and "
            "sourced genres and vibes (Apple, Last.fm). Each song you rate drops out.");
    case RatingSource::both:
        return QStringLiteral(
            "Both: your stars where you rated a song, crowd ratings where you didn't; your "
            "genres and tags plus sourced ones. Your 'is not' always wins.");
    }
    return {};
}
