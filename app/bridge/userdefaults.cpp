#include "userdefaults.h"

#include "atomicwrite.h"
#include "jsonfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the file cannot be written, as the system says it: the error of opening it for
// writing, or of making and filling a file beside it as the store's whole-file save does
// (in the nearest folder that exists when its own does not). 0 when all of that works.
int whyNotWritable(const QString &path)
{
    if (QFileInfo::exists(path)) {
        // Never waits: a pipe that took the file's place refuses at once.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::close(fd);
    }
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(folder) && !QDir(folder).isRoot())
        folder = QFileInfo(folder).absolutePath();
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.tavorin-write-check-XXXXXX"));
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::unlink(probe.constData()); // nothing is left behind, whatever happens next
    const QByteArray block(qMax<qint64>(4096, QFileInfo(path).size()), '\n');
    int code = 0;
    errno = 0;
    if (::write(fd, block.constData(), size_t(block.size())) != block.size())
        code = errno != 0 ? errno : ENOSPC; // a short write: the disk filled up
    ::close(fd);
    return code;
}

// Saves the store's file: a store opened on the file saves what waits for it in memory as
// it opens, and says whether it could.
void saveFile(const QString &path)
{
    const QSettings check(path, QSettings::NativeFormat);
    if (check.status() != QSettings::AccessError)
        return;
    const int code = whyNotWritable(path);
    throw JsonFile::WriteError(path,
                               code != 0 ? QString::fromLocal8Bit(std::strerror(code))
                                         : QStringLiteral("the preferences could not be written"),
                               code);
}

// Whether the stored value is the value: of the same type and equal, or, for a plain value
// (a flag, a number, a text), the text that the store's file keeps it as.
bool holds(const QVariant &stored, const QVariant &value)
{
    if (stored.typeId() == value.typeId())
        return stored == value;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return stored.typeId() == QMetaType::QString && stored.toString() == value.toString();
    default:
        return false;
    }
}

// ---- Preferences kept in memory, while their file's name holds something else.

const QString organization = QStringLiteral("velstrad");
const QString application = QStringLiteral("Tavorin");

// The store's file in a config folder, as QSettings names it.
QString fileIn(const QString &configFolder)
{
    return configFolder + u'/' + organization + u'/' + application + QStringLiteral(".conf");
}

// The config folder of a store kept in memory: below /dev/null, where nothing is and
// nothing can be made, so the store reads nothing and keeps every change in memory, and
// every write of it fails at once, whatever is at its real file's name.
const QString nowhere = QStringLiteral("/dev/null");

struct InMemory
{
    QString configFolder; // the store's real folder
    QString file;         // and its file there
    // A store kept open: what memory holds lives as long as a store of it is open.
    std::unique_ptr<QSettings> keeper;
};

std::optional<InMemory> &inMemory()
{
    static std::optional<InMemory> state;
    return state;
}

// What is under the name when the store must not open it: anything but a plain file,
// through its links. Nothing when it is a file, when nothing is there, or when it cannot be
// opened at all (which the store meets by itself, at once).
std::optional<AtomicWrite::Failure> notAFile(const QString &path)
{
    auto opened = AtomicWrite::openToRead(path);
    if (opened) {
        ::close(*opened);
        return std::nullopt;
    }
    if (opened.error().code == EINVAL || opened.error().code == EISDIR)
        return opened.error();
    return std::nullopt;
}

