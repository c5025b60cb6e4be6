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
namespace AtomicWrite {

// Writes the bytes to path, keeping the permissions of a file already there (a link is
// followed: the file it points to is replaced). The folder must exist. The error text says
// what failed, without the path.
[[nodiscard]] std::expected<void, QString> write(const QString &path, const QByteArray &bytes);

// The name of the file that `name` is a write's temporary of; empty when `name` is not one.
[[nodiscard]] QString targetOf(const QString &name);

// Removes from the folder the temporaries of writes that did not finish, for the targets
// `isOwn` accepts, and nothing else: plain files only, never a link or a folder. Run
// before anything is written to those targets. Returns the names removed.
QStringList removeTemporaries(const QString &folder, const std::function<bool(const QString &target)> &isOwn);

} // namespace AtomicWrite
