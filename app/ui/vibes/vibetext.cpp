/*
 * Formats amounts, confidences and model IDs as short texts and describes suggestion pills as maps
 * for QML. The functions keep no state, so a result depends on the arguments alone. pill() gathers
 * dots(), pillHelp() and pillLook() into one map.
 */
#include "vibetext.h"

#include "vibemodel.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString VibeText::formatDollars(double amount)
{
    // With two decimals 0.0042 would read "$0.00", as if it had cost nothing, so small amounts get
    // four.
    if (amount == 0.0 || amount >= 0.01)
        return QString::asprintf("$%.2f", amount);
    return QString::asprintf("$%.4f", amount);
}

QString VibeText::formatEstimate(double amount)
{
    // Written as a negation so that NaN ends here too, along with zero and negative amounts.
    if (!(amount > 0.0))
        return u"$0"_s;
    if (amount < 0.01)
        return u"under 1¢"_s;
    if (amount < 1.0) {
        // 0.374 gives 37.4 and reads "37¢"; 0.996 rounds to 100 and falls through to "$1.00".
        const double cents = std::round(amount * 100.0);
        // 0.999 would read "100¢": a dollar is written as one.
        if (cents < 100.0)
            return QString::number(qint64(cents)) + u"¢"_s;
    }
    return QString::asprintf("$%.2f", amount);
}

QString VibeText::dots(VibeConfidence confidence)
{
    switch (confidence) {
    case VibeConfidence::high: return u"●●"_s;
    case VibeConfidence::medium: return u"●○"_s;
    case VibeConfidence::low: break;
    }
    return u"○○"_s;
}

QString VibeText::modelLabel(const QString &raw)
{
    for (const VibeModel model : {VibeModel::haiku, VibeModel::sonnet}) {
        if (toRaw(model) == raw)
            return label(model);
    }
    // An ID without a label here is shown as it stands.
    return raw;
}

QString VibeText::pillHelp(const QString &name, const QString &reason)
{
    return reason.isEmpty() ? name : name + u": "_s + reason;
}

QVariantMap VibeText::pillLook(SuggestionStatus status)
{
    const bool pending = status == SuggestionStatus::pending;
    const bool taken = status == SuggestionStatus::accepted || status == SuggestionStatus::autoAdded;
    // The tone falls to "tertiary" for a status neither pending nor taken; a rejected one is also
    // struck through. Only a pending pill can still be accepted or rejected.
    return {{u"tone"_s, pending ? u"amber"_s : taken ? u"onGreen"_s : u"tertiary"_s},
            {u"filled"_s, taken},
            {u"dashed"_s, pending},
            {u"struck"_s, status == SuggestionStatus::rejected},
            {u"showsReject"_s, pending},
            {u"accepts"_s, pending}};
}

QVariantMap VibeText::pill(const VibeSuggestion &suggestion)
{
    return {{u"name"_s, suggestion.name},
            {u"dots"_s, dots(suggestion.confidence)},
            {u"help"_s, pillHelp(suggestion.name, suggestion.reason)},
            {u"status"_s, toRaw(suggestion.status)},
            {u"look"_s, pillLook(suggestion.status)}};
}
