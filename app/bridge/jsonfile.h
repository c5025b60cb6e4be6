#pragma once

#include "error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The one way the app writes its state files: the folder is created first, then the
// bytes go to a temporary file that replaces the target whole (AtomicWrite), so a reader
// never sees half a file and a failed write leaves the old file as it was.
//
// A failed write is not forgotten: the file's newest bytes wait here until a write of it
// succeeds, either the file's next write (the store's next change) or retryUnsaved(),
// which the app runs every minute and at quit. One observer hears every change of what
// waits, so the user is told in one place whichever store failed.
namespace JsonFile {

// A file that could not be written; the text names the file and the reason.
class WriteError : public Error
{
public:
    WriteError(QString path, QString reason, int code = 0)
        : m_path(std::move(path)), m_reason(std::move(reason)), m_code(code)
    {
    }
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QString reason() const { return m_reason; }
    // The system's error number; 0 when there is none.
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] QString description() const override;

private:
    QString m_path;
    QString m_reason;
    int m_code;
};

// Writes the bytes atomically to path, creating missing folders. Throws WriteError. Any
// thread; writes of one file never run at once. A file that is also written in other ways
// (appended to) names the file `coveredBy` that holds all it keeps: a failed write then
// waits for that file instead of being written again.
void writeBytes(const QString &path, const QByteArray &bytes, const QString &coveredBy = {});

// Writes the document, pretty-printed (keys in sorted order, as QJsonObject keeps them).
void write(const QString &path, const QJsonDocument &document);

// The same for a record that belongs to one action (a list saved before a delete, a
// backup): a failure is thrown to the caller only and never kept for a retry, since the
// action it belongs to is called off or told of it and must not be written later.
void writeRecord(const QString &path, const QJsonDocument &document);

// A file that a writer of its own writes whole (the preferences, which their store writes):
// `save` writes it and throws WriteError when it cannot. It runs now; while it fails the
// file waits here like any other, and retryUnsaved() runs `save` again. Throws WriteError.
void writeWith(const QString &path, std::function<void()> save);

// Removes a state file the app is done with; a write of it still waiting is dropped.
bool remove(const QString &path);

// Removes the temporary files that saves killed part-way left in the folder: those of
// the file names `isOwn` accepts, known by the name only this app's saves give them,
// nothing else. Run at start, before anything is saved; returns the names removed.
QStringList removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &isOwn);

// The same beside the file a link leads to, for each of the app's files that is a link
// (through a chain of links, its end): only that file's temporaries, only in its folder.
QStringList removeLeftoversBesideLinkTargets(const QStringList &paths);

// ---- What could not be saved.

// A state file whose newest contents are not on disk.
struct Unsaved
{
    QString path;
    QString reason; // the system's words
    int code = 0;   // the system's error number, 0 when there is none
    friend bool operator==(const Unsaved &, const Unsaved &) = default;
};

// The files waiting, in the order their first failure came.
[[nodiscard]] QList<Unsaved> unsaved();

// Writes each waiting file's newest bytes again; returns what is still unsaved. Files
// written in pieces (reportFailure) wait for the file that covers them instead.
QList<Unsaved> retryUnsaved();

// A file the app writes in pieces (appends) that failed: it waits until it is written
// whole, reportWritten() is called, or the file `coveredBy` is written, which holds all
// that it would have kept.
void reportFailure(const QString &path, const QString &reason, int code, const QString &coveredBy);
void reportWritten(const QString &path);

// Called after what waits changed: a file failed that did not wait before, or one that
// waited was written. On the thread of that write: hop to your own thread yourself. One
// observer at a time; clearObserver(owner) stops it only if it is still owner's.
void setObserver(const void *owner, std::function<void()> observer);
void clearObserver(const void *owner);

// For tests: nothing waits any more (the files of a test gone with its folder).
void forgetUnsaved();

// For tests: while set, a write of a file the function gives an error number other than 0
// (by the path at the end of its links) fails with that error, as a full disk would make it.
void setFailureForTests(std::function<int(const QString &path)> failure);

} // namespace JsonFile
