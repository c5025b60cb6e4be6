#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

// The app's own settings, where the desktop keeps a user's preferences.
inline QSettings userDefaults()
{
    return QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin"));
}

// Every write of a preference goes through here. The store is saved at once and asked
// whether the save succeeded; one that failed waits with the state files that could not
// be written (JsonFile), so the user is told it in the same words and the store is
// written again at its next save, every minute and at quit. Meanwhile the changes stay in
// memory, where every reader of the store sees them. Main thread.
namespace UserDefaults {

// Opens the store in the user's config folder (where QSettings keeps the user's native
// files), after a look at its file that never waits (AtomicWrite's plain-file check). Call
// it at start, before anything reads the preferences.
//
// Anything but a plain file under the file's name (a pipe, a device, a folder, or a link to
// one), or anything but a plain file under its lock's name ("Tavorin.conf.lock", which the
// store's save makes while it writes: a folder, a pipe, a link there would hold every save
// for ever), is never opened, replaced or removed: this run keeps the preferences in memory,
// starting from their defaults (from what the file holds, when only the lock's name is in
// the way: reading takes no lock), and the file waits as one that could not be saved, which
// tells the user what was found there and where. Every save of the preferences then fails
// the same way and their changes stay in memory. A save or retry that finds a plain file or
// nothing under both names any more writes what memory holds there, and the store is that
// file again.
void openStore(const QString &configFolder);

// Removes what a save of the store killed part-way left beside its file, and nothing else:
// its lock ("Tavorin.conf.lock", a plain file naming a process that has ended) and the
// temporary that save made ("Tavorin.conf." and six letters, QSaveFile's), known as that
// save's because it was made after the lock was and written within moments of it. Every
// other file stays, whatever its name: a copy of the user's ("Tavorin.conf.Backup") made at
// any other time, a link, a folder, and everything when no such lock is there. While a
// running program holds the lock (its save is under way), everything is left as it is. Run
// at start, before the store saves; returns the names removed.
QStringList removeLeftovers();

// Sets the key in the store (userDefaults() unless given) and saves the store; a value the
// store already holds is left as it is.
void set(QSettings &store, const QString &key, const QVariant &value);
void set(QSettings &&store, const QString &key, const QVariant &value);
void set(const QString &key, const QVariant &value);

// Removes the key (and the keys under it) and saves the store.
void remove(QSettings &store, const QString &key);
void remove(QSettings &&store, const QString &key);
void remove(const QString &key);

// Saves what the store holds that is not on disk yet, the changes of other stores of the
// same file included; false when the file could not be written (told and kept waiting).
bool save(QSettings &store);
bool save(QSettings &&store);

} // namespace UserDefaults
