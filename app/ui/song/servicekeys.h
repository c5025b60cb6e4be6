#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Whether the web services' keys are stored: the app's one answer, which every view that
// depends on a key reads and follows (in QML as the singleton `ServiceKeys`). StoredKeys
// fills it from the keyring at start and from every save or removal the key stores
// report; until then, and once it is gone, both answers are "no key".
class ServiceKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool lastFMKeyStored READ lastFMKeyStored NOTIFY lastFMKeyStoredChanged)
    Q_PROPERTY(bool claudeKeyStored READ claudeKeyStored NOTIFY claudeKeyStoredChanged)

public:
    [[nodiscard]] static ServiceKeys &shared();
    // The QML singleton is the shared one, owned here.
    static ServiceKeys *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool lastFMKeyStored() const { return m_lastFM; }
    [[nodiscard]] bool claudeKeyStored() const { return m_claude; }
    void setLastFMKeyStored(bool stored);
    void setClaudeKeyStored(bool stored);

signals:
    void lastFMKeyStoredChanged();
    void claudeKeyStoredChanged();

private:
    ServiceKeys() = default;

    bool m_lastFM = false;
    bool m_claude = false;
};
