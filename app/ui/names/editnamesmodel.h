#pragma once

#include "appmodelview.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppModel;

// The Edit Names sheet's own parts: its columns, the restore button and View Guide.
class EditNamesModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList sections READ sections CONSTANT)
    Q_PROPERTY(QString restoreLabel READ restoreLabel NOTIFY changed)
    Q_PROPERTY(bool restoreEnabled READ restoreEnabled NOTIFY changed)

public:
    explicit EditNamesModel(QObject *parent = nullptr);

    [[nodiscard]] static QStringList sections();
    [[nodiscard]] QString restoreLabel() const;
    [[nodiscard]] bool restoreEnabled() const;

    Q_INVOKABLE void restore();
    // Opens the Settings window on the guides, or brings it to the front there.
    Q_INVOKABLE void viewGuide();

signals:
    void changed();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
};
