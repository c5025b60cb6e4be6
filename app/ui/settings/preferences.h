#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The user defaults with a change signal: the stored settings file tells nobody when a
// value changes, so views that edit a shared preference write it here and every open view
// that reads the key hears of it at once.
class Preferences : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    [[nodiscard]] static Preferences &shared();
    static Preferences *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE [[nodiscard]] static QVariant value(const QString &key, const QVariant &fallback = {});
    // Stores the value and tells the views; nothing happens when it is already stored.
    Q_INVOKABLE static void setValue(const QString &key, const QVariant &value);
    // An opt-out Boolean: on unless it holds false (also as the settings file's text).
    [[nodiscard]] static bool flag(const QString &key, bool fallback);
    // A whole number kept within lower...upper; not a number reads the fallback.
    [[nodiscard]] static int clampedInt(const QString &key, int fallback, int lower, int upper);
    [[nodiscard]] static double clampedDouble(const QString &key, double fallback, double lower, double upper);
    // One choice of a picker: {value, label}.
    [[nodiscard]] static QVariantMap choice(const QVariant &value, const QString &label);

signals:
    void changed(const QString &key);

private:
    explicit Preferences(QObject *parent = nullptr);
};
