/*
 * A song's Comments are parsed into marks, a click changes the marks in memory, and the resulting
 * entries wait in a per-song list until the timer, a vibe write or the quit takes them out to be
 * written, or an undo drops them. Taking an entry out also cancels its timer, so one batch is not
 * written twice. A write under way is kept by song with a running number, which tells a finishing
 * write whether that record is still its own. What the player stored then replaces the model's
 * copy through replaceTrack. Coroutines that use the model after a wait check a QPointer first,
 * since the model may be gone by then.
 */
#include "appmodel.h"

#include "clock.h"
#include "error.h"
#include "featureusage.h"
#include "modelundocommand.h"
#include "musicwriter.h"
#include "savenotice.h"
#include "tagblock.h"
#include "tagname.h"
#include "tagnamerefusal.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>

#include <algorithm>

#include <QCoro/QCoroFuture>

// The shown song's tag marks, the pill states drawn for them, the click that moves a
// mark, and the write of the tag block 1.5 seconds after the last click, verified by the
// player and undoable as one step per batch of clicks.

// What each pill click marked, for tracing a tag from the click to the player
// (QT_LOGGING_RULES="com.velstrad.Tavorin.Tags.debug=true"); silent unless asked for.
Q_LOGGING_CATEGORY(lcTagClicks, "com.velstrad.Tavorin.Tags", QtInfoMsg)

// ---- Marks of the shown song.

void AppModel::reloadSongMarks()
{
    // Built aside and set at the end; with no song shown both stay empty, which clears the marks.
    QHash<NameKey, TagMark> marks;
    QList<NameKey> order;
    if (const std::optional<Track> shown = selectedTrack()) {
        QHash<NameKey, QString> display = m_displayName;
        for (const TagEntry &entry : TagBlock::parse(shown->comment).entries) {
            const NameKey key = entry.key();
            // A spelling already known for the key wins; the one in the Comments is used only for
            // a key without a display name.
            if (!display.contains(key))
                display.insert(key, entry.name);
            marks.insert(key, entry.mark);
            order.append(key);
        }
        setDisplayNames(display);
    }
    setSongMarks(marks);
    setSongOrder(order);
}

// ---- Pill states and suggestions.

SongNameState AppModel::nameState(const NameKey &key) const
{
    // A mark on the song wins over its genre: with genre Rock and no mark the Rock pill is
    // library, but once Rock is marked isNot it is isNot.
    if (const auto mark = m_songMarks.constFind(key); mark != m_songMarks.constEnd())
        return *mark == TagMark::has ? SongNameState::has : SongNameState::isNot;
    const std::optional<Track> shown = selectedTrack();
    if (!shown)
        return SongNameState::untagged;
    // The test for an empty genre keeps a song without one from matching a key made of an empty
    // name.
    return !shown->genre.isEmpty() && NameKey(shown->genre) == key ? SongNameState::library : SongNameState::untagged;
}

// Pending suggestions the song does not answer yet: one that is marked, or that equals the genre,
// is left out although the store still holds it as pending.
QList<VibeSuggestion> AppModel::openVibeSuggestions() const
{
    const std::optional<Track> shown = selectedTrack();
    if (!shown)
        return {};
    QList<VibeSuggestion> open;
    for (const VibeSuggestion &suggestion : m_vibeStore->data().pendingSuggestions(shown->id)) {
        if (nameState(NameKey(suggestion.name)) == SongNameState::untagged)
            open.append(suggestion);
    }
    return open;
}

// Finds only open suggestions, so a result also means that the name is untagged on the shown song.
std::optional<VibeSuggestion> AppModel::vibeSuggestion(const NameKey &key) const
{
    for (const VibeSuggestion &suggestion : openVibeSuggestions()) {
        if (NameKey(suggestion.name) == key)
            return suggestion;
    }
    return std::nullopt;
}

// Works for songs in m_tracks only; for any other ID the list is empty.
QList<SourcedVibe> AppModel::crowdVibes(const QString &songID) const
{
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        return {};
    return sourcedVibes(*song, vibeNames());
}

