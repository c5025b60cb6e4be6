/*
 * Joins a stored switch with a list of artists worked out from the model's tracks. appeared fills
 * m_artists, and artists combines it with m_allowed at each read, so a tick alters only the set
 * and its saved copy.
 */
#include "gurulowratedsettings.h"

#include "appmodel.h"
#include "gurudiscover.h"
#include "preferences.h"

#include <QLocale>

namespace {
const QString skipKey = QStringLiteral("guruSkipLowRatedArtists");
}

GuruLowRatedSettings::GuruLowRatedSettings(QObject *parent)
    : AppModelView(parent), m_allowed(GuruDiscover::allowedArtists())
{
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString &key) {
        // setSkip sends no signal itself; the change comes back through here.
        if (key == skipKey)
            emit changed();
    });
}

bool GuruLowRatedSettings::skip() const { return Preferences::flag(skipKey, true); }
void GuruLowRatedSettings::setSkip(bool on) { Preferences::setValue(skipKey, on); }

// The average is rounded to one decimal in the user's locale: 1.66 reads as 1.7 or 1,7.
QString GuruLowRatedSettings::detail(int rated, double average)
{
    return QString::number(rated) + QStringLiteral(" rated \u00B7 ") + QLocale().toString(average, 'f', 1)
        + QStringLiteral("\u2605 average");
}

QVariantList GuruLowRatedSettings::artists() const
{
    QVariantList list;
    // Ticked means left out, so it is the absence of the key from the allowed set.
    for (const Entry &e : m_artists)
        list << QVariantMap{{QStringLiteral("key"), e.key}, {QStringLiteral("name"), e.name},
                            {QStringLiteral("detail"), detail(e.rated, e.average)},
                            {QStringLiteral("ticked"), !m_allowed.contains(e.key)}};
    return list;
}

void GuruLowRatedSettings::appeared()
{
    // Cleared before the model check, so without a model the list is empty, not stale.
    m_artists.clear();
    if (m_model) {
        for (const GuruDiscover::LowRatedArtist &a : GuruDiscover::lowRatedArtists(m_model->tracks()))
            m_artists.append({a.key, a.name, a.rated, a.average});
    }
    emit changed();
}

void GuruLowRatedSettings::setTicked(const QString &key, bool ticked)
{
    if (ticked)
        m_allowed.remove(key);
    else
        m_allowed.insert(key);
    GuruDiscover::saveAllowedArtists(m_allowed);
    emit changed();
}
