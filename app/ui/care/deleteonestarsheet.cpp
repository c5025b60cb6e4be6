#include "deleteonestarsheet.h"

#include "appmodel.h"
#include "desktopopener.h"
#include "jsonfile.h"
#include "librarybackup.h"
#include "musicwriter.h"
#include "plural.h"
#include "queueengine.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// Year, abbreviated month and day in the order and with the separators of the locale.
// Each day is written once: thousands of songs share far fewer days.
QString addedText(const QDateTime &added)
{
    static const QString format = DeleteOneStarSheet::addedFormat(QLocale());
    static QHash<qint64, QString> written;
    const QDate day = added.toUTC().date();
    auto it = written.constFind(day.toJulianDay());
    if (it == written.cend())
        it = written.insert(day.toJulianDay(), QLocale().toString(day, format));
    return *it;
}

QJsonObject listItem(const Track &song)
{
    QJsonObject item{
        {QStringLiteral("persistentID"), song.id}, {QStringLiteral("title"), song.title},
        {QStringLiteral("artist"), song.artist},   {QStringLiteral("albumArtist"), song.albumArtist},
        {QStringLiteral("album"), song.album},     {QStringLiteral("genre"), song.genre},
        {QStringLiteral("comment"), song.comment},
    };
    if (song.year)
        item.insert(QStringLiteral("year"), *song.year);
    if (song.dateAdded)
        item.insert(QStringLiteral("dateAdded"), song.dateAdded->toUTC().toString(Qt::ISODate));
    return item;
}

QJsonDocument listDocument(const QList<Track> &songs)
{
    QJsonArray items;
    for (const Track &song : songs)
        items.append(listItem(song));
    return QJsonDocument(items);
}

} // namespace

DeleteOneStarSheet::DeleteOneStarSheet(QObject *parent)
    : CareSheet({QStringLiteral("key"), QStringLiteral("title"), QStringLiteral("artist"), QStringLiteral("album"),
                 QStringLiteral("added"), QStringLiteral("ticked"), QStringLiteral("playing"), QStringLiteral("selected")},
                parent)
{
}

bool DeleteOneStarSheet::isOneStar(const Track &track)
{
    return !track.ratingIsComputed && track.stars() == Stars::one;
}

void DeleteOneStarSheet::attach(AppModel &model)
{
    // The list is a snapshot: only the playing song's row follows the model.
    connect(&model, &AppModel::nowPlayingValueChanged, this, &DeleteOneStarSheet::scheduleRefresh);
}

void DeleteOneStarSheet::rebuild()
{
    if (m_model && !m_loaded) {
        load();
        return;
    }
    const QString playing = playingID();
    if (playing != m_playing) {
        m_playing = playing;
        publish();
    }
}

QString DeleteOneStarSheet::playingID() const
{
    return m_model && m_model->nowPlaying() ? m_model->nowPlaying()->id : QString();
}

void DeleteOneStarSheet::load()
{
    if (!m_model)
        return;
    m_loaded = true;
    m_playing = playingID();
    // One pass over the library finds the songs; their list of thousands of rows is then
    // made once at its final size, not grown.
    QList<const Track *> found;
    for (const Track &song : m_model->tracks()) {
        if (isOneStar(song))
            found << &song;
    }
    QList<CareRow> rows;
    rows.reserve(found.size());
    for (const Track *song : std::as_const(found))
        rows << CareRow::of(*song);
    m_keep.clear();
    for (const CareRow &row : std::as_const(rows)) {
        if (row.id == m_playing)
            m_keep.insert(row.id);
    }
    setSongs(std::move(rows));
}

QVariantMap DeleteOneStarSheet::extraCells(const CareRow &row) const
{
    return {{QStringLiteral("added"), addedText(row.added)},
            {QStringLiteral("ticked"), !m_keep.contains(row.id)},
            {QStringLiteral("playing"), row.id == m_playing}};
}

QList<CareRow> DeleteOneStarSheet::ticked() const
{
    QList<CareRow> list;
    for (const CareRow &row : songs()) {
        if (!m_keep.contains(row.id))
            list << row;
    }
    return list;
}

int DeleteOneStarSheet::tickedCount() const
{
    int n = 0;
    for (const CareRow &row : songs())
        n += m_keep.contains(row.id) ? 0 : 1;
    return n;
}

QString DeleteOneStarSheet::chipText() const
{
    return QLocale().toString(tickedCount()) + QStringLiteral(" of ") + QLocale().toString(count())
        + QStringLiteral(" ticked");
}

QString DeleteOneStarSheet::deleteTitle() const
{
    return QStringLiteral("Delete ") + Plural::count(tickedCount(), QStringLiteral("Song")) + QStringLiteral("…");
}