// True for an untagged name that is either an open suggestion or among the song's crowd vibes; a
// marked name or the genre is never suggested.
bool AppModel::isSuggested(const NameKey &key) const
{
    const std::optional<Track> shown = selectedTrack();
    if (!shown || nameState(key) != SongNameState::untagged)
        return false;
    if (vibeSuggestion(key))
        return true;
    const QList<SourcedVibe> crowd = crowdVibes(shown->id);
    return std::any_of(crowd.cbegin(), crowd.cend(), [&key](const SourcedVibe &vibe) { return NameKey(vibe.name) == key; });
}

// The order of the tests matters: isSuggested is also true for an open suggestion, so asking it
// first would leave PillState::claude unreachable. Both tests hold only for untagged names, so
// neither can hide a mark or the library state.
AppModel::PillState AppModel::pillState(const NameKey &key) const
{
    if (vibeSuggestion(key))
        return PillState::claude;
    if (isSuggested(key))
        return PillState::suggested;
    switch (nameState(key)) {
    case SongNameState::untagged: return PillState::off;
    case SongNameState::library: return PillState::library;
    case SongNameState::has: return PillState::include;
    case SongNameState::isNot: return PillState::exclude;
    }
    // Reached only by a value outside the four states, each of which returns above.
    return PillState::off;
}

QString AppModel::nameStateOf(const QString &key) const { return toRaw(nameState(NameKey::fromRawValue(key))); }
QString AppModel::pillStateOf(const QString &key) const { return toRaw(pillState(NameKey::fromRawValue(key))); }

// ---- The click and the marks.

void AppModel::togglePill(const NameKey &key)
{
    // Read before anything changes: once the suggestion is decided or the key is marked, this
    // lookup would no longer find it. The use is counted here too, before the checks that may turn
    // the click down.
    const std::optional<VibeSuggestion> suggestion = vibeSuggestion(key);
    FeatureUsage::shared().record(suggestion ? FeatureID::acceptVibes : FeatureID::songTags);
    const std::optional<Track> shown = selectedTrack();
    if (!shown || !m_tracks.contains(shown->id))
        return; // a streamed song cannot be tagged
    const QString name = displayName(key);
    // The name goes into the tag block as text, so one that TagName refuses stops here, before any
    // mark, suggestion or waiting write is touched.
    if (const auto valid = TagName::validate(name); !valid) {
        using Kind = TagName::ValidationError::Kind;
        const Kind kind = valid.error().kind;
        setSaveState(SaveState::failed(
            kind == Kind::empty || kind == Kind::forbiddenCharacter
                ? QString(name + QStringLiteral(" can't be used as a tag (contains + ~ ; [ or ])."))
                : QString(name + QStringLiteral(" can't be used as a tag: ") + tagNameRefusal(valid.error()) + u'.')));
        return;
    }
    // Deciding changes the store and not the marks, so the switch below still sees the name as
    // untagged and marks it has.
    if (suggestion && nameState(key) == SongNameState::untagged)
        m_vibeStore->decide(suggestion->name, shown->id, SuggestionStatus::accepted, now());
    std::optional<TagMark> mark;
    // An ordinary name goes from untagged to has, to isNot and back to untagged. The genre's name
    // skips has, as the library already says it: library, isNot, then no mark, which shows as
    // library again.
    switch (nameState(key)) {
    case SongNameState::untagged: mark = TagMark::has; break;
    case SongNameState::library: mark = TagMark::isNot; break;
    case SongNameState::has: mark = TagMark::isNot; break;
    case SongNameState::isNot: mark = std::nullopt; break;
    }
    setMark(key, mark);
    qCDebug(lcTagClicks, "Pill %s of song %s marked \"%s\"", qUtf8Printable(TagName::compact(name)),
            qUtf8Printable(shown->id), mark ? qUtf8Printable(symbol(*mark)) : "");
    // scheduleTagWrite copies m_pendingEntries, so they have to be rebuilt from the new marks
    // before it is called.
    setPendingEntries(songEntries());
    scheduleTagWrite(shown->id);
}

// No mark means removal. A key that is already there keeps its place when its mark changes, while
// one removed and marked again goes to the end.
void AppModel::setMark(const NameKey &key, const std::optional<TagMark> &mark)
{
    QHash<NameKey, TagMark> marks = m_songMarks;
    QList<NameKey> order = m_songOrder;
    if (mark) {
        marks.insert(key, *mark);
        if (!order.contains(key))
            order.append(key);
    } else {
        marks.remove(key);
        order.removeAll(key);
    }
    setSongMarks(marks);
    setSongOrder(order);
}

