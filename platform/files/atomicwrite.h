#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>

// Whole-file writes that a reader never sees half done. The bytes go to a temporary file
// beside the target, named ".<target>.tavorin-save-XXXXXX" (six random letters or digits),
// which then replaces the target in one rename. A write killed part-way leaves only that
// temporary, and the name is one nobody else gives a file, so it can be known for certain
// and removed later while every other file in the folder is left alone.
//
// Links are followed as the system follows them: a link's text is read from the folder the
// link really is in, so "lnk/../name" through a link to a folder names the file beside the
// folder the link leads to, not beside the link. Reads take the same care as writes: only
// a plain file is read, and nothing else found under the name is waited on.
namespace AtomicWrite {

// Why a write failed: the system's error number (0 when there is none) and its text,
// without the path. Reads as its text where a text is wanted.
struct Failure
{
    int code = 0;
    QString text;
    operator QString() const { return text; } // NOLINT(google-explicit-constructor)
};

// Writes the bytes to path, keeping the permissions of a file already there. Links are
// followed to the file at the end of the chain, which is replaced; every link stays as it
// was. Only a file is replaced (or made): a folder, a device or a pipe under the name is
// refused. The folder must exist.
[[nodiscard]] std::expected<void, Failure> write(const QString &path, const QByteArray &bytes);

// The file a write to path replaces: path itself, or the end of its chain of links
// (absolute, its folder with every link in it resolved; the file need not exist yet).
// Empty when the chain loops, runs too long or ends in a name that can only be a folder
// ("…/", "…/.."). A folder that does not exist is left as
// written, and a write there fails as the system fails it.
[[nodiscard]] QString finalTarget(const QString &path);

// Reads the whole file at path, through its links. Only a plain file is read: a folder, a
// pipe, a socket or a device under the name is refused at once (EISDIR, or EINVAL with a
// text that says what was found), never waited on. A missing file fails with ENOENT.
[[nodiscard]] std::expected<QByteArray, Failure> read(const QString &path);

// Opens the file at path to read it, through its links, as read() does: a descriptor to
// close, opened only on a plain file and never after waiting, refused as read() refuses.
// For a reader that reads the file in its own way (maps it, or hands it to a store).
[[nodiscard]] std::expected<int, Failure> openToRead(const QString &path);

// Opens the file at path to add to its end, made when missing (the usual permissions),
// through its links: a descriptor to close, opened only on a plain file and never after
// waiting, refused as read() refuses.
[[nodiscard]] std::expected<int, Failure> openToAppend(const QString &path);

// The name of the file that `name` is a write's temporary of; empty when `name` is not one.
[[nodiscard]] QString targetOf(const QString &name);

// Removes from the folder the temporaries of writes that did not finish, for the targets
// `isOwn` accepts, and nothing else: plain files only, never a link or a folder. Run
// before anything is written to those targets. Returns the names removed.
QStringList removeTemporaries(const QString &folder, const std::function<bool(const QString &target)> &isOwn);

// For tests: while set, a write whose final target the function gives an error number
// other than 0 fails with that error after creating its temporary, as a full disk fails a
// write, and leaves nothing behind. Any thread.
void setFailureForTests(std::function<int(const QString &finalPath)> failure);

} // namespace AtomicWrite
