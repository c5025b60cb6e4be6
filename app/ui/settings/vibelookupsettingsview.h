#pragma once

#include "appmodelview.h"

#include <QVariantList>
#include <QVariantMap>

struct VibeLookupSettings;

// The Vibe Lookup page: every look-up setting as a control writing straight into the one
// settings store, this month's Claude usage, and the month's counter reset. `values`
// holds each field by name as the controls show it; `set(field, value)` writes one field,
// keeping numbers within their steppers' ranges. Any change clears the look-ahead's pause
// and failures and, with look-ups while playing on, considers the playing song again.
class VibeLookupSettingsView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap values READ values NOTIFY changed)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY changed)
    Q_PROPERTY(QVariantList modelItems READ modelItems CONSTANT)
    Q_PROPERTY(QString namesText READ namesText NOTIFY changed)
    Q_PROPERTY(QString whilePlayingFooter READ whilePlayingFooter NOTIFY changed)
    // The three "This month" lines.
    Q_PROPERTY(QStringList monthLines READ monthLines NOTIFY changed)
    // The pilot window exists in this build.
    Q_PROPERTY(bool canTestModels READ canTestModels CONSTANT)

public:
    explicit VibeLookupSettingsView(QObject *parent = nullptr);

    // "$0.00", "$12.50"; amounts above 0 and below 0.01, negative ones and not-a-number
    // with four decimals.
    [[nodiscard]] static QString formatDollars(double amount);
    [[nodiscard]] static QVariantMap values(const VibeLookupSettings &settings);
    // The settings with one field changed; numbers kept within their ranges.
    [[nodiscard]] static VibeLookupSettings with(VibeLookupSettings settings, const QString &field, const QVariant &value);

    [[nodiscard]] QVariantMap values() const;
    [[nodiscard]] bool hasKey() const;
    [[nodiscard]] static QVariantList modelItems();
    [[nodiscard]] QString namesText() const;
    [[nodiscard]] QString whilePlayingFooter() const;
    [[nodiscard]] QStringList monthLines() const;
    [[nodiscard]] static bool canTestModels();

    Q_INVOKABLE void set(const QString &field, const QVariant &value);
    Q_INVOKABLE void resetMonth();
    Q_INVOKABLE void testModels();
    Q_INVOKABLE [[nodiscard]] static QVariantList items(const QString &field);

signals:
    void changed();

protected:
    void attach(AppModel &model) override;
    // The lines and texts read the model: a newly set model shows at once.
    void rebuild() override { emit changed(); }
};
