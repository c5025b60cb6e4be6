/*
 * Turns numbers and text into pieces a view can draw: counts grouped by the default locale, and
 * text split around its ASCII digits.
 */
#include "format.h"

#include <QLocale>

#include <utility>

QString Format::count(qint64 n)
{
    return QLocale().toString(n);
}

QStringList Format::digitRuns(const QString &text)
{
    QStringList runs;
    QString between;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            // Adjacent digits leave nothing between them, and no empty run is added.
            if (!between.isEmpty())
                runs << std::exchange(between, QString());
            runs << QString(c);
        } else {
            between += c;
        }
    }
    if (!between.isEmpty())
        runs << between;
    return runs;
}
