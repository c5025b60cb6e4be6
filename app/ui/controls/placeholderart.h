#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The tile that stands in for missing cover art: a hue from the text's hash (seeded per
// launch, so stable within one run) and the initials of its first two words.
class PlaceholderArt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Words split at spaces, "/" and "-"; first letters of the first two, upper-cased.
    Q_INVOKABLE [[nodiscard]] static QString initials(const QString &text);
    // 0…1.
    Q_INVOKABLE [[nodiscard]] static double hue(const QString &text);
    // The gradient's two ends.
    Q_INVOKABLE [[nodiscard]] static QColor topColor(const QString &text);
    Q_INVOKABLE [[nodiscard]] static QColor bottomColor(const QString &text);
};
