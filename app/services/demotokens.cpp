#include "demotokens.h"

#include "applemusiccatalog.h"
#include "secretstore.h"

#include <QFile>

namespace DemoTokens {

QCoro::Task<bool> take(SecretStore &secrets, QString path)
{
    QFile file(path);
    const QList<QByteArray> lines = file.open(QIODevice::ReadOnly) ? file.read(4096).split('\n') : QList<QByteArray>();
    file.close();
    QFile::remove(path); // a secret in a file lasts no longer than this
    if (qEnvironmentVariable(SecretStore::suffixVariable).isEmpty() || lines.size() < 2 || lines[0].isEmpty()
        || lines[1].isEmpty())
        co_return false;
    // One co_await per statement: GCC 12 mishandles a co_await inside a condition.
    const bool developer = co_await secrets.write(AppleMusicCatalog::keyringService,
                                                  AppleMusicCatalog::developerTokenAccount, QString::fromLatin1(lines[0]));
    if (!developer)
        co_return false;
    const bool user = co_await secrets.write(AppleMusicCatalog::keyringService, AppleMusicCatalog::userTokenAccount,
                                             QString::fromLatin1(lines[1]));
    co_return user;
}

} // namespace DemoTokens
