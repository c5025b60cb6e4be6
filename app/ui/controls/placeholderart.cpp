/*
 * Turns a text into the letters and the two gradient colours of a tile, keeping nothing between
 * calls. Both colours start from the same hue and differ in saturation and brightness alone.
 */
#include "placeholderart.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <cstdlib>

QString PlaceholderArt::initials(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[ /\\-]"));
    const QStringList words = text.split(separators, Qt::SkipEmptyParts);
    QString result;
    // A first letter outside the 16-bit range takes two code units; both are kept, since half a
    // pair is no character.
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        result += words[i].left(words[i].at(0).isHighSurrogate() ? 2 : 1);
    return result.toUpper();
}

double PlaceholderArt::hue(const QString &text)
{
    const auto h = qint64(qHash(text, QHashSeed::globalSeed()) % 360);
    return std::abs(h) / 360.0;
}

QColor PlaceholderArt::topColor(const QString &text)
{
    return QColor::fromHsvF(float(hue(text)), 0.55f, 0.55f);
}

QColor PlaceholderArt::bottomColor(const QString &text)
{
    return QColor::fromHsvF(float(hue(text)), 0.4f, 0.16f);
}
