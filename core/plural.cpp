/*
 * Builds English count texts, where -1 takes the singular too and an empty plural means the
 * singular plus "s".
 */
#include "plural.h"

namespace Plural {

QString word(qint64 n, const QString &singular, const QString &plural)
{
    if (n == 1 || n == -1)
        return singular;
    return plural.isEmpty() ? singular + u's' : plural;
}

QString count(qint64 n, const QString &singular, const QString &plural)
{
    return QString::number(n) + u' ' + word(n, singular, plural);
}

} // namespace Plural
