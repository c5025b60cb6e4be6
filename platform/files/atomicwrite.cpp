#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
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

Failure systemFailure(int code)
{
    return {code, QString::fromLocal8Bit(std::strerror(code))};
}

// Links followed before a chain counts as a loop, as the system counts them.
constexpr int maximumLinks = 40;

std::mutex failureMutex;
std::function<int(const QString &)> injectedFailure; // guarded by failureMutex

int injectedFailureFor(const QString &finalPath)
{
    const std::lock_guard lock(failureMutex);
    return injectedFailure ? injectedFailure(finalPath) : 0;
}

// Writes all the bytes to the descriptor; 0 or the error number.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += written;
        left -= written;
    }
    return 0;
}
} // namespace

QString finalTarget(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int links = 0; links <= maximumLinks; ++links) {
        const QByteArray encoded = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(encoded.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        QByteArray target(qsizetype(PATH_MAX), Qt::Uninitialized);
        const ssize_t length = ::readlink(encoded.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size())
            return {};
        target.truncate(length);
        // A relative link is read from the folder the link is in.
        current = QDir::cleanPath(QFileInfo(current).absoluteDir().absoluteFilePath(QFile::decodeName(target)));
    }
    return {};
}

std::expected<void, Failure> write(const QString &path, const QByteArray &bytes)
{
    const QString finalPath = finalTarget(path);
    if (finalPath.isEmpty())
        return std::unexpected(systemFailure(ELOOP));
    const QFileInfo target(finalPath);
    const QByteArray encodedTarget = QFile::encodeName(finalPath);
    struct stat existing {};
    const bool exists = ::stat(encodedTarget.constData(), &existing) == 0;
    // Only a file is replaced: never a folder, a device or a pipe a link may lead to.
    if (exists && !S_ISREG(existing.st_mode))
        return std::unexpected(systemFailure(S_ISDIR(existing.st_mode) ? EISDIR : EINVAL));

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        temporary = QFile::encodeName(target.absoluteDir().filePath(u'.' + target.fileName() + marker + randomPart()));
        // A new file gets the usual permissions (the umask applies); a replaced file its own.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            break;
        // Another temporary of that name (one in 62^6): another name. Anything else is final.
        if (errno != EEXIST || attempt == 20)
            return std::unexpected(systemFailure(errno));
    }
    const auto fail = [&](int code) -> std::expected<void, Failure> {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return std::unexpected(systemFailure(code));
    };
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return fail(errno);
    if (const int injected = injectedFailureFor(finalPath))
        return fail(injected);
    if (const int code = writeAll(fd, bytes))
        return fail(code);
    // On the disk before the rename, so a crash cannot leave an empty file under the name.
    if (::fsync(fd) != 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (std::rename(temporary.constData(), encodedTarget.constData()) != 0)
        return fail(errno);
    return {};
}

void setFailureForTests(std::function<int(const QString &finalPath)> failure)
{
    const std::lock_guard lock(failureMutex);
    injectedFailure = std::move(failure);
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