QString DeleteOneStarSheet::confirmTitle() const
{
    return QStringLiteral("Delete ") + Plural::count(tickedCount(), QStringLiteral("song")) + QStringLiteral(" from your library?");
}

QString DeleteOneStarSheet::confirmButton() const
{
    return QStringLiteral("Delete ") + Plural::count(tickedCount(), QStringLiteral("Song"));
}

QString DeleteOneStarSheet::busyTitle() const
{
    return QStringLiteral("Deleting ") + Plural::count(tickedCount(), QStringLiteral("song")) + QStringLiteral("…");
}

void DeleteOneStarSheet::setTicked(const QString &id, bool on)
{
    if (on && id == m_playing)
        return; // the playing song cannot be ticked: skip it first
    bool changedKeep = false;
    if (on) {
        changedKeep = m_keep.remove(id);
    } else if (!m_keep.contains(id)) {
        m_keep.insert(id);
        changedKeep = true;
    }
    if (changedKeep)
        publish();
}

void DeleteOneStarSheet::tickAll()
{
    if (busy() || songs().isEmpty())
        return;
    m_keep.clear();
    if (!m_playing.isEmpty())
        m_keep.insert(m_playing);
    publish();
}

void DeleteOneStarSheet::untickAll()
{
    if (busy() || songs().isEmpty())
        return;
    const QStringList all = ids();
    m_keep = QSet<QString>(all.begin(), all.end());
    publish();
}

QString DeleteOneStarSheet::listFileName(const QDateTime &now)
{
    return QStringLiteral("deleted-1star-") + now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHHmmss"))
        + QStringLiteral(".json");
}

QString DeleteOneStarSheet::saveList(const QList<Track> &songs, const QDateTime &now)
{
    // The list belongs to this delete: when it cannot be written the delete is called
    // off, and a retry must never write it later for songs still in the library.
    const QString path = QDir(LibraryBackup::backupsFolder()).filePath(listFileName(now));
    JsonFile::writeRecord(path, listDocument(songs));
    return path;
}

void DeleteOneStarSheet::startDelete()
{
    setConfirming(false);
    if (!m_model || busy())
        return;
    // The ticked rows of the snapshot, less the playing song and any song that is no
    // longer rated one star by the user in the library now: a re-rated song is kept. The
    // playing song is skipped with a word, so that a delete never leaves it out unsaid.
    QList<Track> targets;
    QString skipped;
    for (const CareRow &row : ticked()) {
        if (row.id == playingID()) {
            skipped = skippedText(row.title);
            continue;
        }
        const auto now = m_model->tracks().constFind(row.id);
        if (now != m_model->tracks().cend() && isOneStar(*now))
            targets << row.track;
    }
    if (targets.isEmpty()) {
        if (!skipped.isEmpty())
            setStatus(skipped, QStringLiteral("info"));
        return;
    }
    setBusy(true);
    setStatus(std::nullopt);

    auto body = [](QPointer<AppModel> model, QPointer<DeleteOneStarSheet> sheet, QList<Track> songs,
                   QString skipped) -> QCoro::Task<> {
        QString path;
        try {
            path = saveList(songs, QDateTime::currentDateTimeUtc());
        } catch (const std::exception &caught) {
            if (sheet) {
                sheet->setStatus(QStringLiteral("Couldn't save the list first, so nothing was deleted: ")
                                 + QString::fromUtf8(caught.what()));
                sheet->setBusy(false);
                emit sheet->deleteFinished();
            }
            co_return;
        }
        const std::optional<QString> earlierList = sheet ? sheet->m_savedList : std::nullopt;
        if (sheet) {
            sheet->m_savedList = path;
            emit sheet->changed();
        }
        QStringList ids;
        for (const Track &song : std::as_const(songs))
            ids << song.id;
        std::optional<QString> failure;
        // The player reads each song's rating again just before deleting it: a song the
        // user re-rated in the player since the list was taken is kept.
        QStringList reRated;
        try {
            reRated = co_await MusicWriter::deleteOneStarTracks(ids);
        } catch (const std::exception &caught) {
            failure = QStringLiteral("Couldn't delete: ") + QString::fromUtf8(caught.what());
            if (sheet)
                sheet->setStatus(failure);
        }
        if (!reRated.isEmpty()) {
            // The list names the songs deleted; the kept ones come off it (a list that
            // cannot be written again names a few too many, which loses nothing).
            QList<Track> listed;
            for (const Track &song : std::as_const(songs))
                if (!reRated.contains(song.id))
                    listed << song;
            try {
                if (listed.isEmpty()) {
                    QFile::remove(path);
                    if (sheet) {
                        sheet->m_savedList = earlierList;
                        emit sheet->changed();
                    }
                } else {
                    JsonFile::writeRecord(path, listDocument(listed));
                }
            } catch (const std::exception &) {
            }
            for (const QString &id : std::as_const(reRated))
                ids.removeAll(id);
        }
        // The count needs the library as the player now has it; a read that failed (or
        // one already under way, which this rescan does not wait for) verifies nothing.
        std::optional<QString> unread;
        if (!model)
            co_return;
        const bool alreadyLoading = model->isLoading();
        co_await model->rescanLibrary();
        if (!model)
            co_return;
        if (alreadyLoading)
            unread = QStringLiteral("a library read was already running");
        else if (model->loadError())
            unread = *model->loadError();
        if (sheet)
            sheet->finishDelete(ids, reRated.size(), failure, unread, skipped);
    };
    body(m_model, this, targets, skipped);
}

