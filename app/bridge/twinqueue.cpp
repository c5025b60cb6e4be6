/*
 * Drives two playlists that take turns, by building AppleScript text for the Music app and reading
 * typed values out of its replies. File-local helpers make the pieces of script and turn each
 * reply into a state, a switch result or a list of IDs; the operations join the two through the
 * shared script runner. A rebuild goes through ensurePlaylists, fill and then play or switchTo,
 * since fill and the play scripts address a twin that must already exist. Two things outlive a
 * call: the remembered volume in the user defaults, written by switchTo and read through
 * volumeToRestore, and a mutex-guarded map of source playlists that fill consults.
 */
#include "twinqueue.h"

#include "applescriptrunner.h"
#include "musicwriter.h"
#include "scripttext.h"
#include "userdefaults.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <algorithm>
#include <cmath>

namespace {

const QString volumeBeforeFadeKey = QStringLiteral("musicVolumeBeforeFade");
// The scripts of switchTo and restoreVolumeIfLow spell this limit out as a literal 5, so all three
// places must change together.
constexpr int nearSilence = 5;
constexpr int defaultRestoreVolume = 80;

QString quoted(const QString &text)
{
    return AppleScriptRunner::quoted(text);
}

// Slot 0 gives the reference to "Tavorin 1" and slot 1 to "Tavorin 2". The slot is an index into
// names(), so it must be checked before use.
QString twinReference(int slot)
{
    Q_ASSERT_X(slot == 0 || slot == 1, "TwinQueue", "a slot is 0 or 1");
    return QStringLiteral("user playlist ") + quoted(TwinQueue::names().at(slot))
        + QStringLiteral(" of source 1");
}

// How one song gets into the twin `q`, or nothing when it cannot be addressed safely.
// A song held by a playlist of its own is copied from there; else from the library, by
// database ID when one is known, else by persistent ID.
std::optional<QString> copyStatement(const Track &track, const QMap<QString, QString> &sources)
{
    // The map is searched only with a well-formed ID, because the ID found there is spliced
    // unquoted between the quotation marks of the script. A malformed ID can still be copied
    // through its database ID.
    const bool hasPersistentID = MusicWriter::isPersistentID(track.id);
    const auto source = hasPersistentID ? sources.constFind(track.id) : sources.cend();
    QString specifier;
    if (source != sources.cend())
        specifier = QStringLiteral("(first track of user playlist ") + quoted(*source)
            + QStringLiteral(" of source 1 whose persistent ID is \"") + track.id
            + QStringLiteral("\")");
    else if (track.databaseID >= 1)
        specifier = QStringLiteral("(track id ") + QString::number(track.databaseID)
            + QStringLiteral(" of library playlist 1 of source 1)");
    else if (hasPersistentID)
        specifier = MusicWriter::trackSpecifier(track.id);
    else
        return std::nullopt;
    // The name q is the script variable that fill sets on its first line; the statement means
    // nothing outside that script.
    return QStringLiteral("duplicate ") + specifier + QStringLiteral(" to q");
}

// fade ÷ 10 as the shortest decimal that reads back as the same number: 0.2, 0.05, 0.0.
// A fade that is not a positive number (NaN would not even compile) fades at once.
QString stepDelay(double fade)
{
    // One tenth, because the fade-out loop in switchTo waits ten times: a fade of 2 seconds gives
    // 0.2 per step.
    const double step = std::isfinite(fade) && fade > 0.0 ? fade / 10.0 : 0.0;
    QString text = QString::number(step, 'f', QLocale::FloatingPointShortest);
    // A whole step prints without a point: a fade of 10 gives "1", which becomes "1.0", and no
    // fade gives "0.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString tellMusicTo(const QString &command)
{
    return QStringLiteral("tell application \"Music\" to ") + command;
}

// The mutex guards the map; both are reached only through the two accessors at the end, which hold
// the lock while they touch it.
struct SourcePlaylists
{
    QMutex mutex;
    QMap<QString, QString> map;
};

SourcePlaylists &sourcePlaylistsStore()
{
    // Built on first use, and C++ makes that initialization safe when several threads arrive
    // together.
    static SourcePlaylists store;
    return store;
}

// Readers of the player's replies, by name: a reader written in place, as a lambda, would be
// kept in the frame of the coroutine that waits for the reply, whose type has linkage
// while the lambda's has none.
TwinQueue::State stateOf(const AppleEventDescriptor &reply)
{
    // The six items come in the order of the return line in state(): slot number, track ID,
    // position, duration, player state, shuffle. Change both together.
    const QList<AppleEventDescriptor> items = listItems(reply);
    if (items.size() != 6)
        throw AppleScriptError::unexpectedResult(QStringLiteral("twin queue state"));
    TwinQueue::State state;
    // The script counts twins from 1 and keeps 0 for neither, so 2 becomes slot 1 and 0 leaves the
    // slot empty.
    if (const int slotNo = integerOrZero(items[0]); slotNo >= 1)
        state.slot = slotNo - 1;
    if (QString id = stringOrEmpty(items[1]); !id.isEmpty())
        state.currentID = std::move(id);
    state.position = realOrZero(items[2]);
    state.duration = realOrZero(items[3]);
    state.isPlaying = stringOrEmpty(items[4]) == u"playing";
    state.shuffleOn = booleanOrFalse(items[5]);
    return state;
}

TwinQueue::SwitchResult switchResultOf(const AppleEventDescriptor &reply)
{
    const QList<AppleEventDescriptor> items = listItems(reply);
    // The default result carries a volumeBefore of -1, which is below the limit in switchTo, so a
    // malformed reply never changes the remembered volume.
    if (items.size() != 4)
        return TwinQueue::SwitchResult{};
    return TwinQueue::SwitchResult{integerOrZero(items[0]), integerOrZero(items[1]), booleanOrFalse(items[2]),
                                   booleanOrFalse(items[3])};
}

QStringList idsOf(const AppleEventDescriptor &reply)
{
    QStringList ids;
    for (const AppleEventDescriptor &item : listItems(reply))
        ids.append(stringOrEmpty(item));
    return ids;
}

} // namespace

namespace TwinQueue {

const QStringList &names()
{
    static const QStringList twins{QStringLiteral("Tavorin 1"), QStringLiteral("Tavorin 2")};
    return twins;
}

QCoro::Task<void> ensurePlaylists()
{
    QStringList body;
    for (const QString &name : names())
        body.append(QStringLiteral("if not (exists user playlist ") + quoted(name)
                    + QStringLiteral(" of source 1) then make new user playlist with properties {name:")
                    + quoted(name) + QStringLiteral("}"));
    co_await AppleScriptRunner::shared().run<void>(ScriptText::tellMusic(body), {});
}

QCoro::Task<void> fill(int slot, QList<Track> tracks)
{
    // A copy taken once, so entries added while the script runs do not affect this fill.
    const QMap<QString, QString> sources = sourcePlaylists();
    QStringList body{QStringLiteral("set q to ") + twinReference(slot),
                     QStringLiteral("delete every track of q")};
    for (const Track &track : std::as_const(tracks)) {
        // Each copy has its own try block, so one failing song does not stop those after it. A
        // song without a statement is left out of the script altogether.
        if (const std::optional<QString> statement = copyStatement(track, sources)) {
            body.append(QStringLiteral("try"));
            body.append(QStringLiteral("    ") + *statement);
            body.append(QStringLiteral("end try"));
        }
    }
    co_await AppleScriptRunner::shared().run<void>(ScriptText::tellMusic(body), {});
}

QCoro::Task<State> state()
{
    // The defaults set first are what a stopped player answers. The two try blocks are separate,
    // so failing to identify the playlist leaves slotNo at 0 but still lets the track be read.
    const QString source = ScriptText::tellMusic({
        QStringLiteral("set slotNo to 0"),
        QStringLiteral("set curID to \"\""),
        QStringLiteral("set posNow to 0"),
        QStringLiteral("set durNow to 0"),
        QStringLiteral("set pState to player state as text"),
        QStringLiteral("if player state is not stopped then"),
        QStringLiteral("    try"),
        QStringLiteral("        set cp to persistent ID of current playlist"),
        QStringLiteral("        if cp is persistent ID of ") + twinReference(0) + QStringLiteral(" then set slotNo to 1"),
        QStringLiteral("        if cp is persistent ID of ") + twinReference(1) + QStringLiteral(" then set slotNo to 2"),
        QStringLiteral("    end try"),
        QStringLiteral("    try"),
        QStringLiteral("        set curID to persistent ID of current track"),
        QStringLiteral("        set durNow to duration of current track"),
        QStringLiteral("        set posNow to player position"),
        QStringLiteral("    end try"),
        QStringLiteral("end if"),
        QStringLiteral("return {slotNo, curID, posNow, durNow, pState, shuffle enabled}"),
    });
    co_return co_await AppleScriptRunner::shared().run<State>(source, stateOf);
}

QCoro::Task<void> play(int slot)
{
    const QString source = ScriptText::tellMusic({
        QStringLiteral("play ") + twinReference(slot),
        QStringLiteral("delay 0.5"),
        QStringLiteral("set shuffle enabled to false"),
    });
    co_await AppleScriptRunner::shared().run<void>(source, {});
}

QCoro::Task<SwitchResult> switchTo(int slot, double fade)
{
    const QString twin = twinReference(slot);
    // From a volume of 60 the fade goes 54, 48 and so on to 0, then back up 12, 24, 36, 48, 60.
    // The fixed delays add 1.6 seconds to the fade, or 2.1 when the twin is started again. Setting
    // userVolume after the try block brings the volume back even if a step inside it failed.
    // Starting below 5, the script rises to volumeToRestore() instead, yet still reports the low
    // volumeBefore.
    const QString source = ScriptText::tellMusic({
        QStringLiteral("set volumeBefore to sound volume"),
        QStringLiteral("set userVolume to volumeBefore"),
        QStringLiteral("if userVolume < 5 then set userVolume to ") + QString::number(volumeToRestore()),
        QStringLiteral("try"),
        QStringLiteral("    repeat with k from 1 to 10"),
        QStringLiteral("        set sound volume to (userVolume * (10 - k) / 10)"),
        QStringLiteral("        delay ") + stepDelay(fade),
        QStringLiteral("    end repeat"),
        QStringLiteral("    -- Pause first: ends any crossfade / AutoMix blend in progress, so Music starts"),
        QStringLiteral("    -- the new list cleanly (without it, Music sometimes played the new song silently)."),
        QStringLiteral("    pause"),
        QStringLiteral("    delay 0.15"),
        QStringLiteral("    play ") + twin,
        QStringLiteral("    delay 0.4"),
        QStringLiteral("    set shuffle enabled to false"),
        QStringLiteral("    repeat with k from 1 to 5"),
        QStringLiteral("        set sound volume to (userVolume * k / 5)"),
        QStringLiteral("        delay 0.15"),
        QStringLiteral("    end repeat"),
        QStringLiteral("end try"),
        QStringLiteral("set sound volume to userVolume"),
        QStringLiteral("set restarted to false"),
        QStringLiteral("delay 0.3"),
        QStringLiteral("if player state is not playing then"),
        QStringLiteral("    play ") + twin,
        QStringLiteral("    set restarted to true"),
        QStringLiteral("    delay 0.5"),
        QStringLiteral("end if"),
        QStringLiteral("return {volumeBefore, sound volume, (player state is playing), restarted}"),
    });
    const SwitchResult result = co_await AppleScriptRunner::shared().run<SwitchResult>(source, switchResultOf);
    // A switch that began near silence (a fade cut short) must not overwrite the volume
    // to come back to.
    if (result.volumeBefore >= nearSilence)
        UserDefaults::set(volumeBeforeFadeKey, result.volumeBefore);
    co_return result;
}

QCoro::Task<QStringList> persistentIDs(int slot)
{
    co_return co_await AppleScriptRunner::shared().run<QStringList>(
        tellMusicTo(QStringLiteral("return persistent ID of every track of ") + twinReference(slot)), idsOf);
}

QCoro::Task<QSet<QString>> existingPlaylists(QSet<QString> names)
{
    // With no names there is nothing to ask, so no script is sent.
    if (names.isEmpty())
        co_return {};
    // The reply holds only true or false values, matched to names by index, so questions and
    // answers must share one fixed order, which a set does not give.
    QStringList sorted = names.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList questions;
    for (const QString &name : std::as_const(sorted))
        questions.append(QStringLiteral("exists user playlist ") + quoted(name) + QStringLiteral(" of source 1"));
    const QString source
        = tellMusicTo(QStringLiteral("return {") + questions.join(QStringLiteral(", ")) + QStringLiteral("}"));
    // The list is captured by value, so the reader owns its names. Asked about A and B, a reply of
    // true, false yields just A.
    const std::function<QSet<QString>(const AppleEventDescriptor &)> answer = [sorted](const AppleEventDescriptor &reply) {
        const QList<AppleEventDescriptor> answers = listItems(reply);
        QSet<QString> existing;
        // With a different count the answers cannot be paired with names, so none is trusted.
        if (answers.size() != sorted.size())
            return existing;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            if (booleanOrFalse(answers[i]))
                existing.insert(sorted[i]);
        }
        return existing;
    };
    // No co_return inside the try: g++ 12 then destroys the frame's locals twice.
    QSet<QString> existing;
    try {
        existing = co_await AppleScriptRunner::shared().run<QSet<QString>>(source, answer);
    } catch (const AppleScriptError &) {
        existing.clear();
    }
    co_return existing;
}

QCoro::Task<std::optional<int>> restoreVolumeIfLow()
{
    // Read once, so the volume put into the script and the one answered are the same.
    const int volume = volumeToRestore();
    const QString source = ScriptText::tellMusic({
        QStringLiteral("if sound volume < 5 then"),
        QStringLiteral("    set sound volume to ") + QString::number(volume),
        QStringLiteral("    return true"),
        QStringLiteral("end if"),
        QStringLiteral("return false"),
    });
    bool restored = false;
    try {
        restored = co_await AppleScriptRunner::shared().run<bool>(source, &booleanOrFalse);
    } catch (const AppleScriptError &) {
        restored = false;
    }
    // Nothing is answered both when the volume was already 5 or more and when the script failed;
    // callers cannot tell these apart.
    co_return restored ? std::optional(volume) : std::nullopt;
}

int volumeToRestore()
{
    // A missing or unreadable value reads as 0 and so falls to the default: 60 gives 60, while 4
    // or nothing gives 80.
    const int remembered = userDefaults().value(volumeBeforeFadeKey, 0).toInt();
    return remembered >= nearSilence ? remembered : defaultRestoreVolume;
}

QMap<QString, QString> sourcePlaylists()
{
    SourcePlaylists &store = sourcePlaylistsStore();
    // The returned copy is made before the lock is released, so callers can walk it without
    // holding the mutex.
    QMutexLocker lock(&store.mutex);
    return store.map;
}

void setSourcePlaylist(const QString &persistentID, const QString &playlistName)
{
    SourcePlaylists &store = sourcePlaylistsStore();
    QMutexLocker lock(&store.mutex);
    // A later call for the same ID replaces the earlier playlist name. The ID is stored unchecked;
    // copyStatement checks a track's ID before looking it up.
    store.map.insert(persistentID, playlistName);
}

} // namespace TwinQueue
