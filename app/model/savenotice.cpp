/*
 * Tells the user about state files that could not be written, keeps retrying them, and carries
 * what a quit could not save over to the next start. While the app runs, reports from JsonFile are
 * queued to refresh(), which compares the files waiting now with m_told, posts a notice when that
 * brings news and starts the retry loop. At quit, notes go into the preferences, or into a file in
 * the data folder when the preferences report an error. The next start reads both places, empties
 * them and posts what it found. Tag edits take the same route under a key, file and topic of their
 * own.
 */
#include "savenotice.h"

#include "appmodel.h"
#include "clock.h"
#include "jsonfile.h"
#include "tagblock.h"
#include "userdefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace {
Q_LOGGING_CATEGORY(lcSaveNotice, "com.velstrad.Tavorin.files")

const QString unsavedAtQuitKey = QStringLiteral("unsavedAtQuit");

// Where the note goes when the preferences, its usual place, cannot be written either.
QString noteFilePath() { return AppModel::dataFolder() + QStringLiteral("/unsaved-at-quit.json"); }

// QSaveFile writes to a temporary and replaces the note only in commit(), which also fails if an
// earlier write did. That is why the result of write() needs no check of its own.
bool writeNoteFile(const QStringList &notes)
{
    QSaveFile file(noteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("notSaved"), QJsonArray::fromStringList(notes)}}).toJson());
    return file.commit();
}

// The note file's lines, then the file is gone. Only a plain file is read.
QStringList takeNoteFile()
{
    const QString path = noteFilePath();
    if (!QFileInfo(path).isFile())
        return {};
    QStringList notes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Bytes that are not valid JSON parse to an empty document, so the loop then runs zero
        // times and the list stays empty.
        for (const QJsonValue &note : QJsonDocument::fromJson(file.readAll()).object().value(u"notSaved").toArray())
            notes.append(note.toString());
    }
    file.close();
    // The note goes even when it could not be opened or parsed, so a damaged one is not met again
    // at each start.
    QFile::remove(path);
    return notes;
}

// Holds compact JSON bytes, where unsavedAtQuitKey holds a plain string list.
const QString unsavedTagsKey = QStringLiteral("tagsUnsavedAtQuit");

// Where the tag edits go when the preferences cannot be written.
QString tagsNoteFilePath() { return AppModel::dataFolder() + QStringLiteral("/unsaved-tags-at-quit.json"); }

QJsonArray tagsToJson(const QList<SaveNotice::UnsavedTags> &tags)
{
    QJsonArray array;
    for (const SaveNotice::UnsavedTags &edit : tags) {
        // The entries travel as the text of a tag block, which tagsFromJson() parses back. A set
        // that renders to nothing is stored as an empty string.
        array.append(QJsonObject{{QStringLiteral("song"), edit.songID},
                                 {QStringLiteral("title"), edit.title},
                                 {QStringLiteral("artist"), edit.artist},
                                 {QStringLiteral("tags"), TagBlock::render(edit.entries).value_or(QString())},
                                 {QStringLiteral("why"), edit.why}});
    }
    return array;
}

QList<SaveNotice::UnsavedTags> tagsFromJson(const QByteArray &bytes)
{
    QList<SaveNotice::UnsavedTags> tags;
    for (const QJsonValue &value : QJsonDocument::fromJson(bytes).array()) {
        const QJsonObject edit = value.toObject();
        const QString songID = edit.value(u"song").toString();
        // Without a song ID the edit could be neither matched with later notes nor compared with
        // the player's comment, so it is dropped. Other missing fields just become empty strings.
        if (songID.isEmpty())
            continue;
        tags.append({songID, edit.value(u"title").toString(), edit.value(u"artist").toString(),
                     TagBlock::parse(edit.value(u"tags").toString()).entries, edit.value(u"why").toString()});
    }
    return tags;
}