// Goes through m_songOrder because a hash has no order to rely on; the block is written in the
// order the names were read or added. A key without a mark is skipped.
QList<TagEntry> AppModel::songEntries() const
{
    QList<TagEntry> entries;
    for (const NameKey &key : m_songOrder) {
        const auto mark = m_songMarks.constFind(key);
        if (mark != m_songMarks.constEnd())
            entries.append(TagEntry(TagName::compact(displayName(key)), *mark));
    }
    return entries;
}

// ---- The debounced write.

void AppModel::scheduleTagWrite(const QString &songID)
{
    setSaveState(SaveState::saving());
    auto waiting = std::find_if(m_waitingTagWrites.begin(), m_waitingTagWrites.end(),
                                [&songID](const WaitingTagWrite &write) { return write.songID == songID; });
    // Clicks change the marks and not the track, so the track's Comments still hold the text from
    // before this batch, which is what undo needs. Later clicks find the waiting entry and add no
    // further step.
    if (waiting == m_waitingTagWrites.end()) {
        // A new batch: one undo step takes back all its clicks.
        if (const auto song = m_tracks.constFind(songID); song != m_tracks.constEnd())
            registerTagUndo(songID, song->comment);
        m_waitingTagWrites.append({songID, {}, nullptr});
        waiting = std::prev(m_waitingTagWrites.end());
    }
    // Each click restarts the wait: with clicks at 0 and 1.0 seconds the write begins at 2.5. The
    // earlier coroutine sleeps on with its own handle and finds it cancelled, so the new wait
    // needs a new TimedTask and must not reuse the old one.
    cancel(waiting->wait);
    waiting->entries = m_pendingEntries;
    waiting->wait = std::make_shared<TimedTask>();
    // Copied out of the list, so the call below does not depend on the iterator.
    const TaskHandle wait = waiting->wait;
    setPendingTagSongID(songID);
    tagWriteBody(wait, songID);
}

// Takes its arguments by value, as they must outlive the caller and the list entry during the
// sleep.
QCoro::Task<> AppModel::tagWriteBody(TaskHandle task, QString songID)
{
    QPointer<AppModel> self(this);
    co_await m_clock->sleep(1500);
    if (task->cancelled || !self)
        co_return;
    // Taking the entry cancels this very task, which does no harm once the check above has passed.
    // Nothing is written if the entry is no longer there.
    if (const std::optional<PendingTagWrite> pending = takePendingTagWrite(songID))
        co_await writeEntries(pending->entries, pending->songID);
}

// Hands the song's waiting edit over to the caller, who must write it or drop it knowingly: after
// this no timer will. Empty when nothing waits for the song.
std::optional<AppModel::PendingTagWrite> AppModel::takePendingTagWrite(const QString &songID)
{
    const auto waiting = std::find_if(m_waitingTagWrites.begin(), m_waitingTagWrites.end(),
                                      [&songID](const WaitingTagWrite &write) { return write.songID == songID; });
    if (waiting == m_waitingTagWrites.end())
        return std::nullopt;
    cancel(waiting->wait);
    // Copied before the erase, which invalidates the iterator.
    PendingTagWrite taken{waiting->songID, waiting->entries};
    m_waitingTagWrites.erase(waiting);
    // Called after the erase, since it looks in the list to see whether the song still waits.
    updatePendingTagSong();
    return taken;
}

// The same for all songs at once, in the order their batches began.
QList<AppModel::PendingTagWrite> AppModel::takePendingTagWrites()
{
    QList<PendingTagWrite> taken;
    for (const WaitingTagWrite &waiting : std::as_const(m_waitingTagWrites)) {
        cancel(waiting.wait);
        taken.append({waiting.songID, waiting.entries});
    }
    m_waitingTagWrites.clear();
    updatePendingTagSong();
    return taken;
}

bool AppModel::isTagWriteWaiting(const QString &songID) const
{
    return std::any_of(m_waitingTagWrites.cbegin(), m_waitingTagWrites.cend(),
                       [&songID](const WaitingTagWrite &write) { return write.songID == songID; });
}

