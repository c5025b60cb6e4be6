/*
 * Saves files under one lock per path and keeps a process-wide registry of the writes that failed.
 * A failed write leaves an entry with its reason and, where a retry is possible, the bytes or the
 * function that writes the file. A later success for that path removes the entry, along with
 * entries that name the path as covering them. Retrying takes each file's lock and then reads the
 * entry afresh, so it works from the newest content. An observer is told when an entry is added or
 * entries go.
 */
#include "jsonfile.h"

#include "atomicwrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace JsonFile {

namespace {

struct Waiting
{
    Unsaved unsaved;
    std::optional<QByteArray> bytes; // none: a file written in pieces, or by its own writer
    // Key of another file whose successful write also settles this one; empty when there is none.
    QString coveredBy;
    std::function<void()> save;      // a file written by its own writer (writeWith)
};

// What waits, and one lock per file so that a retry never writes old bytes over new
// ones: the lock of a file is taken before the registry's, never the other way round.
struct Registry
{
    std::mutex mutex;
    QList<Waiting> waiting;                                  // guarded by mutex
    std::map<QString, std::shared_ptr<std::mutex>> fileLocks; // guarded by mutex
    std::mutex observerMutex;
    const void *observerOwner = nullptr;   // guarded by observerMutex
    std::function<void()> observer;        // guarded by observerMutex
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

QString keyOf(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// Holds the registry's mutex only for the lookup and returns the lock untaken, so the caller can
// lock the file without breaking the lock order. Entries are never erased: two threads writing one
// path must always meet at the same mutex.
std::shared_ptr<std::mutex> fileLock(const QString &key)
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    std::shared_ptr<std::mutex> &entry = r.fileLocks[key];
    if (!entry)
        entry = std::make_shared<std::mutex>();
    return entry;
}

// The observer runs with its mutex held, so it must not set or clear the observer or do anything
// that notifies again. Writers also call this while holding their file's lock, so an observer that
// writes that same file would deadlock. Reading unsaved() from it is fine, since the registry's
// mutex is free by now.
void notify()
{
    Registry &r = registry();
    const std::lock_guard lock(r.observerMutex);
    if (r.observer)
        r.observer();
}

// Records a failure; tells the observer when the file did not wait before.
void noteFailure(const QString &key, const QString &reason, int code, std::optional<QByteArray> bytes,
                 const QString &coveredBy, std::function<void()> save = {})
{
    Registry &r = registry();
    bool added = false;
    {
        const std::lock_guard lock(r.mutex);
        auto found = std::find_if(r.waiting.begin(), r.waiting.end(),
                                  [&key](const Waiting &w) { return w.unsaved.path == key; });
        if (found == r.waiting.end()) {
            r.waiting.append({Unsaved{key, reason, code}, std::move(bytes), coveredBy, std::move(save)});
            added = true;
        } else {
            found->unsaved.reason = reason;
            found->unsaved.code = code;
            // Absent bytes leave the stored ones in place. A failed retry relies on this: it
            // passes none, and the entry stays retryable.
            if (bytes)
                found->bytes = std::move(bytes);
            if (save)
                found->save = std::move(save);
        }
    }
    // Told only after the registry's mutex is released, because the observer may ask for the list.
    // A file failing twice in a row gives one entry and one call.
    if (added)
        notify();
}

// The file is on disk: it and the files it covers wait no more.
void noteWritten(const QString &key)
{
    Registry &r = registry();
    qsizetype removed = 0;
    {
        const std::lock_guard lock(r.mutex);
        removed = r.waiting.removeIf([&key](const Waiting &w) { return w.unsaved.path == key || w.coveredBy == key; });
    }
    if (removed > 0)
        notify();
}

// Writes with the file's lock held by the caller.
void writeLocked(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw WriteError(path, QStringLiteral("the folder %1 could not be created.").arg(folder));
    if (auto written = AtomicWrite::write(path, bytes); !written)
        throw WriteError(path, written.error().text, written.error().code);
}

} // namespace

QString WriteError::description() const
{
    return QStringLiteral("Couldn't save ") + QFileInfo(m_path).fileName() + QStringLiteral(": ")
        + m_reason;
}

void writeBytes(const QString &path, const QByteArray &bytes, const QString &coveredBy)
{
    const QString key = keyOf(path);
    const std::shared_ptr<std::mutex> lock = fileLock(key);
    const std::lock_guard writing(*lock);
    try {
        writeLocked(path, bytes);
    } catch (const WriteError &error) {
        // A covered file is recorded without its bytes, so a retry passes over it; it stops
        // waiting once it or its covering file is written.
        if (coveredBy.isEmpty())
            noteFailure(key, error.reason(), error.code(), bytes, {});
        else
            noteFailure(key, error.reason(), error.code(), std::nullopt, keyOf(coveredBy));
        throw;
    }
    noteWritten(key);
}

void write(const QString &path, const QJsonDocument &document)
{
    writeBytes(path, document.toJson(QJsonDocument::Indented));
}

// The function runs under the file's lock, so it must not write the same path through this
// namespace. Only a WriteError from it is recorded; other exceptions pass through without leaving
// an entry.
void writeWith(const QString &path, std::function<void()> save)
{
    const QString key = keyOf(path);
    const std::shared_ptr<std::mutex> lock = fileLock(key);
    const std::lock_guard writing(*lock);
    try {
        save();
    } catch (const WriteError &error) {
        noteFailure(key, error.reason(), error.code(), std::nullopt, {}, std::move(save));
        throw;
    }
    noteWritten(key);
}

// Unlike writeBytes(), a failure here is only thrown: nothing is recorded for a retry. A success
// still clears an entry left by an earlier write.
void writeRecord(const QString &path, const QJsonDocument &document)
{
    const QString key = keyOf(path);
    const std::shared_ptr<std::mutex> lock = fileLock(key);
    const std::lock_guard writing(*lock);
    writeLocked(path, document.toJson(QJsonDocument::Indented));
    noteWritten(key);
}

bool remove(const QString &path)
{
    const QString key = keyOf(path);
    const std::shared_ptr<std::mutex> lock = fileLock(key);
    const std::lock_guard writing(*lock);
    const bool removed = QFile::remove(path);
    // Drops the waiting entry whatever the removal returned, so a retry can't bring the file back.
    // A file whose first write failed doesn't exist, for example: the result is false, yet its
    // entry goes.
    noteWritten(key);
    return removed;
}

QStringList removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &isOwn)
{
    return AtomicWrite::removeTemporaries(folder, isOwn);
}

