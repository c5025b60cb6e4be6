#pragma once

#include "vibelookupstore.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QString>

// The vibe decisions not yet written into vibe-suggestions.json, kept in a journal
// beside it: one compact JSON object a line, appended the moment a decision is made.
// The store file itself is written a little later, in one go for a burst of decisions.
// Each line goes to the system in one unbuffered write, so a crash of the app any time
// after it loses nothing (a crash of the whole system may: the lines are not synced to
// the disk). The next load replays the lines in order; a decision is the suggestion's
// final state, so a line replayed over a file that already holds it changes nothing. A
// write of the file holds every line appended before it was handed over, and once it is
// on disk those lines are dropped. Appends come from the main thread, drops from the
// store's writer thread.
class VibeJournal
{
public:
    static constexpr const char *fileName = "vibe-suggestions.journal";
    // The journal of the store file at that path: in the same folder.
    [[nodiscard]] static QString pathBeside(const QString &storeFile);

    // The line of one decision, ending in a line break.
    [[nodiscard]] static QByteArray line(const QString &vibe, const QString &songID, SuggestionStatus status,
                                         const QDateTime &at);
    // Applies the lines' decisions to the data in order, passing over lines that are no
    // decision; the songs changed are added to `changedSongs`. Whether any changed.
    static bool replay(const QByteArray &lines, VibeLookupStore &data, QSet<QString> &changedSongs);

    [[nodiscard]] QString path();
    // Another file (or none): positions handed out before count as dropped. The store file
    // holds every decision the journal keeps: a journal that cannot be written waits for it.
    void setPath(const QString &path, const QString &storeFile = {});

    // A position in the journal counts the bytes appended since it began, so that a
    // write keeps its meaning when earlier lines are dropped meanwhile. The position
    // after the last line:
    [[nodiscard]] qint64 end();

    // The whole lines of the file, which are then held as its content. A last line cut
    // short (the app killed while appending it) is cut off the file, so that the next
    // line starts on a line of its own.
    [[nodiscard]] QByteArray read();

    // Appends one line; false (logged, and reported as unsaved until the store file or a
    // later line is written) when it could not be written.
    bool append(const QByteArray &line);

    // Drops the lines before `upTo`, which a write now on disk holds; the lines after it
    // stay. A failure keeps them all: replayed, they change nothing.
    void drop(qint64 upTo);

private:
    void forget();
    void failed(const QString &reason, int code);

    QMutex m_mutex;
    QString m_path;
    QString m_storeFile;
    bool m_failed = false; // the last append failed
    QFile m_file;       // open for appending once a line was added
    QByteArray m_lines; // the file's content
    qint64 m_dropped = 0;
};