// Keeps the pending song as long as it still waits, and otherwise moves on to the last one in the
// list. With A and B waiting and B pending, taking B makes A pending; taking A then leaves none.
void AppModel::updatePendingTagSong()
{
    if (m_pendingTagSongID && isTagWriteWaiting(*m_pendingTagSongID))
        return;
    setPendingTagSongID(m_waitingTagWrites.isEmpty() ? std::nullopt
                                                     : std::optional<QString>(m_waitingTagWrites.last().songID));
}

QCoro::Task<> AppModel::writePendingTagWrites()
{
    QPointer<AppModel> self(this);
    // The whole list is taken before the first write, so no timer can start one of these edits
    // while an earlier one waits for the player.
    for (const PendingTagWrite &pending : takePendingTagWrites()) {
        co_await writeEntries(pending.entries, pending.songID);
        if (!self)
            co_return;
    }
}

// The path for clicks: it notes the write as recent and then writes. applyTags calls writeTagsBody
// directly to leave that note out.
QCoro::Task<> AppModel::writeEntries(QList<TagEntry> entries, QString songID)
{
    noteRecentWrite(songID);
    co_await writeTagsBody(songID, entries);
}

// Writes the tag block and takes the Comments the player stored into the model.
QCoro::Task<> AppModel::writeTagsBody(QString songID, QList<TagEntry> entries)
{
    QPointer<AppModel> self(this);
    // The number tells two writes of one song apart. If write 5 starts while write 4 runs, it
    // replaces the record, and the end of 4 then leaves it alone.
    const quint64 write = ++m_tagWritesStarted;
    m_tagWritesUnderWay.insert(songID, {write, entries});
    // C++ allows no co_await inside a catch block, so the refusal is remembered and handled after
    // it.
    bool refused = false;
    try {
        const QString stored = co_await MusicWriter::setTags(entries, songID);
        if (!self)
            co_return;
        tagWriteEnded(songID, write);
        // Looked up only after the wait, as the library may have changed meanwhile; a song that is
        // gone is skipped. The Comments taken over are those the player returned, not the entries
        // sent.
        if (const auto song = m_tracks.constFind(songID); song != m_tracks.constEnd()) {
            Track changed = *song;
            changed.comment = stored;
            replaceTrack(changed);
        }
        updatePalette();
        setSaveState(SaveState::saved());
    } catch (const Error &error) {
        if (!self)
            co_return;
        tagWriteEnded(songID, write);
        setSaveState(SaveState::failed(error.description()));
        refused = true;
    }
    if (refused)
        co_await takeBackRefusedTags(songID, write);
}

// Removes the record only if it still belongs to this write; a newer write's record stays, and one
// already cleared at quit is no error.
void AppModel::tagWriteEnded(const QString &songID, quint64 write)
{
    if (const auto underWay = m_tagWritesUnderWay.constFind(songID);
        underWay != m_tagWritesUnderWay.constEnd() && underWay->write == write)
        m_tagWritesUnderWay.erase(underWay);
}

// ---- At quit.

namespace {
// What one write made at quit found, shared with the runner's worker that makes it.
struct QuitTagWrite
{
    // Set only when the write succeeded; after an Error it stays empty and failure holds the
    // reason.
    std::optional<QString> stored;
    QString failure;
};
} // namespace

