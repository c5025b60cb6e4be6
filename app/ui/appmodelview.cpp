/*
 * Binds a helper to one model at a time and decides when it rebuilds. A new model is attached and
 * then built from at once, while later signals go through scheduleRefresh(), which shares one
 * pending flag with refresh().
 */
#include "appmodelview.h"

#include "appmodel.h"
#include "queueengine.h"

#include <QTimer>

#include <utility>

AppModelView::AppModelView(QObject *parent)
    : QObject(parent)
{
}

QObject *AppModelView::appModelObject() const
{
    return m_model.data();
}

// An object of another class casts to null, which unbinds the helper.
void AppModelView::setAppModel(QObject *model)
{
    setAppModel(qobject_cast<AppModel *>(model));
}

void AppModelView::setAppModel(AppModel *model)
{
    if (m_model == model)
        return;
    // The engine is reached through the old model, so both are cut before the pointer is replaced.
    if (m_model) {
        disconnect(m_model, nullptr, this, nullptr);
        disconnect(m_model->engine(), nullptr, this, nullptr);
    }
    m_model = model;
    if (m_model)
        attach(*m_model);
    emit appModelChanged();
    refresh();
}

void AppModelView::refresh()
{
    // Cleared first, so a timer already queued finds nothing left to do, and a change signalled
    // during rebuild() can queue another.
    m_refreshPending = false;
    rebuild();
}

void AppModelView::scheduleRefresh()
{
    // Three signals in one turn start one timer: the first call finds false and sets it, the other
    // two return here.
    if (std::exchange(m_refreshPending, true))
        return;
    QTimer::singleShot(0, this, [this] {
        if (m_refreshPending)
            refresh();
    });
}