// The noted edits, then the notes are gone: the preferences' and the file's.
QList<SaveNotice::UnsavedTags> takeTagsNotes()
{
    QList<SaveNotice::UnsavedTags> tags;
    const QVariant noted = userDefaults().value(unsavedTagsKey);
    if (noted.isValid()) {
        tags = tagsFromJson(noted.toByteArray());
        UserDefaults::remove(unsavedTagsKey);
    }
    const QString path = tagsNoteFilePath();
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        // The file is written only when the preferences could not be, and holds their older notes
        // followed by the new ones. Adding it last lets its edits count as the latest below.
        if (file.open(QIODevice::ReadOnly))
            tags += tagsFromJson(file.readAll());
        file.close();
        QFile::remove(path);
    }
    // The latest note of a song stands for it.
    QList<SaveNotice::UnsavedTags> latest;
    // Walking from the back keeps the last note of each song, and prepending restores the order.
    // For example, A1, B1, A2 gives first A2, then B1 before it, and A1 is dropped: the result is
    // B1, A2.
    for (auto edit = tags.crbegin(); edit != tags.crend(); ++edit) {
        if (std::none_of(latest.cbegin(), latest.cend(), [&](const auto &kept) { return kept.songID == edit->songID; }))
            latest.prepend(*edit);
    }
    return latest;
}

// "a", "a and b", "a, b and c".
QString listedWords(const QStringList &items)
{
    // value(0) gives the only item, or an empty string for an empty list, and keeps first() and
    // last() below from running on too few items.
    if (items.size() < 2)
        return items.value(0);
    return items.first(items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.last();
}

// Several files may share the same words: the vibe suggestions and their journal are both "your
// vibe decisions", which should be named once.
QStringList waitingWords(const QList<JsonFile::Unsaved> &unsaved)
{
    QStringList what;
    for (const JsonFile::Unsaved &file : unsaved) {
        const QString words = SaveNotice::whatIs(file.path);
        if (!what.contains(words))
            what.append(words);
    }
    return what;
}
} // namespace

