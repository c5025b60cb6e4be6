/*
 * Puts star counts and crowd scores into words, each method working from its arguments alone. The
 * help texts are built on word(), so a changed wording shows up in all of them.
 */
#include "ratingwords.h"

#include <algorithm>
#include <cmath>

QString RatingWords::word(int stars)
{
    switch (stars) {
    case 1: return QStringLiteral("X - delete?");
    case 2: return QStringLiteral("OK");
    case 3: return QStringLiteral("Good");
    case 4: return QStringLiteral("Great");
    case 5: return QStringLiteral("Awesome");
    default: return QStringLiteral("Unrated");
    }
}

QString RatingWords::starHelp(int n)
{
    return QString::number(n) + QStringLiteral(" star") + (n == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(": ") + word(n);
}

QString RatingWords::starAccessibleName(int n)
{
    return QStringLiteral("Rate ") + QString::number(n) + QStringLiteral(" stars, ") + word(n);
}

// Rounds first and clamps after: 3.5 gives 4, while 1.2 gives 2, so a crowd score never reads as
// the delete suggestion.
int RatingWords::crowdStars(double score)
{
    if (!std::isfinite(score))
        return 0;
    return int(std::clamp(std::round(score), 2.0, 5.0));
}

QString RatingWords::crowdScoreText(double score)
{
    if (!std::isfinite(score))
        return QStringLiteral("–");
    return QString::asprintf("%.1f", score);
}

// Stars and text round separately: 3.46 is worded as 3 stars, "Good", but printed as 3.5.
QString RatingWords::crowdHelp(double score)
{
    return QStringLiteral("Crowd rating: ") + word(crowdStars(score)) + QStringLiteral(" (")
        + crowdScoreText(score)
        + QStringLiteral("), from Last.fm listeners: popularity within the artist and overall. "
                         "Your own ratings don't affect it.");
}