QString DeleteOneStarSheet::skippedText(const QString &title)
{
    if (title.trimmed().isEmpty())
        return QStringLiteral("Skipped the song that is playing.");
    return QStringLiteral("Skipped \u201c") + title + QStringLiteral("\u201d: it is playing.");
}

void DeleteOneStarSheet::finishDelete(QStringList asked, qsizetype reRated, std::optional<QString> failure,
                                      std::optional<QString> unread, const QString &skipped)
{
    // The summary, then the song skipped because it played.
    const auto withSkipped = [&skipped](const QString &summary) -> QString {
        if (skipped.isEmpty())
            return summary;
        return summary + (summary.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + skipped;
    };
    if (m_model) {
        const qsizetype n = asked.size();
        // The songs the player kept because the user re-rated them there.
        const QString reRatedText = reRated > 0
            ? QString(QStringLiteral("; kept ") + QString::number(reRated) + QStringLiteral(" no longer rated 1★ in Music"))
            : QString();
        if (unread) {
            m_model->engine()->log(QStringLiteral("Delete 1★ Songs: asked ") + QString::number(n)
                                   + QStringLiteral(", not verified (the library could not be read again)"));
            // A failure of the delete itself keeps its own line.
            if (!failure)
                setStatus(withSkipped(QStringLiteral("Couldn't check what Music deleted: the library could not be read again (")
                                      + *unread + QStringLiteral("). Tavorin asked it to delete ")
                                      + Plural::count(n, QStringLiteral("song")) + reRatedText + u'.'));
        } else {
            qsizetype kept = 0;
            for (const QString &id : std::as_const(asked))
                kept += m_model->tracks().contains(id) ? 1 : 0;
            const qsizetype deleted = n - kept;
            m_model->engine()->log(QStringLiteral("Delete 1★ Songs: asked ") + QString::number(n)
                                   + QStringLiteral(", deleted ") + QString::number(deleted)
                                   + (reRated > 0 ? QString(QStringLiteral(", kept ") + QString::number(reRated)
                                                            + QStringLiteral(" re-rated in Music"))
                                                  : QString()));
            if (!failure) {
                setStatus(withSkipped((kept > 0 ? QString(QStringLiteral("Deleted ") + Plural::count(deleted, QStringLiteral("song"))
                                                          + QStringLiteral("; Music kept ") + QString::number(kept))
                                                : QString(QStringLiteral("Deleted ") + Plural::count(n, QStringLiteral("song"))))
                                      + reRatedText));
            }
        }
    }
    load();
    setBusy(false);
    emit deleteFinished();
}

QString DeleteOneStarSheet::addedFormat(const QLocale &locale)
{
    // The locale's long date without its weekday, with the month abbreviated: "MMM d, yyyy"
    // in English, "d. MMM yyyy" in German, "yyyy年M月d日" where the month is a number.
    QString f = locale.dateFormat(QLocale::LongFormat);
    f.remove(QRegularExpression(QStringLiteral("d{3,}[\\s,.،、]*")));
    f.remove(QRegularExpression(QStringLiteral("[\\s,،、]*$")));
    f.replace(QRegularExpression(QStringLiteral("M{3,}")), QStringLiteral("MMM"));
    f.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return f.trimmed();
}

void DeleteOneStarSheet::showList()
{
    if (!m_savedList)
        return;
    // The desktop's file manager with the file selected. Sending never fails while the
    // bus is up, so the folder opens instead when no file manager answers, with an
    // error or not at all.
    const QString file = *m_savedList;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    const auto openFolder = [file] { DesktopOpener::open(QUrl::fromLocalFile(QFileInfo(file).absolutePath())); };
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, int(showListTimeout.count()));
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, openFolder] {
        watcher->deleteLater();
        const bool shown = !watcher->isError();
        if (!shown)
            openFolder();
        emit listShown(shown);
    });
}