// The observer is set before the first refresh(), so a failure from before this object existed is
// picked up and one that happens in between is not lost.
SaveNotice::SaveNotice(Clock *clock, Post post, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_post(std::move(post))
{
    // Writes run on several threads; what they report is taken up here, on this one.
    JsonFile::setObserver(this, [this] { QMetaObject::invokeMethod(this, &SaveNotice::refresh, Qt::QueuedConnection); });
    refresh();
}

// The observer's callback holds a bare pointer to this object, so it must be withdrawn before the
// object goes.
SaveNotice::~SaveNotice() { JsonFile::clearObserver(this); }

// Goes by the file name alone, whatever the folder; preferences are known by their .conf ending. A
// name not listed here is shown to the user as it stands, so a new state file needs its words
// added.
QString SaveNotice::whatIs(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (name == u"settings.json")
        return QStringLiteral("your settings");
    if (name.endsWith(u".conf"))
        return QStringLiteral("your preferences");
    if (name == u"vibe-suggestions.json" || name == u"vibe-suggestions.journal")
        return QStringLiteral("your vibe decisions");
    if (name == u"crowd.json")
        return QStringLiteral("the crowd data");
    if (name == u"song-ids.json")
        return QStringLiteral("the song IDs");
    if (name == u"queue-session.json")
        return QStringLiteral("the play queue");
    if (name == u"feature-usage.json")
        return QStringLiteral("the feature usage counts");
    return name;
}

// `code` is an errno value. The cases listed have wording of their own; any other falls through to
// the system's reason.
QString SaveNotice::whyAndWhatNow(int code, const QString &reason)
{
    switch (code) {
    case ENOSPC:
        return QStringLiteral("The disk is full. Tavorin keeps your changes and saves them once there is room.");
    case EDQUOT:
        return QStringLiteral("Your disk quota is used up. Tavorin keeps your changes and saves them once there is room.");
    case EROFS:
        return QStringLiteral("The disk is read-only. Tavorin keeps your changes and tries again every minute.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Tavorin isn't allowed to write to its folder. It keeps your changes and tries again "
                              "every minute.");
    default:
        break;
    }
    QString why = reason.trimmed();
    // The sentence adds its own stop, so one at the end of the reason is cut: "Input/output
    // error." becomes "The system said: Input/output error. Tavorin keeps your changes...".
    if (why.endsWith(u'.'))
        why.chop(1);
    return QStringLiteral("The system said: ") + (why.isEmpty() ? QStringLiteral("the write failed") : why)
        + QStringLiteral(". Tavorin keeps your changes and tries again every minute.");
}

QString SaveNotice::failureTitle() const
{
    const QStringList what = waitingWords(JsonFile::unsaved());
    return what.isEmpty() ? QString() : QStringLiteral("Couldn't save ") + listedWords(what);
}

// Only the first waiting file gives the reason, even when the title names several.
QString SaveNotice::failureDetail() const
{
    const QList<JsonFile::Unsaved> unsaved = JsonFile::unsaved();
    return unsaved.isEmpty() ? QString() : whyAndWhatNow(unsaved.first().code, unsaved.first().reason);
}

// Runs at construction and after each report from JsonFile, and may run with nothing changed. It
// posts only on a change: words not yet in m_told, or nothing waiting any more after something was
// told.
void SaveNotice::refresh()
{
    const QList<JsonFile::Unsaved> unsaved = JsonFile::unsaved();
    const QStringList what = waitingWords(unsaved);
    if (what.isEmpty()) {
        if (!m_told.isEmpty()) {
            qCInfo(lcSaveNotice, "Saved %s after all", qUtf8Printable(listedWords(m_told)));
            m_post(unsavedTopic, AppStatus::make(AppStatus::Kind::success, QStringLiteral("Saved ") + listedWords(m_told)));
            // Emptied so that a later failure of the same file counts as news again.
            m_told.clear();
        }
        return;
    }
    bool news = false;
    // Words stay in m_told until nothing at all waits. If the settings are saved while the queue
    // still waits, a new failure of the settings posts nothing, and the final "Saved" names both.
    for (const QString &words : what) {
        if (!m_told.contains(words)) {
            m_told.append(words);
            news = true;
        }
    }
    if (news) {
        // Title and detail are built from the files waiting now, so the new notice names the
        // earlier ones still waiting too, not just the news.
        const QString title = failureTitle();
        const QString detail = failureDetail();
        qCCritical(lcSaveNotice, "%s: %s", qUtf8Printable(title), qUtf8Printable(detail));
        m_post(unsavedTopic, AppStatus::make(AppStatus::Kind::error, title, detail));
    }
    // One loop serves all files; a second would retry them twice a minute.
    if (!m_retrying)
        retryLoop();
}

// Sleeps first, then retries, until nothing waits. It posts nothing itself: telling the user is
// left to refresh().
QCoro::Task<> SaveNotice::retryLoop()
{
    m_retrying = true;
    // The object may be destroyed while the coroutine sleeps, so members are reached through this
    // pointer, and it is checked again after the wait.
    QPointer<SaveNotice> self(this);
    while (self && self->m_clock && !JsonFile::unsaved().isEmpty()) {
        co_await self->m_clock->sleep(retryMs);
        if (!self)
            co_return;
        JsonFile::retryUnsaved();
    }
    // Lets the next failure's refresh() start a new loop.
    if (self)
        self->m_retrying = false;
}

QStringList SaveNotice::saveBeforeQuit()
{
    // The preferences are saved as they change; whatever a write left in memory goes now.
    UserDefaults::save(userDefaults());
    if (JsonFile::unsaved().isEmpty())
        return {};
    QStringList notSaved;
    QStringList notes;
    // The retry returns the files that failed once more; only those are logged, noted and
    // returned.
    for (const JsonFile::Unsaved &file : JsonFile::retryUnsaved()) {
        notSaved.append(file.path);
        if (!m_loggedAtQuit.contains(file.path)) { // the quit may be taken up more than once
            m_loggedAtQuit.append(file.path);
            qCCritical(lcSaveNotice, "Not saved at quit: %s (%s)", qUtf8Printable(file.path), qUtf8Printable(file.reason));
        }
        const QString words = whatIs(file.path);
        // Words and file name together, such as "your settings (settings.json)", so files that
        // share their words stay apart in the note.
        const QString note = words + QStringLiteral(" (") + QFileInfo(file.path).fileName() + QStringLiteral(")");
        if (!notes.contains(note))
            notes.append(note);
    }
    if (!notes.isEmpty()) {
        QSettings defaults = userDefaults();
        defaults.setValue(unsavedAtQuitKey, notes);
        defaults.sync();
        // status() tells of a failure only after sync() has tried the write. The note file is then
        // the second choice, and the error is logged only if both fail.
        if (defaults.status() != QSettings::NoError && !writeNoteFile(notes))
            qCCritical(lcSaveNotice, "The next start cannot be told what was not saved: neither the preferences nor "
                                     "the data folder can be written");
    }
    return notSaved;
}

void SaveNotice::tellWhatTheLastQuitLeft()
{
    QStringList notes = userDefaults().value(unsavedAtQuitKey).toStringList();
    if (!notes.isEmpty())
        UserDefaults::remove(unsavedAtQuitKey);
    // Both places are read each time, and a line found in both is told once.
    for (const QString &note : takeNoteFile()) {
        if (!notes.contains(note))
            notes.append(note);
    }
    if (notes.isEmpty())
        return;
    m_post(lastQuitTopic, AppStatus::make(AppStatus::Kind::error, QStringLiteral("Changes weren't saved when Tavorin last quit"),
                           QStringLiteral("Not saved: ") + listedWords(notes)
                               + QStringLiteral(". Check that the disk has room and that Tavorin may write to its folder.")));
}

void SaveNotice::noteTagsNotSavedAtQuit(const QList<UnsavedTags> &tags)
{
    if (tags.isEmpty())
        return;
    for (const UnsavedTags &edit : tags)
        qCWarning(lcSaveNotice, "Tags not saved at quit: %s (%s): %s", qUtf8Printable(edit.songID),
                   qUtf8Printable(TagBlock::render(edit.entries).value_or(QStringLiteral("no tags"))),
                   qUtf8Printable(edit.why));
    // Notes a start has not told yet stay beside these.
    QSettings defaults = userDefaults();
    // With no earlier note the value is empty and parses to no edits. Older edits go first,
    // because takeTagsNotes() lets the last one of a song win; repeats may stay in the note until
    // then.
    QList<UnsavedTags> all = tagsFromJson(defaults.value(unsavedTagsKey).toByteArray());
    all += tags;
    const QByteArray json = QJsonDocument(tagsToJson(all)).toJson(QJsonDocument::Compact);
    defaults.setValue(unsavedTagsKey, json);
    defaults.sync();
    if (defaults.status() == QSettings::NoError)
        return;
    QSaveFile file(tagsNoteFilePath());
    // A short write counts as a failure as well, and without commit() no partial note appears
    // under the real name.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        qCCritical(lcSaveNotice, "The next start cannot be told which tags were not saved: neither the preferences "
                                 "nor the data folder can be written");
}

