#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppModel;

// The Edit Names sheet's own parts: its columns, the restore button and View Guide.
class EditNamesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *appModel READ appModelObject WRITE setAppModel NOTIFY appModelChanged)
    Q_PROPERTY(QStringList sections READ sections CONSTANT)
    Q_PROPERTY(QString restoreLabel READ restoreLabel NOTIFY changed)
    Q_PROPERTY(bool restoreEnabled READ restoreEnabled NOTIFY changed)

public:
    explicit EditNamesModel(QObject *parent = nullptr);

    [[nodiscard]] QObject *appModelObject() const;
    void setAppModel(QObject *model);
    [[nodiscard]] static QStringList sections();
    [[nodiscard]] QString restoreLabel() const;
    [[nodiscard]] bool restoreEnabled() const;

    Q_INVOKABLE void restore();
    // Points the Settings window at the guides before it opens.
    Q_INVOKABLE void prepareGuide();

signals:
    void appModelChanged();
    void changed();

private:
    QPointer<AppModel> m_model;
};