QStringList removeLeftoversBesideLinkTargets(const QStringList &paths)
{
    QStringList removed;
    for (const QString &path : paths) {
        if (!QFileInfo(path).isSymLink())
            continue;
        const QString target = AtomicWrite::finalTarget(path);
        if (target.isEmpty())
            continue;
        const QFileInfo info(target);
        // The target may share its folder with unrelated files, so only leftovers belonging to
        // that exact file name are accepted.
        removed += AtomicWrite::removeTemporaries(info.absolutePath(), [name = info.fileName()](const QString &own) {
            return own == name;
        });
    }
    return removed;
}

QList<Unsaved> unsaved()
{
    Registry &r = registry();
    const std::lock_guard lock(r.mutex);
    QList<Unsaved> list;
    for (const Waiting &w : std::as_const(r.waiting))
        list.append(w.unsaved);
    return list;
}

QList<Unsaved> retryUnsaved()
{
    // Paths are collected first because a file's lock must be taken before the registry's. With A
    // and B holding bytes and C covered by A, the keys are A and B; if A succeeds and B fails, A
    // and C go and B is returned.
    QStringList keys;
    {
        Registry &r = registry();
        const std::lock_guard lock(r.mutex);
        for (const Waiting &w : std::as_const(r.waiting)) {
            if (w.bytes || w.save)
                keys.append(w.unsaved.path);
        }
    }
    for (const QString &key : std::as_const(keys)) {
        const std::shared_ptr<std::mutex> lock = fileLock(key);
        const std::lock_guard writing(*lock);
        // The newest bytes (or the file's own writer), unless a write of the file succeeded
        // meanwhile.
        std::optional<QByteArray> bytes;
        std::function<void()> save;
        {
            Registry &r = registry();
            const std::lock_guard registryLock(r.mutex);
            for (const Waiting &w : std::as_const(r.waiting)) {
                if (w.unsaved.path == key) {
                    bytes = w.bytes;
                    save = w.save;
                }
            }
        }
        // The entry went between the two looks, through a successful write, a removal or
        // forgetUnsaved().
        if (!bytes && !save)
            continue;
        try {
            if (bytes)
                writeLocked(key, *bytes);
            else
                save();
        } catch (const WriteError &error) {
            noteFailure(key, error.reason(), error.code(), std::nullopt, {});
            continue;
        }
        noteWritten(key);
    }
    return unsaved();
}

// For files written elsewhere: no content is stored, so a new entry is not retried and waits for
// reportWritten() or a write of its covering file.
void reportFailure(const QString &path, const QString &reason, int code, const QString &coveredBy)
{
    noteFailure(keyOf(path), reason, code, std::nullopt, keyOf(coveredBy));
}

void reportWritten(const QString &path) { noteWritten(keyOf(path)); }

void setObserver(const void *owner, std::function<void()> observer)
{
    Registry &r = registry();
    const std::lock_guard lock(r.observerMutex);
    r.observerOwner = owner;
    r.observer = std::move(observer);
}

// A call from an owner already replaced does nothing, so its late clean-up can't remove its
// successor's observer. Taking the mutex also waits out an observer call in progress.
void clearObserver(const void *owner)
{
    Registry &r = registry();
    const std::lock_guard lock(r.observerMutex);
    if (r.observerOwner != owner)
        return;
    r.observerOwner = nullptr;
    r.observer = nullptr;
}

void setFailureForTests(std::function<int(const QString &path)> failure)
{
    AtomicWrite::setFailureForTests(std::move(failure));
}

void forgetUnsaved()
{
    Registry &r = registry();
    {
        const std::lock_guard lock(r.mutex);
        r.waiting.clear();
    }
    notify();
}

} // namespace JsonFile
