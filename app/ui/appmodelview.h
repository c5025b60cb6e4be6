#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AppModel;

// A view-side helper bound to the one app model. QML sets `appModel`; the helper
// connects to what it reads in attach() and builds what it shows in rebuild(). Changes
// that arrive together are gathered into one rebuild at the next turn of the event loop.
class AppModelView : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QObject *appModel READ appModelObject WRITE setAppModel NOTIFY appModelChanged)
public:
    [[nodiscard]] QObject *appModelObject() const;
    void setAppModel(QObject *model);
    void setAppModel(AppModel *model);

    // Builds what the view shows from the model as it is now.
    Q_INVOKABLE void refresh();

signals:
    void appModelChanged();

protected:
    explicit AppModelView(QObject *parent = nullptr);

    // Connects the signals of a newly set model (or its engine) that the view follows;
    // those of the previous model and its engine are already cut.
    virtual void attach(AppModel &model) = 0;
    virtual void rebuild() = 0;
    void scheduleRefresh();

    QPointer<AppModel> m_model;

private:
    bool m_refreshPending = false;
};
