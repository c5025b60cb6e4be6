/*
 * Gives the Edit Names sheet its columns and its restore button: when the app model's deleted
 * starting names change, the label, which carries their number, and the enabled state are read
 * again.
 */
#include "editnamesmodel.h"

#include "appmodel.h"
#include "settingstabs.h"

EditNamesModel::EditNamesModel(QObject *parent) : AppModelView(parent)
{
}



QStringList EditNamesModel::sections()
{
    return AppModel::sectionOrder();
}

QString EditNamesModel::restoreLabel() const
{
    const qsizetype deleted = m_model ? m_model->deletedSeeds().size() : 0;
    return QStringLiteral("Restore Starting Names")
        + (deleted > 0 ? QStringLiteral(" (") + QString::number(deleted) + QStringLiteral(")") : QString());
}

bool EditNamesModel::restoreEnabled() const
{
    return m_model && !m_model->deletedSeeds().isEmpty();
}

void EditNamesModel::restore()
{
    if (m_model)
        (void)m_model->restoreStartingNames();
}

void EditNamesModel::viewGuide()
{
    SettingsTabs::openOn(QStringLiteral("Genre & Vibe"));
}

void EditNamesModel::attach(AppModel &model)
{
    connect(&model, &AppModel::deletedSeedsChanged, this, &EditNamesModel::changed);
}

// Nothing is cached here, so a rebuild only has to announce the change.
void EditNamesModel::rebuild()
{
    emit changed();
}
