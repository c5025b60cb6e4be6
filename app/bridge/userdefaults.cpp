#include "userdefaults.h"

#include "jsonfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Why the file cannot be written, as the system says it: the error of opening it for
// writing, or of making and filling a file beside it as the store's whole-file save does
// (in the nearest folder that exists when its own does not). 0 when all of that works.
int whyNotWritable(const QString &path)
{
    if (QFileInfo::exists(path)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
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

} // namespace

namespace UserDefaults {

bool save(QSettings &store)
{
    const QString path = store.fileName();
    store.sync();
    // While the file waits, a store kept open on it keeps the changes in memory: the last
    // store of a file that is empty on disk would otherwise take them with it.
    auto keeper = std::make_shared<const QSettings>(path, QSettings::NativeFormat);
    try {
        JsonFile::writeWith(path, [path, keeper] { saveFile(path); });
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
