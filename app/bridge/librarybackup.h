#pragma once

#include "appleeventdescriptor.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class Clock;

// One backup of what the user teaches the library: every song's rating, favourite,
// dislike and whole Comments, saved as one JSON file in the backups folder. Nothing in
// the app reads a backup back; choosing when to back up and pruning old files belong
// to the app model.
struct LibraryBackup
{
    // One song.
    struct Entry
    {
        QString persistentID;
        QString name;
        QString artist;
        int rating = 0;          // 0...100, 0 when the player has none
        QString ratingKind;      // "computed" or "user"
        bool favorited = false;
        bool disliked = false;
        QString comment;         // tag block and release marker included

        [[nodiscard]] QJsonObject toJson() const;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    QDateTime createdAt; // when the read finished
    qsizetype trackCount = 0;
    QList<Entry> entries; // in the player's order

    // The file's JSON: keys sorted, createdAt as ISO 8601 UTC with whole seconds.
    [[nodiscard]] QJsonObject toJson() const;

    // <data>/Tavorin/Backups; computing it creates nothing.
    [[nodiscard]] static QString backupsFolder();

    // "library-backup-20260115T143005.json" for that moment in UTC: names sort as made.
    [[nodiscard]] static QString fileName(const QDateTime &when);

    // How many backups the folder keeps.
    static constexpr qsizetype keptBackups = 5;

    // Deletes all but the `keep` newest backups: files in the backups folder whose names
    // begin "library-backup-" and end in "json", the newest being the greatest name in
    // plain text order. Other files are never touched. Returns the paths deleted; a file
    // that cannot be deleted is logged and left.
    static QStringList prune(qsizetype keep = keptBackups);

    // Reads the library, writes one new backup file and returns its path. The read runs
    // on the script runner; building, encoding and writing on a background thread.
    // Throws the runner's errors (nothing is written) or JsonFile::WriteError. Times come
    // from the clock when one is given, else from the system. When `trackCount` is given
    // it receives the number of songs written; it must outlive the task.
    [[nodiscard]] static QCoro::Task<QString> make(Clock *clock = nullptr, qsizetype *trackCount = nullptr);

    // The conversion of the eight-column reply; throws AppleScriptError::unexpectedResult
    // ("backup columns don't line up").
    [[nodiscard]] static QList<Entry> entriesFromReply(const AppleEventDescriptor &reply);
};
