#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts of the star rating and the crowd stars.
class RatingWords : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "Unrated", "X - delete?", "OK", "Good", "Great", "Awesome" for 0…5.
    Q_INVOKABLE [[nodiscard]] static QString word(int stars);
    // "1 star: X - delete?", "4 stars: Great".
    Q_INVOKABLE [[nodiscard]] static QString starHelp(int n);
    // "Rate 1 stars, X - delete?" (the plural also for one star).
    Q_INVOKABLE [[nodiscard]] static QString starAccessibleName(int n);

    // The crowd's estimate in whole stars, 2…5 (halves away from zero); 0 for a score that
    // is not a finite number, which then shows no filled star.
    Q_INVOKABLE [[nodiscard]] static int crowdStars(double score);
    // "3.5"; "–" for a score that is not a finite number.
    Q_INVOKABLE [[nodiscard]] static QString crowdScoreText(double score);
    Q_INVOKABLE [[nodiscard]] static QString crowdHelp(double score);
};
