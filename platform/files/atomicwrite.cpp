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

namespace {
// Where a path's chain of links ends: the folder (every link in it resolved, unless the
// system cannot find it) and the name in it. An error number when there is no such end.
struct End
{
    QByteArray folder;
    QByteArray name;
    int error = 0;
    [[nodiscard]] QByteArray path() const { return folder.endsWith('/') ? QByteArray(folder + name) : QByteArray(folder + '/' + name); }
};

End failed(int error, const QByteArray &folder = {}) { return {folder, {}, error}; }

End endOf(const QString &path)
{
    QByteArray current = QFile::encodeName(path);
    if (current.isEmpty())
        return failed(ENOENT);
    if (!current.startsWith('/'))
        current = QFile::encodeName(QDir::currentPath()) + '/' + current;
    for (int links = 0; links <= maximumLinks; ++links) {
        // A name ending in "/", "." or ".." names a folder, never a file to write.
        const qsizetype slash = current.lastIndexOf('/');
        End end{slash == 0 ? QByteArray("/") : current.left(slash), current.sliced(slash + 1)};
        if (end.name.isEmpty() || end.name == "." || end.name == "..")
            return failed(EISDIR, current);
        // The folder as the system finds it: a ".." after a link to a folder leads out of
        // the folder the link leads to, which cleaning the text would not see.
        char real[PATH_MAX];
        if (::realpath(end.folder.constData(), real))
            end.folder = QByteArray(real);
        else if (errno == ELOOP)
            return failed(ELOOP);
        // Otherwise the folder is missing or out of reach: left as written, so the write
        // fails there as the system fails it.
        const QByteArray full = end.path();
        struct stat info {};
        if (::lstat(full.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return end;
        QByteArray target(qsizetype(PATH_MAX), Qt::Uninitialized);
        const ssize_t length = ::readlink(full.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return failed(length < 0 ? errno : ENAMETOOLONG);
        target.truncate(length);
        // A relative link is read from the folder the link is in.
        current = target.startsWith('/') ? target : QByteArray(end.folder + (end.folder.endsWith('/') ? "" : "/") + target);
    }
    return failed(ELOOP);
}

// What a name that is not a plain file turned out to be, in the words a failure gives.
Failure notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return systemFailure(EISDIR);
    const char *what = S_ISFIFO(mode)                     ? "a pipe"
        : S_ISSOCK(mode)                                  ? "a socket"
        : (S_ISCHR(mode) || S_ISBLK(mode))                ? "a device"
                                                          : "something else";
    return {EINVAL, QStringLiteral("Is %1, not a file").arg(QLatin1StringView(what))};
}
} // namespace

QString finalTarget(const QString &path)
{
    const End end = endOf(path);
    return end.error ? QString() : QFile::decodeName(end.path());
}

std::expected<void, Failure> write(const QString &path, const QByteArray &bytes)
{
    const End end = endOf(path);
    if (end.error)
        return std::unexpected(systemFailure(end.error));
    const QByteArray encodedTarget = end.path();
    const QString finalPath = QFile::decodeName(encodedTarget);
    struct stat existing {};
    const bool exists = ::stat(encodedTarget.constData(), &existing) == 0;
    // Only a file is replaced: never a folder, a device or a pipe a link may lead to.
    if (exists && !S_ISREG(existing.st_mode))
        return std::unexpected(notAFile(existing.st_mode));

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0;; ++attempt) {
        temporary = end.folder + (end.folder.endsWith('/') ? "." : "/.") + end.name
            + QByteArray(marker.data(), marker.size()) + randomPart().toLatin1();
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

namespace {

// Opens the file at path with `flags`, through its links, only when it is a plain file and
// never after waiting: a pipe would otherwise hold the open until something writes to it (or
// reads it). A descriptor to close, set to wait again as any file's.
std::expected<int, Failure> openPlain(const QString &path, int flags)
{
    const QByteArray encoded = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(encoded.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A socket, a pipe nobody reads, or a device without its driver refuses the open
        // itself: said as what it is.
        const int code = errno;
        struct stat info {};
        if ((code == ENXIO || code == ENODEV) && ::stat(encoded.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return std::unexpected(notAFile(info.st_mode));
        return std::unexpected(systemFailure(code));
    }
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        const Failure failure = known ? notAFile(info.st_mode) : systemFailure(errno);
        ::close(fd);
        return std::unexpected(failure);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

std::expected<int, Failure> openToRead(const QString &path)
{
    return openPlain(path, O_RDONLY);
}

std::expected<QByteArray, Failure> read(const QString &path)
{
    const auto opened = openToRead(path);
    if (!opened)
        return std::unexpected(opened.error());
    const int fd = *opened;
    const auto fail = [fd](Failure failure) -> std::expected<QByteArray, Failure> {
        ::close(fd);
        return std::unexpected(std::move(failure));
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(systemFailure(errno));
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    constexpr qsizetype piece = 64 * 1024;
    for (;;) {
        const qsizetype at = bytes.size();
        bytes.resize(at + piece);
        const ssize_t got = ::read(fd, bytes.data() + at, size_t(piece));
        if (got < 0) {
            bytes.truncate(at);
            if (errno == EINTR)
                continue;
            return fail(systemFailure(errno));
        }
        bytes.truncate(at + got);
        if (got == 0)
            break;
    }
    ::close(fd);
    return bytes;
}

std::expected<int, Failure> openToAppend(const QString &path)
{
    return openPlain(path, O_WRONLY | O_APPEND | O_CREAT);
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
