#pragma once

#include <QObject>

#include <functional>

// Tells the views that an answer of ServiceKeys may have changed (a key saved or removed,
// the keyring's first answer, new checks plugged in).
class ServiceKeyChanges : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};

// Whether the web services' keys are stored, as the views that depend on a key ask it
// when they come up and whenever a key sheet opens or closes. Nothing stores a key until
// the key sheets and the key store arrive, so both answers are false until they plug
// their checks in here.
namespace ServiceKeys {

[[nodiscard]] bool lastFMKeyStored();
[[nodiscard]] bool claudeKeyStored();
// Replaces the checks; an empty function restores "no key".
void setChecks(std::function<bool()> lastFM, std::function<bool()> claude);
// The process-wide notifier: connect to its `changed` and ask again.
[[nodiscard]] ServiceKeyChanges *changes();

} // namespace ServiceKeys