// Blocks until each edit is written, has failed or has run out of time, then hands the failed ones
// to SaveNotice.
void AppModel::finishTagWritesBeforeQuit()
{
    // Per song the newest edit: a waiting one is newer than the write under way for it.
    QList<PendingTagWrite> edits;
    for (auto underWay = m_tagWritesUnderWay.cbegin(); underWay != m_tagWritesUnderWay.cend(); ++underWay)
        edits.append({underWay.key(), underWay->entries});
    m_tagWritesUnderWay.clear();
    // If a song has both a write under way with tag A and a waiting edit with A and B, only the
    // second is kept and written.
    for (const PendingTagWrite &waiting : takePendingTagWrites()) {
        edits.removeIf([&waiting](const PendingTagWrite &edit) { return edit.songID == waiting.songID; });
        edits.append(waiting);
    }
    if (edits.isEmpty())
        return;
    // A write under way whose scripts already ran finds the block in place and writes
    // nothing again; one that did not get so far is made here.
    const QDeadlineTimer deadline(m_quitTagWriteMs);
    // The deadline above is shared by all songs: were it 5000 ms and the first write took 3000,
    // the second would have 2000 left, and once it has passed the rest get 0.
    QList<SaveNotice::UnsavedTags> notSaved;
    for (const PendingTagWrite &edit : std::as_const(edits)) {
        // Shared with the worker, which may still be running when the time is up. For that reason
        // the outcome is read below only if the call has ended.
        auto outcome = std::make_shared<QuitTagWrite>();
        const bool ended = AppleScriptRunner::shared().finishBeforeExit(
            [outcome, edit](const AppleScriptRunner::ScriptCall &run) {
                try {
                    outcome->stored = MusicWriter::setTagsNow(edit.entries, edit.songID, run);
                } catch (const Error &error) {
                    outcome->failure = error.description();
                }
            },
            std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ended && outcome->stored) {
            qCInfo(appLog, "Wrote the waiting tags of %s at quit", qUtf8Printable(edit.songID));
            continue;
        }
        // value() gives an empty Track for a song no longer in the library, so its title and
        // artist are then blank.
        const Track song = m_tracks.value(edit.songID);
        QString why = ended ? outcome->failure : QStringLiteral("Music didn't answer in time");
        if (why.endsWith(u'.'))
            why.chop(1);
        notSaved.append({edit.songID, song.title, song.artist, edit.entries, why});
    }
    // Also called when every edit was written, then with an empty list.
    SaveNotice::noteTagsNotSavedAtQuit(notSaved);
}

// The player kept the Comments it had: the model and the pills take them back from it, so
// nothing is drawn as added that the player does not hold. When the player can't be
// asked, the pills go back to the Comments last stored. Clicks made since, and a later
// write, keep what they show.
QCoro::Task<> AppModel::takeBackRefusedTags(QString songID, quint64 write)
{
    QPointer<AppModel> self(this);
    std::optional<QString> held;
    try {
        held = co_await MusicWriter::currentComment(songID);
    } catch (const Error &) {
    }
    // Reloading the marks would wipe clicks that are not in the Comments yet, so a waiting edit or
    // a newer write ends this here.
    if (!self || write != m_tagWritesStarted || isTagWriteWaiting(songID))
        co_return;
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        co_return;
    // held is empty when the read failed; the model's Comments then stay and the pills are simply
    // drawn from them again.
    if (held && *held != song->comment) {
        Track changed = *song;
        changed.comment = *held;
        replaceTrack(changed);
        updatePalette();
    }
    if (const std::optional<Track> shown = selectedTrack(); shown && shown->id == songID)
        reloadSongMarks();
}

// ---- Undo and redo.

void AppModel::pushUndo(const QString &actionName, std::function<void()> undo, std::function<void()> redo)
{
    // The stack owns the command once it is pushed. Without a stack the step is not recorded, and
    // the edit itself goes on.
    if (QUndoStack *stack = m_undoManager.data())
        stack->push(new ModelUndoCommand(actionName, std::move(undo), std::move(redo)));
}

void AppModel::registerTagUndo(const QString &songID, const QString &comment)
{
    // Undo brings back `comment` and keeps what it replaced for the redo, and so on.
    auto other = std::make_shared<QString>(comment);
    // The undo stack may outlive the model, so the step holds a guarded pointer and does nothing
    // once the model is gone.
    QPointer<AppModel> self(this);
    const auto swap = [self, songID, other] {
        if (!self)
            return;
        // Both directions share one text and swap it. With Comments X before the batch and Y after
        // it, undo applies X and keeps Y; redo applies Y and keeps X. If the song is missing, the
        // kept text stays as it was.
        if (const std::optional<QString> previous = self->applyTags(songID, *other))
            *other = *previous;
    };
    pushUndo(QStringLiteral("Tags"), swap, swap);
}

// Unlike the swap above, this records a new step holding the text it replaced, so the restoring
// can itself be undone. A missing song leaves no step.
void AppModel::restoreTags(const QString &songID, const QString &comment)
{
    if (const std::optional<QString> previous = applyTags(songID, comment))
        registerTagUndo(songID, *previous);
}

