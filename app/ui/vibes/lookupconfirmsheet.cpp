#include "lookupconfirmsheet.h"

#include "vibetext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QString songs(qint64 count) { return count == 1 ? u"song"_s : u"songs"_s; }

QVariantMap row(const QString &label, const QString &value, const QString &weight, const QString &tone)
{
    return {{u"label"_s, label}, {u"value"_s, value}, {u"weight"_s, weight}, {u"tone"_s, tone}};
}
} // namespace

QString LookUpConfirmSheet::title() const
{
    return u"Look up "_s + QString::number(count) + u' ' + songs(count) + u'?';
}

QString LookUpConfirmSheet::subtitle() const
{
    return modelName + u" · "_s + (search ? u"web search for songs Claude doesn't know"_s : u"from memory only"_s);
}

QString LookUpConfirmSheet::startTitle() const
{
    return u"Look Up "_s + QString::number(count) + u' ' + (count == 1 ? u"Song"_s : u"Songs"_s);
}

QVariantList LookUpConfirmSheet::rows() const
{
    QVariantList list{row(u"From memory"_s, u"≈ "_s + VibeText::formatEstimate(fromMemory), u"bold"_s, u"primary"_s)};
    if (search)
        list << row(u"If every song needs the web"_s, u"up to "_s + VibeText::formatEstimate(withWeb), u"medium"_s,
                    u"secondary"_s);
    if (balance) {
        const double after = *balance - worstCase();
        list << row(u"Balance"_s,
                    u"≈ "_s + VibeText::formatDollars(*balance) + u" → "_s
                        + VibeText::formatDollars(std::max(after, 0.0)) + u" at most"_s,
                    u"medium"_s, after < 0.5 ? u"amber"_s : u"secondary"_s);
    }
    QString monthText = VibeText::formatDollars(month);
    if (cap)
        monthText += u" of "_s + VibeText::formatDollars(*cap) + u" cap"_s;
    list << row(u"This month"_s, monthText, u"medium"_s, u"secondary"_s);
    return list;
}

QVariantMap LookUpConfirmSheet::toMap() const
{
    return {{u"title"_s, title()}, {u"subtitle"_s, subtitle()}, {u"rows"_s, rows()}, {u"startTitle"_s, startTitle()}};
}
