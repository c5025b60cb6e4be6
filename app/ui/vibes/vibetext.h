#pragma once

#include "viberecords.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The texts every vibe view shares: money, estimates, confidence dots and the look of a
// suggestion pill by its status. QML reaches them through the singleton.
class VibeText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "$0.42" for 0 and for amounts of a cent or more; "$0.0042" for everything else
    // (small amounts, negative ones, not-a-number). A point, no grouping.
    [[nodiscard]] static QString formatDollars(double amount);
    // "$0", "under 1¢", whole cents ("37¢"), or dollars ("$1.25"). An amount under a
    // dollar that rounds to 100 cents reads "$1.00".
    [[nodiscard]] static QString formatEstimate(double amount);
    // "●●" high, "●○" medium, "○○" low.
    [[nodiscard]] static QString dots(VibeConfidence confidence);
    // "Haiku 5.5" or "Sonnet 5.5" for a raw model ID; the ID itself otherwise.
    [[nodiscard]] static QString modelLabel(const QString &raw);
    // A pill's tooltip: the name, then ": " and the reason when there is one.
    [[nodiscard]] static QString pillHelp(const QString &name, const QString &reason);
    // How a pill of this status looks and acts: {tone ("amber", "onGreen", "tertiary"),
    // filled, dashed, struck, showsReject, accepts}.
    [[nodiscard]] static QVariantMap pillLook(SuggestionStatus status);
    // One suggestion as a pill reads it: {name, dots, help, status, look}.
    [[nodiscard]] static QVariantMap pill(const VibeSuggestion &suggestion);

    Q_INVOKABLE [[nodiscard]] static QString dollars(double amount) { return formatDollars(amount); }
};
