#pragma once

#include <QCoro/QCoroTask>
#include <QString>

class SecretStore;

// The demo's catalogue tokens: scripts/run starts the web stand-in, which makes a
// developer token and a user token for the run and writes them to a file (developer
// token, then user token, one a line); the app's start hands them to the keyring entries
// the catalogue reads them from.
namespace DemoTokens {

// The variable that names the file.
inline constexpr const char *fileVariable = "TAVORIN_DEMO_TOKEN_FILE";

// Stores the file's tokens in the catalogue's keyring entries and removes the file. Only
// into entries of their own (the keyring suffix of SecretStore set), so a real run's
// entries are never written. Whether both tokens were stored.
QCoro::Task<bool> take(SecretStore &secrets, QString path);

} // namespace DemoTokens
