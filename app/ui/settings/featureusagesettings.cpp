/*
 * Passes the shared usage service's switch and log on to the settings section, and erases the
 * counts only after askReset has opened the question and answerReset brings true.
 */
#include "featureusagesettings.h"

#include "featureusage.h"

FeatureUsageSettings::FeatureUsageSettings(QObject *parent) : QObject(parent)
{
    connect(&FeatureUsage::shared(), &FeatureUsage::logChanged, this, &FeatureUsageSettings::changed);
    connect(&FeatureUsage::shared(), &FeatureUsage::enabledChanged, this, &FeatureUsageSettings::changed);
}

bool FeatureUsageSettings::enabled() const { return FeatureUsage::shared().enabled(); }
void FeatureUsageSettings::setEnabled(bool on) { FeatureUsage::shared().setEnabled(on); }
bool FeatureUsageSettings::canReset() const { return !FeatureUsage::shared().log().uses.isEmpty(); }

void FeatureUsageSettings::askReset()
{
    if (!canReset() || m_confirmReset)
        return;
    m_confirmReset = true;
    emit changed();
}

void FeatureUsageSettings::answerReset(bool reset)
{
    // An answer with no question open is ignored, so a stray true erases nothing.
    if (!m_confirmReset)
        return;
    m_confirmReset = false;
    if (reset)
        FeatureUsage::shared().reset();
    emit changed();
}
