#pragma once

#include "appmodelview.h"

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct VibeLookupStore;

// What Claude look-ups cost this month against the cap, and the credit balance as far as
// Tavorin can follow it (the balance the user entered minus the costs charged since),
// with the balance editor. The credit pill of the Look Up Vibes window reads its two
// short texts from here too. Every drawing reads the store and the settings afresh.
class VibeSpendBar : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasBalance READ hasBalance NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(bool low READ low NOTIFY changed)
    Q_PROPERTY(QString editTitle READ editTitle NOTIFY changed)
    Q_PROPERTY(QString enteredLine READ enteredLine NOTIFY changed)
    Q_PROPERTY(QString monthLine READ monthLine NOTIFY changed)
    Q_PROPERTY(QString pillBalanceText READ pillBalanceText NOTIFY changed)
    Q_PROPERTY(QString pillMonthText READ pillMonthText NOTIFY changed)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(QString entry READ entry WRITE setEntry NOTIFY entryChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY entryChanged)
    // Why the number in the field cannot be stored; "" when it can (or is no number yet).
    Q_PROPERTY(QString entryError READ entryError NOTIFY entryChanged)
    Q_PROPERTY(QUrl billingLink READ billingLink CONSTANT)

public:
    // Below this the remaining balance is shown in amber.
    static constexpr double lowBalance = 0.5;
    // The largest balance the field takes; more is a typing slip, not a credit balance.
    static constexpr double highestBalance = 100000.0;

    struct Values
    {
        std::optional<double> balance;
        std::optional<QDateTime> balanceSetAt;
        std::optional<double> spentSinceBalance;
        double monthCost = 0.0;
        std::optional<double> cap;
        [[nodiscard]] static Values of(const VibeLookupStore &store, std::optional<double> cap);
        [[nodiscard]] std::optional<double> remaining() const;
    };
    // The texts for these values, as the bar and the pill show them.
    [[nodiscard]] static QString balanceText(const Values &v);
    [[nodiscard]] static QString enteredLine(const Values &v);
    [[nodiscard]] static QString monthLine(const Values &v);
    [[nodiscard]] static QString pillBalanceText(const Values &v);
    [[nodiscard]] static QString pillMonthText(const Values &v);
    // The entry as a number: "," read as "."; an optional sign, digits with one point at
    // most and an optional exponent, nothing around them (inf and nan read too).
    [[nodiscard]] static std::optional<double> readEntry(const QString &entry);

    explicit VibeSpendBar(QObject *parent = nullptr);

    [[nodiscard]] bool hasBalance() const { return m_values.balance.has_value(); }
    [[nodiscard]] QString balanceText() const { return balanceText(m_values); }
    [[nodiscard]] bool low() const;
    [[nodiscard]] QString editTitle() const;
    [[nodiscard]] QString enteredLine() const { return enteredLine(m_values); }
    [[nodiscard]] QString monthLine() const { return monthLine(m_values); }
    [[nodiscard]] QString pillBalanceText() const { return pillBalanceText(m_values); }
    [[nodiscard]] QString pillMonthText() const { return pillMonthText(m_values); }
    [[nodiscard]] bool editing() const { return m_editing; }
    void setEditing(bool on);
    [[nodiscard]] QString entry() const { return m_entry; }
    void setEntry(const QString &entry);
    [[nodiscard]] bool canSave() const { return readEntry(m_entry).has_value(); }
    [[nodiscard]] QString entryError() const { return entryError(m_entry); }
    [[nodiscard]] static QString entryError(const QString &entry);
    [[nodiscard]] static QUrl billingLink();

    // Enter…/Correct…: the field gets the remaining balance ("%.2f"), or nothing; the
    // popover opens.
    Q_INVOKABLE void beginEdit();
    // Stores a finite amount of 0 or more and closes the popover; anything else stays open.
    Q_INVOKABLE void save();
    Q_INVOKABLE void clear();
    // Opens Settings on its Vibe Lookup pane.
    Q_INVOKABLE static void openSettings();

signals:
    void changed();
    void editingChanged();
    void entryChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;

    Values m_values;
    bool m_editing = false;
    QString m_entry;
};
