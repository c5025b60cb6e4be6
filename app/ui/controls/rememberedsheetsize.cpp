/*
 * Reads a sheet's remembered size from the settings at each request and writes it back when the
 * sheet reports a new one. opened() has to come before the size reports of an opening, because it
 * arms the flag that swallows the first.
 */
#include "rememberedsheetsize.h"

#include "userdefaults.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

RememberedSheetSize::RememberedSheetSize(QObject *parent) : QObject(parent)
{
    connect(this, &RememberedSheetSize::limitsChanged, this, &RememberedSheetSize::idealChanged);
}

void RememberedSheetSize::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
    emit idealChanged();
}

// A missing or unreadable entry fails the conversion and yields the fallback, as does a number
// that is not finite.
double RememberedSheetSize::stored(const char *suffix, double fallback) const
{
    if (m_name.isEmpty())
        return fallback;
    const QVariant value = QSettings().value(m_name + QLatin1String(suffix));
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : fallback;
}

double RememberedSheetSize::idealWidth() const
{
    return std::max(stored(".width", m_defaultWidth), m_minWidth);
}

double RememberedSheetSize::idealHeight() const
{
    return std::max(stored(".height", m_defaultHeight), m_minHeight);
}

void RememberedSheetSize::opened()
{
    m_firstReport = true;
}

void RememberedSheetSize::resized(double width, double height)
{
    // Clears the flag even when the report would be turned down below, so the second report counts
    // in any case.
    if (std::exchange(m_firstReport, false))
        return;
    if (m_name.isEmpty() || !(width >= m_minWidth) || !(height >= m_minHeight))
        return;
    QSettings settings;
    UserDefaults::set(settings, m_name + QStringLiteral(".width"), std::round(width));
    UserDefaults::set(settings, m_name + QStringLiteral(".height"), std::round(height));
    emit idealChanged();
}
