/*
 * Keeps decisions as lines in a file and mirrors that file in m_lines, so positions become offsets
 * without reading the disk. A decision is turned into text by line and added by append; later drop
 * removes it once the store file holds it, or read and replay bring it back at the next load. The
 * position after the last line is m_dropped plus the size of m_lines. After setPath, read must
 * come before the first append to a file that already has lines, since drop and a failed write
 * shape the file after m_lines. The public instance methods lock m_mutex, while forget and failed
 * expect it to be held.
 */
#include "vibejournal.h"

#include "atomicwrite.h"
#include "isodate.h"
#include "jsonfile.h"

#include <QByteArrayView>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutexLocker>

#include <cerrno>
#include <ranges>

#include <unistd.h>

namespace {
Q_LOGGING_CATEGORY(lcVibeJournal, "com.velstrad.Tavorin.vibes")
}

QString VibeJournal::pathBeside(const QString &storeFile)
{
    // Without a store file there is no path, and with an empty path append returns false and drop
    // does nothing.
    if (storeFile.isEmpty())
        return {};
    return QFileInfo(storeFile).absolutePath() + QLatin1Char('/') + QLatin1String(fileName);
}

QByteArray VibeJournal::line(const QString &vibe, const QString &songID, SuggestionStatus status, const QDateTime &at)
{
    const QJsonObject line{{QStringLiteral("vibe"), vibe},
                           {QStringLiteral("song"), songID},
                           {QStringLiteral("status"), toRaw(status)},
                           {QStringLiteral("at"), IsoDate::toText(at)}};
    // JSON escapes line breaks inside strings, so the one added here is the only one in the line
    // and replay can split on it.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

bool VibeJournal::replay(const QByteArray &lines, VibeLookupStore &data, QSet<QString> &changedSongs)
{
    bool changed = false;
    for (const auto piece : QByteArrayView(lines) | std::views::split('\n')) {
        const QByteArrayView line(piece.data(), qsizetype(piece.size()));
        if (line.isEmpty())
            continue;
        // Text that is not valid JSON gives an empty object, which the check below then passes
        // over.
        const QJsonObject o = QJsonDocument::fromJson(line.toByteArray()).object();
        const QString vibe = o.value(QStringLiteral("vibe")).toString();
        const QString songID = o.value(QStringLiteral("song")).toString();
        const std::optional<SuggestionStatus> status = suggestionStatusFromRaw(o.value(QStringLiteral("status")).toString());
        const std::optional<QDateTime> at = IsoDate::fromJson(o.value(QStringLiteral("at")));
        if (vibe.isEmpty() || songID.isEmpty() || !status || !at) {
            qCWarning(lcVibeJournal, "a line of %s is not a decision; passed over", fileName);
            continue;
        }
        const auto song = data.songs.constFind(songID);
        if (song == data.songs.constEnd())
            continue;
        // The copy lets a decision the data already holds count as no change, even if setStatus
        // returns true for it.
        const VibeSongRecord before = *song;
        if (data.setStatus(vibe, songID, *status, *at) && !(data.songs.value(songID) == before)) {
            changedSongs.insert(songID);
            changed = true;
        }
    }
    return changed;
}

QString VibeJournal::path()
{
    const QMutexLocker lock(&m_mutex);
    return m_path;
}

void VibeJournal::setPath(const QString &path, const QString &storeFile)
{
    const QMutexLocker lock(&m_mutex);
    m_storeFile = storeFile;
    if (path == m_path)
        return;
    // Closing the old file first makes the next append open the new one.
    forget();
    m_path = path;
    m_failed = false;
}

qint64 VibeJournal::end()
{
    const QMutexLocker lock(&m_mutex);
    return m_dropped + m_lines.size();
}

QByteArray VibeJournal::read()
{
    const QMutexLocker lock(&m_mutex);
    // Reading again counts the content anew: with 100 bytes held and nothing dropped, the position
    // after the last line becomes 200 for an unchanged file, and an older drop(100) removes
    // nothing.
    forget();
    if (m_path.isEmpty())
        return {};
    auto read = AtomicWrite::read(m_path);
    if (!read) {
        if (read.error().code != ENOENT)
            qCWarning(lcVibeJournal, "%s could not be read (%s); its decisions are passed over", fileName,
                      qUtf8Printable(read.error().text));
        return {};
    }
    QByteArray all = std::move(*read);
    // For a file of "ab", a line break and "cd" this is 2 + 1 = 3, so the last two bytes go.
    // Without any line break it is -1 + 1 = 0 and everything goes.
    const qsizetype whole = all.lastIndexOf('\n') + 1;
    if (whole < all.size()) {
        qCWarning(lcVibeJournal, "the last decision in %s was cut short by a crash and is passed over",
                  fileName);
        all.truncate(whole);
        if (!QFile::resize(m_path, whole))
            qCWarning(lcVibeJournal, "%s could not be trimmed", fileName);
    }
    m_lines = all;
    return all;
}

bool VibeJournal::append(const QByteArray &line)
{
    const QMutexLocker lock(&m_mutex);
    if (m_path.isEmpty())
        return false;
    if (!m_file.isOpen()) {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        // Only a plain file is added to; a pipe under the name is refused, never waited on.
        const auto opened = AtomicWrite::openToAppend(m_path);
        if (!opened || !m_file.open(*opened, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                                    QFileDevice::AutoCloseHandle)) {
            // The reason is taken before the descriptor is closed, as closing may change errno.
            const AtomicWrite::Failure failure = opened ? AtomicWrite::Failure{errno, m_file.errorString()}
                                                        : opened.error();
            // QFile takes over the descriptor only when its open succeeds; until then it has to be
            // closed here.
            if (opened)
                ::close(*opened);
            qCWarning(lcVibeJournal, "%s could not be opened: %s", fileName, qUtf8Printable(failure.text));
            failed(failure.text, failure.code);
            return false;
        }
    }
    if (m_file.write(line) != line.size()) {
        // errno is saved at once, before logging can change it.
        const int code = errno;
        qCWarning(lcVibeJournal, "%s could not be written: %s", fileName,
                  qUtf8Printable(m_file.errorString()));
        failed(m_file.errorString(), code);
        // No part of a line stays to run into the next one.
        m_file.close();
        // m_lines does not yet include the failed line, so its size is where the last whole line
        // ends.
        QFile::resize(m_path, m_lines.size());
        return false;
    }
    m_lines += line;
    if (m_failed) {
        m_failed = false;
        JsonFile::reportWritten(m_path);
    }
    return true;
}

void VibeJournal::drop(qint64 upTo)
{
    const QMutexLocker lock(&m_mutex);
    // With 100 bytes dropped, 60 held and upTo 130, count is 30: the last 30 bytes stay, m_dropped
    // becomes 130 and the end is still 160. A position from before forget gives zero or less and
    // drops nothing.
    const qint64 count = upTo - m_dropped;
    if (count <= 0 || m_path.isEmpty())
        return;
    const QByteArray rest = m_lines.mid(count);
    // The file is removed or rewritten below, so the handle must not stay on the old one; the next
    // append opens it again.
    m_file.close();
    if (rest.isEmpty()) {
        if (QFile::exists(m_path) && !QFile::remove(m_path)) {
            qCWarning(lcVibeJournal, "%s could not be emptied", fileName);
            return;
        }
    } else {
        try {
            JsonFile::writeBytes(m_path, rest, m_storeFile);
        } catch (const JsonFile::WriteError &error) {
            qCWarning(lcVibeJournal, "%s", qUtf8Printable(error.description()));
            return;
        }
    }
    // Both change only after the disk did, so a failure above leaves them matching the file.
    m_lines = rest;
    m_dropped = upTo;
}

// The decisions stay in the store's memory and its file's next write keeps them.
void VibeJournal::failed(const QString &reason, int code)
{
    m_failed = true;
    JsonFile::reportFailure(m_path, reason, code, m_storeFile.isEmpty() ? m_path : m_storeFile);
}

// Lets go of the lines held: positions handed out before count as dropped.
void VibeJournal::forget()
{
    m_file.close();
    m_dropped += m_lines.size();
    m_lines.clear();
}