// Shows the given Comments in the model at once and starts the write without waiting for it.
// Returns the text replaced, or nothing if the song is not in the library.
std::optional<QString> AppModel::applyTags(const QString &songID, const QString &comment)
{
    takePendingTagWrite(songID); // the waiting clicks are dropped, not written
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        return std::nullopt;
    const QString previous = song->comment;
    const QList<TagEntry> entries = TagBlock::parse(comment).entries;
    Track restored = *song;
    restored.comment = comment;
    replaceTrack(restored);
    if (const std::optional<Track> shown = selectedTrack(); shown && shown->id == songID)
        reloadSongMarks();
    setSaveState(SaveState::saving());
    writeTagsBody(songID, entries); // an undo's write is not noted as a recent write
    return previous;
}

// ---- Vibe writes, one after the other.

QCoro::Task<bool> AppModel::queueVibeWrite(QStringList names, QString songID)
{
    return queueVibeWrite([names] { return names; }, std::move(songID));
}

// The names come from a function because it is called only when this write's turn comes, so it can
// answer for the state at that time and not at queueing.
QCoro::Task<bool> AppModel::queueVibeWrite(std::function<QStringList()> names, QString songID)
{
    QPointer<AppModel> self(this);
    const std::optional<QFuture<bool>> earlier = m_vibeWriteChain;
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // The own future becomes the chain's end before the first wait, so the next caller waits for
    // this write and not for the one before it.
    m_vibeWriteChain = promise->future();
    if (earlier)
        co_await *earlier;
    bool result = false;
    if (self)
        result = co_await writeVibes(names(), songID);
    // Fulfilled even if the model is gone or the write failed; otherwise the writes queued behind
    // would wait forever.
    promise->addResult(result);
    promise->finish();
    co_return result;
}

