#include "editnamesmodel.h"

#include "appmodel.h"

#include <QSettings>

EditNamesModel::EditNamesModel(QObject *parent) : QObject(parent)
{
}

QObject *EditNamesModel::appModelObject() const
{
    return m_model.data();
}

void EditNamesModel::setAppModel(QObject *model)
{
    auto *app = qobject_cast<AppModel *>(model);
    if (m_model == app)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = app;
    if (m_model)
        connect(m_model, &AppModel::deletedSeedsChanged, this, &EditNamesModel::changed);
    emit appModelChanged();
    emit changed();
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

void EditNamesModel::prepareGuide()
{
    QSettings().setValue(QStringLiteral("settingsTab"), QStringLiteral("Genre & Vibe"));
}
