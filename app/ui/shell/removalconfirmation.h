#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class AppModel;

// The confirmation that removes the songs Guru Discover just added to the library. The
// songs are taken when it opens, from the status shown then, and only well-formed
// persistent IDs among them; whatever status comes meanwhile, "Remove from Library"
// deletes exactly the songs the question counted.
class RemovalConfirmation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *appModel READ appModelObject WRITE setAppModel NOTIFY appModelChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(int count READ count NOTIFY openChanged)
    Q_PROPERTY(QString title READ title NOTIFY openChanged)
    Q_PROPERTY(QString message READ message CONSTANT)

public:
    explicit RemovalConfirmation(QObject *parent = nullptr);

    [[nodiscard]] QObject *appModelObject() const;
    void setAppModel(QObject *model);
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] int count() const { return int(m_ids.size()); }
    [[nodiscard]] QStringList songs() const { return m_ids; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] static QString message();

    // Opens on the songs of the status shown now.
    Q_INVOKABLE void ask();
    // "Remove from Library": deletes the songs asked about, reporting in the status line.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void appModelChanged();
    void openChanged();

private:
    void close();

    QPointer<AppModel> m_model;
    QStringList m_ids;
    bool m_open = false;
};