// What is at the name of the store's lock (the file's name and ".lock", where the store's
// save makes its lock) when it is not a lock file: anything but a plain file, its links not
// followed. The store would wait there for ever: for a lock that is never taken over (a
// folder, a link) or on a read that never ends (a pipe).
std::optional<AtomicWrite::Failure> lockInTheWay(const QString &file)
{
    const QString lock = file + QStringLiteral(".lock");
    struct stat info {};
    if (::lstat(QFile::encodeName(lock).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    const char *what = S_ISDIR(info.st_mode)                 ? "a folder"
        : S_ISLNK(info.st_mode)                               ? "a link"
        : S_ISFIFO(info.st_mode)                              ? "a pipe"
        : S_ISSOCK(info.st_mode)                              ? "a socket"
        : (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))    ? "a device"
                                                              : "something else";
    return AtomicWrite::Failure{S_ISDIR(info.st_mode) ? EISDIR : EINVAL,
                                QStringLiteral("%1, where their lock is made while they are saved, is %2, not a file")
                                    .arg(QDir::toNativeSeparators(lock), QLatin1StringView(what))};
}

// Why the store must not open or save its file: what is under the file's name, or under
// its lock's.
std::optional<AtomicWrite::Failure> inTheWay(const QString &file)
{
    if (auto found = notAFile(file))
        return found;
    return lockInTheWay(file);
}

// Saves the preferences kept in memory: refused while the name (or the lock's) still holds
// what is not a file; otherwise what memory holds goes into the file there (made when missing), which
// is the store's file from then on.
void saveFromMemory(const QString &path)
{
    if (!inMemory() || inMemory()->file != path) {
        saveFile(path);
        return;
    }
    if (const auto found = inTheWay(path))
        throw JsonFile::WriteError(path, found->text, found->code);
    {
        QSettings file(path, QSettings::NativeFormat);
        QSettings kept(organization, application); // shares what the keeper holds
        kept.setFallbacksEnabled(false);
        for (const QString &key : kept.allKeys())
            file.setValue(key, kept.value(key));
        file.sync();
        saveFile(path);
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, inMemory()->configFolder);
    inMemory().reset();
}

// The files named as the temporaries of the store's whole-file save: the file's name, a dot
// and six letters (QSaveFile's), plain files only. The name alone proves nothing: a copy of
// the user's ("Tavorin.conf.Backup") may well be named so.
QStringList saveTemporaries(const QString &file)
{
    const QFileInfo info(file);
    const QRegularExpression form(u'^' + QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z]{6}$"));
    QStringList found;
    const QDir folder = info.absoluteDir();
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!entry.isSymLink() && entry.isFile() && form.match(entry.fileName()).hasMatch())
            found.append(entry.absoluteFilePath());
    }
    return found;
}

// What a file is and when it was made, written and last changed (nanoseconds), its links
// not followed. "Made" is its birth where the file system keeps one, else its last change.
struct FileFacts
{
    mode_t mode = 0;
    uid_t owner = 0;
    quint64 links = 0;
    qint64 made = 0;
    qint64 written = 0;
    qint64 changed = 0;
};

std::optional<FileFacts> factsOf(const QString &path)
{
    struct statx info {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_BASIC_STATS | STATX_BTIME, &info)
        != 0)
        return std::nullopt;
    const auto ns = [](const statx_timestamp &t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    return FileFacts{info.stx_mode,
                     info.stx_uid,
                     info.stx_nlink,
                     (info.stx_mask & STATX_BTIME) != 0 ? ns(info.stx_btime) : ns(info.stx_ctime),
                     ns(info.stx_mtime),
                     ns(info.stx_ctime)};
}

// How long after its lock was made a save of the store makes and writes its temporary: the
// save writes a few kilobytes and flushes the lock and the file to the disk, which takes
// milliseconds, and a busy disk seconds.
constexpr qint64 saveSpanNs = 10'000'000'000;

// Whether the file was made by the save that made the lock: the store's save makes the lock
// first (it writes it once, as it makes it), then the temporary, which it writes and names
// within moments. A file made before the lock, or written or changed long after it, is not
// that save's, whatever its name: a copy of the user's made any other time stays.
bool madeByTheSaveOf(const FileFacts &file, const FileFacts &lock)
{
    return S_ISREG(file.mode) && file.links == 1 && file.owner == ::getuid() && file.made >= lock.written
        && file.written <= lock.written + saveSpanNs && file.changed <= lock.written + saveSpanNs;
}

} // namespace

