/*
 * Copies the model's versions warning and playing song into plain values that the sheet reads.
 * attach subscribes to the model's signals, rebuild takes the state over and emits changed only on
 * a difference, and cancel and addAnyway act on the model rather than on the copies.
 */
#include "addversionswarning.h"

#include "appmodel.h"

AddVersionsWarning::AddVersionsWarning(QObject *parent) : AppModelView(parent) {}

QString AddVersionsWarning::subtitle() { return QStringLiteral("Add this one as well, or keep the one you have."); }

QString AddVersionsWarning::titleFor(qsizetype versions)
{
    if (versions == 1)
        return QStringLiteral("You already have a version of this song");
    return QStringLiteral("You already have %1 versions of this song").arg(versions);
}

void AddVersionsWarning::attach(AppModel &model)
{
    for (auto signal : {&AppModel::addVersionsWarningChanged, &AppModel::nowPlayingValueChanged})
        connect(&model, signal, this, &AddVersionsWarning::scheduleRefresh);
    // The sheet opens and closes with the warning itself, not a turn later.
    connect(&model, &AppModel::addVersionsWarningChanged, this, &AddVersionsWarning::rebuild);
}

void AddVersionsWarning::rebuild()
{
    const bool shown = m_model && m_model->addVersionsWarning().has_value();
    // While the sheet closes it keeps what it showed.
    const int count = shown ? int(m_model->addVersionsWarning()->size()) : m_count;
    const QString current = m_model && m_model->nowPlaying() ? m_model->nowPlaying()->id : QString();
    // A change of the warning asks for a rebuild both directly and through scheduleRefresh; a
    // second run finds the three values equal and emits nothing.
    if (shown == m_shown && count == m_count && current == m_currentID)
        return;
    m_shown = shown;
    m_count = count;
    m_currentID = current;
    emit changed();
}

void AddVersionsWarning::cancel()
{
    // With no warning set there is nothing to clear, so the model is left alone.
    if (m_model && m_model->addVersionsWarning())
        m_model->setAddVersionsWarning(std::nullopt);
}

void AddVersionsWarning::addAnyway()
{
    if (m_model)
        m_model->addToLibrary(true);
}
