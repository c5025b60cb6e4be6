#include "servicekeys.h"

#include <QJSEngine>

ServiceKeys &ServiceKeys::shared()
{
    static ServiceKeys keys;
    return keys;
}

ServiceKeys *ServiceKeys::create(QQmlEngine *, QJSEngine *)
{
    ServiceKeys *keys = &shared();
    QJSEngine::setObjectOwnership(keys, QJSEngine::CppOwnership);
    return keys;
}

void ServiceKeys::setLastFMKeyStored(bool stored)
{
    if (std::exchange(m_lastFM, stored) != stored)
        emit lastFMKeyStoredChanged();
}

void ServiceKeys::setClaudeKeyStored(bool stored)
{
    if (std::exchange(m_claude, stored) != stored)
        emit claudeKeyStoredChanged();
}