namespace UserDefaults {

QStringList removeLeftovers()
{
    const QString file = inMemory() ? inMemory()->file : userDefaults().fileName();
    if (file.isEmpty())
        return {};
    // The store saves its file holding this lock, as QSettings does: a save killed part-way
    // leaves it, naming the process that was killed. Without it no save was cut short, and
    // nothing beside the file is the store's.
    const QString lockPath = file + QStringLiteral(".lock");
    const std::optional<FileFacts> lockFacts = factsOf(lockPath);
    if (!lockFacts || !S_ISREG(lockFacts->mode) || lockFacts->owner != ::getuid())
        return {};
    QLockFile lock(lockPath);
    // Only a lock whose process has ended is taken over, however old: a running program's
    // save may be under way.
    lock.setStaleLockTime(0);
    qint64 pid = 0;
    QString host;
    QString program;
    if (!lock.getLockInfo(&pid, &host, &program) || pid <= 0)
        return {}; // it names no process: nothing is decided from it
    QStringList ofTheSave;
    for (const QString &path : saveTemporaries(file)) {
        if (const std::optional<FileFacts> facts = factsOf(path); facts && madeByTheSaveOf(*facts, *lockFacts))
            ofTheSave.append(path);
    }
    // Taken, the lock was left by a save whose process has ended; one held by a running
    // program is not taken, and its save's files stay.
    if (!lock.tryLock(0))
        return {};
    QStringList removed;
    for (const QString &path : std::as_const(ofTheSave)) {
        if (QFile::remove(path))
            removed.append(QFileInfo(path).fileName());
    }
    lock.unlock();
    if (!factsOf(lockPath))
        removed.append(QFileInfo(lockPath).fileName());
    return removed;
}

void openStore(const QString &configFolder)
{
    inMemory().reset();
    if (configFolder.isEmpty())
        return;
    const QString file = fileIn(configFolder);
    const auto found = inTheWay(file);
    if (!found) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder);
        return;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    inMemory() = InMemory{configFolder, file, std::make_unique<QSettings>(organization, application)};
    // Only the lock's name in the way: the file is read as usual (a read takes no lock), and
    // memory starts from what it holds.
    if (!notAFile(file) && QFileInfo::exists(file)) {
        const QSettings onDisk(file, QSettings::NativeFormat);
        for (const QString &key : onDisk.allKeys())
            inMemory()->keeper->setValue(key, onDisk.value(key));
    }
    try {
        JsonFile::writeWith(file, [file] { saveFromMemory(file); });
    } catch (const JsonFile::WriteError &) {
        // Waits, and is told, as any failed save of the preferences.
    }
}

bool save(QSettings &store)
{
    QString path = store.fileName();
    store.sync();
    std::function<void()> write;
    if (inMemory() && path == fileIn(nowhere)) {
        path = inMemory()->file;
        write = [path] { saveFromMemory(path); };
    } else {
        // While the file waits, a store kept open on it keeps the changes in memory: the
        // last store of a file that is empty on disk would otherwise take them with it.
        auto keeper = std::make_shared<const QSettings>(path, QSettings::NativeFormat);
        write = [path, keeper] { saveFile(path); };
    }
    try {
        JsonFile::writeWith(path, std::move(write));
    } catch (const JsonFile::WriteError &) {
        return false;
    }
    return true;
}

bool save(QSettings &&store) { return save(store); }

void set(QSettings &store, const QString &key, const QVariant &value)
{
    // A value the store already holds is no change: nothing is written, nothing can fail.
    if (store.contains(key) && holds(store.value(key), value))
        return;
    store.setValue(key, value);
    save(store);
}

void set(QSettings &&store, const QString &key, const QVariant &value) { set(store, key, value); }

void set(const QString &key, const QVariant &value) { set(userDefaults(), key, value); }

void remove(QSettings &store, const QString &key)
{
    store.remove(key);
    save(store);
}

void remove(QSettings &&store, const QString &key) { remove(store, key); }

void remove(const QString &key) { remove(userDefaults(), key); }

} // namespace UserDefaults
