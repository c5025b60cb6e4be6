#pragma once

#include "appstatus.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The status capsule's rules, for statuses as the model shows them to views (maps of
// kind, title, detail, started, addedToLibrary and id): the capsule's identity, which
// buttons it carries, its colours and symbol, and the elapsed seconds of work.
class CapsuleLooks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "busy" for working and guru, so a run of them keeps one capsule; else the id.
    [[nodiscard]] static QString identity(const AppStatus &status);
    // Whole seconds since the start, for working and guru with a start only.
    [[nodiscard]] static std::optional<qint64> elapsedSeconds(const AppStatus &status, const QDateTime &now);

    Q_INVOKABLE [[nodiscard]] static QString identityOf(const QVariantMap &status);
    Q_INVOKABLE [[nodiscard]] static bool isBusy(const QString &kind);
    Q_INVOKABLE [[nodiscard]] static bool showsKeepAndRemove(const QVariantMap &status);
    Q_INVOKABLE [[nodiscard]] static bool showsDismiss(const QVariantMap &status, bool hasDismiss);
    // "12 s", or "" when no count shows.
    Q_INVOKABLE [[nodiscard]] static QString elapsedText(const QVariantMap &status);
    Q_INVOKABLE [[nodiscard]] static bool hasSecondLine(const QVariantMap &status);
    Q_INVOKABLE [[nodiscard]] static QColor kindColour(const QString &kind);
    // The badge's symbol; "" for the spinners.
    Q_INVOKABLE [[nodiscard]] static QString badgeSymbol(const QString &kind);

private:
    [[nodiscard]] static AppStatus fromMap(const QVariantMap &status);
};