// True when the song ends up with the names wanted, including when it had them already; false when
// the song is missing, a write failed or the model went away.
QCoro::Task<bool> AppModel::writeVibes(QStringList names, QString songID)
{
    QPointer<AppModel> self(this);
    // Waiting clicks are written first, so the Comments parsed below contain them. Left waiting,
    // their older list of entries would later overwrite the block without the new vibes.
    if (const std::optional<PendingTagWrite> pending = takePendingTagWrite(songID)) {
        co_await writeEntries(pending->entries, pending->songID);
        if (!self)
            co_return false;
    }
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        co_return false;
    Track copy = *song;
    const ParsedComment parsed = TagBlock::parse(copy.comment);
    QSet<NameKey> existing;
    for (const TagEntry &entry : parsed.entries)
        existing.insert(entry.key());
    QList<TagEntry> entries = parsed.entries;
    QStringList added;
    for (const QString &name : std::as_const(names)) {
        const NameKey key(name);
        // A name already in the block is skipped whatever its mark, so one marked isNot stays so.
        // Inserting the key below also keeps a name given twice from being added twice.
        if (existing.contains(key) || !TagName::validate(name))
            continue;
        existing.insert(key);
        entries.append(TagEntry(TagName::compact(name), TagMark::has));
        added.append(name);
    }
    if (added.isEmpty())
        co_return true;
    const QString before = copy.comment;
    setSaveState(SaveState::saving());
    noteRecentWrite(songID);
    quint64 write = ++m_tagWritesStarted;
    m_tagWritesUnderWay.insert(songID, {write, entries}); // a quit meanwhile finishes it
    try {
        copy.comment = co_await MusicWriter::setTags(entries, songID);
    } catch (const Error &error) {
        // The Look Up Vibes window, where the user accepted the vibe, reads the reason and
        // tells it in its own alert: the main window's status line does not repeat it.
        if (self) {
            tagWriteEnded(songID, write);
            // Set through assign because setSaveState would also call reportSaveState and so reach
            // the status line.
            assign(m_saveState, SaveState::failed(error.description()), &AppModel::saveStateChanged);
        }
        co_return false;
    }
    if (!self)
        co_return false;
    tagWriteEnded(songID, write);
    replaceTrack(copy);
    // A vibe rejected (or skipped) while its write waited on the player is taken back out:
    // the last decision wins, and the song and the vibe store agree.
    const QStringList takeBack = decidedAgainst(songID, added);
    bool tookBack = true;
    if (!takeBack.isEmpty()) {
        QSet<NameKey> out;
        for (const QString &name : takeBack)
            out.insert(NameKey(name));
        // Starts from the Comments the first write stored, so only the names decided against are
        // missing from the second.
        QList<TagEntry> kept = TagBlock::parse(copy.comment).entries;
        kept.removeIf([&out](const TagEntry &entry) { return out.contains(entry.key()); });
        // The second write gets its own number and record, so a quit during it finishes the
        // removal and not the adding.
        write = ++m_tagWritesStarted;
        m_tagWritesUnderWay.insert(songID, {write, kept});
        try {
            copy.comment = co_await MusicWriter::setTags(kept, songID);
        } catch (const Error &error) {
            if (!self)
                co_return false;
            // The song keeps the vibes: the store says so too, and the window that took the
            // decision tells why (the status line does not repeat it, as above).
            tookBack = false;
            for (const QString &name : std::as_const(added))
                m_vibeStore->decide(name, songID, SuggestionStatus::accepted, now());
            QString reason = error.description();
            if (reason.endsWith(u'.'))
                reason.chop(1);
            // With one name the text reads "Dreamy stays in the song's tags, as Music couldn't
            // take it out again: " and the reason. The reason lost its own full stop above, so the
            // sentence ends with just one.
            assign(m_saveState,
                   SaveState::failed(takeBack.join(QStringLiteral(", "))
                                     + (takeBack.size() == 1 ? QStringLiteral(" stays") : QStringLiteral(" stay"))
                                     + QStringLiteral(" in the song's tags, as Music couldn't take ")
                                     + (takeBack.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"))
                                     + QStringLiteral(" out again: ") + reason + u'.'),
                   &AppModel::saveStateChanged);
        }
        if (!self)
            co_return false;
        tagWriteEnded(songID, write);
        // After a failed removal the copy still holds the first write's Comments, which the model
        // has already.
        if (tookBack)
            replaceTrack(copy);
    }
    // Only a write that changed the song can be undone: a failed one, or one taken back in
    // full, leaves no step.
    if (m_tracks.value(songID).comment != before)
        registerTagUndo(songID, before);
    updatePalette();
    if (const std::optional<Track> shown = selectedTrack(); shown && shown->id == songID)
        reloadSongMarks();
    // The failed state was set above and must not be replaced by saved.
    if (!tookBack)
        co_return false;
    setSaveState(SaveState::saved());
    co_return true;
}

// Keeps the names whose suggestion for this song is now rejected or skipped. A song without a
// record has no decisions, so nothing is taken back.
QStringList AppModel::decidedAgainst(const QString &songID, const QStringList &names) const
{
    const auto record = m_vibeStore->data().songs.constFind(songID);
    if (record == m_vibeStore->data().songs.constEnd())
        return {};
    QStringList against;
    for (const QString &name : names) {
        const NameKey key(name);
        for (const VibeSuggestion &suggestion : record->suggestions) {
            if (NameKey(suggestion.name) == key
                && (suggestion.status == SuggestionStatus::rejected || suggestion.status == SuggestionStatus::skipped)) {
                against.append(name);
                // One match is enough, so a name is not listed twice for two suggestions with the
                // same key.
                break;
            }
        }
    }
    return against;
}

// ---- Recent writes, replacing a song, the save state.

void AppModel::noteRecentWrite(const QString &songID)
{
    m_recentWrites.insert(songID, now());
    emit recentWritesChanged();
}

// Updates each place that holds a copy of the song: the stored library, the now playing song if it
// is the same one, and the engine. Changing only one would let them disagree about the Comments.
void AppModel::replaceTrack(const Track &track)
{
    storeTrack(track);
    if (m_nowPlaying && m_nowPlaying->id == track.id)
        setNowPlaying(track);
    m_engine->replace(track);
}

// The status line follows only when assign returns true. Code that must keep it quiet, like the
// failures in writeVibes, calls assign itself.
void AppModel::setSaveState(const SaveState &state)
{
    if (assign(m_saveState, state, &AppModel::saveStateChanged))
        reportSaveState();
}
