#pragma once

#include "appmodelview.h"

#include <QString>

// The warning the main window shows when Add to Library finds versions of the playing
// song that the library already holds: its title by their number, the song the list is
// for (none once nothing plays), Cancel and Add Anyway. The versions are the model's
// warning list; clearing that list closes the sheet.
class AddVersionsWarning : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    // The model holds a warning (the sheet is up).
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    // The playing song the list is for; "" when nothing plays (no list then).
    Q_PROPERTY(QString currentID READ currentID NOTIFY changed)

public:
    explicit AddVersionsWarning(QObject *parent = nullptr);

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] QString title() const { return titleFor(m_count); }
    [[nodiscard]] static QString subtitle();
    [[nodiscard]] const QString &currentID() const { return m_currentID; }

    // "You already have a version of this song", or "… 3 versions of this song".
    [[nodiscard]] static QString titleFor(qsizetype versions);

    // Cancel, Escape, a row action or the sheet closed: the warning goes, nothing is added.
    Q_INVOKABLE void cancel();
    // Adds the playing song without the versions check; when the add goes ahead the
    // model clears the warning, otherwise everything stays as it is.
    Q_INVOKABLE void addAnyway();

signals:
    void changed();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    bool m_shown = false;
    int m_count = 0;
    QString m_currentID;
};