QString SaveNotice::unsavedTagsDetail(const QList<UnsavedTags> &tags)
{
    QStringList songs;
    for (const UnsavedTags &edit : tags) {
        QString song = QStringLiteral("\u201C") + edit.title + QStringLiteral("\u201D");
        if (!edit.artist.isEmpty())
            song += QStringLiteral(" by ") + edit.artist;
        songs.append(song);
    }
    // The first edit's reason speaks for all of them; the stock reason is used when it has none.
    const QString why = tags.isEmpty() || tags.first().why.isEmpty() ? QStringLiteral("Music didn't answer in time")
                                                                     : tags.first().why;
    QString detail = QStringLiteral("The tags you set on ") + listedWords(songs)
        + QStringLiteral(" just before quitting didn't reach Music: ") + why;
    // The reason normally comes without a final stop, but one that has it must not get two.
    if (!detail.endsWith(u'.'))
        detail += u'.';
    return detail + (tags.size() == 1 ? QStringLiteral(" Set them again on the song.")
                                      : QStringLiteral(" Set them again on these songs."));
}

// Taking the notes clears them, so calling this before the songs' comments can be read would tell
// edits that did arrive, and use up the notes doing it.
void SaveNotice::tellTagsTheLastQuitLeft(const std::function<std::optional<QString>(const QString &songID)> &comment)
{
    QList<UnsavedTags> untold;
    for (const UnsavedTags &edit : takeTagsNotes()) {
        const std::optional<QString> now = comment(edit.songID);
        // The parsed entries are compared, not the raw text of the comment. A song whose comment
        // could not be read counts as not holding the edit.
        if (now && TagBlock::parse(*now).entries == edit.entries) {
            qCInfo(lcSaveNotice, "The tags of %s not saved at the last quit reached Music after all",
                   qUtf8Printable(edit.songID));
            continue;
        }
        untold.append(edit);
    }
    if (untold.isEmpty())
        return;
    m_post(lastQuitTagsTopic, AppStatus::make(AppStatus::Kind::error, QStringLiteral("Tags weren't saved when Tavorin last quit"),
                                              unsavedTagsDetail(untold)));
}
