/*
 * Turns the stored credit balance, the spending since it was entered and the month's cost into the
 * bar's and the pill's texts, and takes a corrected balance back. rebuild() copies store and
 * settings into m_values, and the texts read only that copy, so they agree with each other until
 * changed() announces the next one. The editor's state is kept apart: beginEdit() fills m_entry
 * from the copy, and save() sends it through readEntry() and entryError() to the store, without
 * touching m_values itself.
 */
#include "vibespendbar.h"

#include "appmodel.h"
#include "claudeapi.h"
#include "settingstabs.h"
#include "vibesettingsstore.h"
#include "vibestore.h"
#include "vibetext.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

VibeSpendBar::VibeSpendBar(QObject *parent)
    : AppModelView(parent)
{
}

VibeSpendBar::Values VibeSpendBar::Values::of(const VibeLookupStore &store, std::optional<double> cap)
{
    return {store.balance, store.balanceSetAt, store.spentSinceBalance, store.month.cost, cap};
}

std::optional<double> VibeSpendBar::Values::remaining() const
{
    // Nothing entered is not the same as zero: the texts then say so, where a balance of 0 reads
    // "≈ $0.00".
    if (!balance)
        return std::nullopt;
    // No recorded spending counts as 0. 5.00 entered and 1.25 spent leave 3.75; the result is not
    // held at zero, so it can be negative.
    return *balance - spentSinceBalance.value_or(0.0);
}

QString VibeSpendBar::balanceText(const Values &v)
{
    const std::optional<double> left = v.remaining();
    return left ? u"≈ "_s + VibeText::formatDollars(*left) : u"not entered"_s;
}

QString VibeSpendBar::enteredLine(const Values &v)
{
    if (!v.balanceSetAt)
        return {};
    // Converted to local time before the date is taken, or a moment near midnight could show the
    // neighbouring day.
    return u"Entered "_s + QLocale().toString(v.balanceSetAt->toLocalTime().date(), u"MMM d, yyyy"_s)
        + u", minus Tavorin's lookups since"_s;
}

QString VibeSpendBar::monthLine(const Values &v)
{
    QString line = u"This month "_s + VibeText::formatDollars(v.monthCost);
    if (v.cap)
        line += u" of "_s + VibeText::formatDollars(*v.cap) + u" cap"_s;
    return line;
}

QString VibeSpendBar::pillBalanceText(const Values &v)
{
    const std::optional<double> left = v.remaining();
    return left ? u"≈ "_s + VibeText::formatDollars(*left) : u"Balance not entered"_s;
}

QString VibeSpendBar::pillMonthText(const Values &v)
{
    QString text = u"· month "_s + VibeText::formatDollars(v.monthCost);
    if (v.cap)
        text += u" of "_s + VibeText::formatDollars(*v.cap);
    return text;
}

std::optional<double> VibeSpendBar::readEntry(const QString &entry)
{
    static const QRegularExpression number(
        u"^[+-]?(?:(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?|(?i:inf|infinity|nan))$"_s);
    QString text = entry;
    // "4,50" becomes "4.50", but "1,234.50" becomes "1.234.50", whose two points the pattern
    // refuses.
    text.replace(u',', u'.');
    if (!number.match(text).hasMatch())
        return std::nullopt;
    const QString lower = text.toLower();
    // The pattern has let through no other words, so looking for the letters is enough. These
    // return values, not nullopt, so that entryError() can give a reason.
    if (lower.contains(u"nan"_s))
        return std::nan("");
    if (lower.contains(u"inf"_s))
        return lower.startsWith(u'-') ? -INFINITY : INFINITY;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Too large for a double reads as infinity, which the save refuses.
    return ok ? value : (text.startsWith(u'-') ? -INFINITY : INFINITY);
}

bool VibeSpendBar::low() const
{
    const std::optional<double> left = m_values.remaining();
    // Exactly 0.50 is not low, a negative rest is, and a balance never entered is not.
    return left && *left < lowBalance;
}

QString VibeSpendBar::editTitle() const { return hasBalance() ? u"Correct…"_s : u"Enter…"_s; }

QUrl VibeSpendBar::billingLink()
{
    QUrl link;
    link.setScheme(u"https"_s);
    link.setHost(ClaudeAPI::consoleHost());
    link.setPath(u"/settings/billing"_s);
    return link;
}

void VibeSpendBar::setEditing(bool on)
{
    if (m_editing == on)
        return;
    m_editing = on;
    emit editingChanged();
}

void VibeSpendBar::setEntry(const QString &entry)
{
    if (m_entry == entry)
        return;
    m_entry = entry;
    emit entryChanged();
}

void VibeSpendBar::beginEdit()
{
    const std::optional<double> left = m_values.remaining();
    // asprintf writes a point in any locale, which readEntry() takes back. The field holds the
    // rounded amount: 3.756 is offered as "3.76".
    setEntry(left ? QString::asprintf("%.2f", *left) : QString());
    setEditing(true);
}

QString VibeSpendBar::entryError(const QString &entry)
{
    const std::optional<double> amount = readEntry(entry);
    if (!amount)
        return {};
    // Tested first because comparisons with NaN are false: it would slip past the check below and
    // get the message for too large an amount.
    if (std::isnan(*amount))
        return u"Enter the balance as an amount in dollars, such as 5.00."_s;
    if (*amount < 0.0)
        return u"The balance cannot be below $0.00. Enter what Anthropic's billing page shows."_s;
    if (!std::isfinite(*amount) || *amount > highestBalance)
        return u"That is more than a credit balance can be. Enter at most "_s + VibeText::formatDollars(highestBalance)
               + u"."_s;
    return {};
}

void VibeSpendBar::save()
{
    const std::optional<double> amount = readEntry(m_entry);
    // entryError() is also empty for text that is no number, so the amount needs its own check.
    if (!amount || !entryError(m_entry).isEmpty() || !m_model)
        return;
    m_model->vibeStore()->setBalance(*amount);
    setEditing(false);
}

void VibeSpendBar::clear()
{
    if (m_model)
        m_model->vibeStore()->setBalance(std::nullopt);
    setEditing(false);
}

void VibeSpendBar::attach(AppModel &model)
{
    connect(model.vibeStore(), &VibeStore::dataChanged, this, &VibeSpendBar::scheduleRefresh);
    connect(&VibeSettingsStore::shared(), &VibeSettingsStore::valueChanged, this, &VibeSpendBar::scheduleRefresh);
}

void VibeSpendBar::rebuild()
{
    // Without a model the values are empty: no balance, no cap and a month of $0.00.
    m_values = m_model ? Values::of(m_model->vibeStore()->data(), VibeSettingsStore::shared().value().monthlyCap)
                       : Values{};
    emit changed();
}

void VibeSpendBar::openSettings() { SettingsTabs::openOn(QStringLiteral("Vibe Lookup")); }
