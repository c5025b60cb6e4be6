#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace AtomicWrite {

namespace {
constexpr QLatin1StringView marker(".tavorin-save-");
constexpr qsizetype randomLength = 6;
constexpr char randomLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool isRandomPart(QStringView text)
{
    return text.size() == randomLength && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
           });
}

QString randomPart()
{
    QString part(randomLength, Qt::Uninitialized);
    for (QChar &c : part)
        c = QLatin1Char(randomLetters[QRandomGenerator::global()->bounded(int(sizeof randomLetters) - 1)]);
    return part;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The permissions a file made now gets (the process's umask applies on creation).
constexpr QFileDevice::Permissions newFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
} // namespace

std::expected<void, QString> write(const QString &path, const QByteArray &bytes)
{
    QFileInfo target(path);
    if (target.isSymLink())
        target = QFileInfo(target.symLinkTarget());
    const QString finalPath = target.absoluteFilePath();
    const QFileDevice::Permissions permissions = target.exists() ? target.permissions() : newFilePermissions;

    QFile file;
    for (int attempt = 0;; ++attempt) {
        file.setFileName(target.absoluteDir().filePath(u'.' + target.fileName() + marker + randomPart()));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions))
            break;
        // Another temporary of that name (one in 62^6): another name. Anything else is final.
        if (attempt == 20 || !QFileInfo::exists(file.fileName()))
            return std::unexpected(file.errorString());
    }
    const auto fail = [&file](QString reason) -> std::expected<void, QString> {
        file.close();
        QFile::remove(file.fileName());
        return std::unexpected(std::move(reason));
    };
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString());
    // On the disk before the rename, so a crash cannot leave an empty file under the name.
    if (::fsync(file.handle()) != 0)
        return fail(systemError(errno));
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(finalPath).constData()) != 0)
        return fail(systemError(errno));
    return {};
}

QString targetOf(const QString &name)
{
    // "." + target + marker + six letters or digits, the target at least one character.
    const qsizetype markerAt = name.size() - randomLength - marker.size();
    if (markerAt < 2 || !name.startsWith(u'.'))
        return {};
    const QStringView view(name);
    if (view.sliced(markerAt, marker.size()) != marker || !isRandomPart(view.last(randomLength)))
        return {};
    return name.sliced(1, markerAt - 1);
}

QStringList removeTemporaries(const QString &folder, const std::function<bool(const QString &target)> &isOwn)
{
    QStringList removed;
    const QDir dir(folder);
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString name = file.fileName();
        const QString target = targetOf(name);
        if (!target.isEmpty() && isOwn(target) && QFile::remove(file.absoluteFilePath()))
            removed.append(name);
    }
    return removed;
}

} // namespace AtomicWrite
