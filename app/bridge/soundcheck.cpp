/*
 * Finds out why no music is heard and repairs what it can. One script samples the player twice and
 * a second step asks the sound server, and both halves end up in a single SoundCheck. The
 * findings, the one-line report and the fix plan are then worked out from that stored snapshot
 * without asking the player again. Applying the fix acts on the same snapshot, so it repairs what
 * the check saw, not what has changed since.
 */
#include "soundcheck.h"

#include "applescriptrunner.h"
#include "scripttext.h"
#include "systemvolume.h"
#include "twinqueue.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Lowest player volume that counts as audible: 5 passes, 4 is reported and raised. The findings,
// the plan and the fix share it so that they agree.
constexpr int audibleVolume = 5;

// Each value gets a default before the player is asked, and each group of reads has its own try,
// so one failed read neither ends the script nor shortens the reply. The order of the eight
// returned items is what musicSide indexes by.
QString probeScript()
{
    return ScriptText::lines({
        QStringLiteral("set pState to \"\""),
        QStringLiteral("set songName to \"\""),
        QStringLiteral("set pos1 to -1"),
        QStringLiteral("set pos2 to -1"),
        QStringLiteral("set vol to 0"),
        QStringLiteral("set muted to false"),
        QStringLiteral("set devNames to {}"),
        QStringLiteral("set onMac to false"),
        ScriptText::tellMusic({
            QStringLiteral("try"),
            QStringLiteral("    set pState to player state as string"),
            QStringLiteral("    set vol to sound volume"),
            QStringLiteral("    set muted to mute"),
            QStringLiteral("end try"),
            QStringLiteral("try"),
            QStringLiteral("    set songName to name of current track"),
            QStringLiteral("end try"),
            QStringLiteral("try"),
            QStringLiteral("    set pos1 to player position"),
            QStringLiteral("end try"),
            QStringLiteral("try"),
            QStringLiteral("    set devNames to name of (every AirPlay device whose selected is true)"),
            QStringLiteral("    set onMac to (exists (first AirPlay device whose selected is true and kind is computer))"),
            QStringLiteral("end try"),
        }),
        QStringLiteral("delay 1.2"),
        ScriptText::tellMusic({
            QStringLiteral("try"),
            QStringLiteral("    set pos2 to player position"),
            QStringLiteral("end try"),
        }),
        QStringLiteral("return {pState, songName, pos1, pos2, vol, muted, devNames, onMac}"),
    });
}

// The player's side of a check from the probe's reply; a reply of another shape leaves
// the defaults (a player that did not answer).
SoundCheck musicSide(const AppleEventDescriptor &reply)
{
    SoundCheck check;
    const QList<AppleEventDescriptor> items = listItems(reply);
    if (items.size() != 8)
        return check;
    check.state = stringOrEmpty(items[0]);
    check.song = stringOrEmpty(items[1]);
    const double before = realOrZero(items[2]);
    const double after = realOrZero(items[3]);
    // Positions 12.0 then 13.2 count as moving; 12.0 twice does not, nor does 12.0 then -1 when
    // the second read failed.
    check.moving = before >= 0 && after > before; // an unreadable position stays -1
    check.musicVolume = integerOrZero(items[4]);
    check.musicMuted = booleanOrFalse(items[5]);
    for (const AppleEventDescriptor &device : listItems(items[6]))
        check.airPlay.append(stringOrEmpty(device));
    // An empty list also results when the device names could not be read; counting it as playing
    // here keeps the fix from switching devices on no evidence.
    check.playsToMac = check.airPlay.isEmpty() || booleanOrFalse(items[7]);
    return check;
}

// Takes the check by value: the coroutine suspends while it works, and its own copy stays valid
// even if the caller's SoundCheck is gone by then.
QCoro::Task<QStringList> applyFix(SoundCheck check)
{
    // Read once, so the script and the line reporting it carry the same number.
    const int volume = TwinQueue::volumeToRestore();
    QStringList body;
    QStringList done;
    if (check.musicMuted) {
        body.append(QStringLiteral("set mute to false"));
        done.append(QStringLiteral("unmuted Music"));
    }
    if (check.musicVolume < audibleVolume) {
        body.append(QStringLiteral("set sound volume to ") + QString::number(volume));
        done.append(QStringLiteral("Music volume \u2192 ") + QString::number(volume));
    }
    if (!check.playsToMac) {
        body.append(QStringLiteral("try"));
        body.append(QStringLiteral("    set current AirPlay devices to (every AirPlay device whose kind is computer)"));
        body.append(QStringLiteral("end try"));
        done.append(QStringLiteral("Music plays to this computer"));
    }
    // Comes last in the script, so playback resumes with the mute, volume and device already set.
    // A paused or stopped player is not started.
    if (check.state == u"playing") {
        body.append(QStringLiteral("pause"));
        body.append(QStringLiteral("delay 0.3"));
        body.append(QStringLiteral("play"));
        done.append(QStringLiteral("paused and played again"));
    }
    // Goes through the sound server, not the player's script, and runs on a worker thread because
    // the call blocks while it waits for an answer.
    if (check.systemMuted) {
        co_await QtConcurrent::run([] { SystemVolume::setMuted(false); });
        done.append(QStringLiteral("unmuted the computer"));
    }
    try {
        co_await AppleScriptRunner::shared().run<void>(ScriptText::tellMusic(body) + u'\n', {});
    } catch (const AppleScriptError &error) {
        done.append(QStringLiteral("failed: ") + error.description());
    }
    co_return done;
}

} // namespace

// The player's half must come first: its result replaces the whole check, and would wipe the
// output fields if they were filled in before it.
QCoro::Task<SoundCheck> SoundCheck::run()
{
    SoundCheck check;
    try {
        check = co_await AppleScriptRunner::shared().run<SoundCheck>(probeScript(), &musicSide);
    } catch (const AppleScriptError &) {
        // A player that refuses or fails reads as one that did not answer.
    }
    // Without a server or default sink the name becomes empty, while the volume stays unset and
    // muted stays false, so no unmuting is planned.
    const std::optional<QString> output = co_await QtConcurrent::run(&SystemVolume::outputDeviceName);
    check.output = output.value_or(QString());
    if (const std::optional<SystemVolume::Level> level = co_await SystemVolume::read()) {
        check.systemVolume = level->volume;
        check.systemMuted = level->muted;
    }
    co_return check;
}

// A player that did not answer gives "Music is not responding" and volume 0, both not ok, while
// "Music plays to: ?" passes because playsToMac defaults to true.
QList<SoundCheck::Finding> SoundCheck::findings() const
{
    QList<Finding> list;
    if (state == u"playing" && moving)
        list.append({true, QStringLiteral("Music is playing ") + song, false});
    else if (state == u"playing")
        list.append({false, QStringLiteral("Music says playing, but the song isn't moving"), false});
    else
        list.append({false, QStringLiteral("Music is ") + (state.isEmpty() ? QStringLiteral("not responding") : state), false});
    list.append({musicVolume >= audibleVolume, QStringLiteral("Music's volume: ") + QString::number(musicVolume), false});
    if (musicMuted)
        list.append({false, QStringLiteral("Music is muted"), false});
    list.append({playsToMac,
                 QStringLiteral("Music plays to: ") + (airPlay.isEmpty() ? QStringLiteral("?") : airPlay.join(QStringLiteral(", "))),
                 false});
    // Purely informative, so it is ok even when the name is unknown.
    list.append({true, QStringLiteral("Sound output: ") + (output.isEmpty() ? QStringLiteral("?") : output), true});
    // Left out when the volume could not be read, since 0 would look like a real reading. Here
    // anything above 0 passes, unlike the player's threshold of 5.
    if (systemVolume)
        list.append({*systemVolume > 0, QStringLiteral("Sound volume: ") + QString::number(*systemVolume), true});
    if (systemMuted)
        list.append({false, QStringLiteral("The computer's sound is muted"), true});
    return list;
}

QString SoundCheck::reportLines() const
{
    QStringList pieces;
    for (const Finding &finding : findings())
        pieces.append((finding.ok ? QStringLiteral("\u2713 ") : QStringLiteral("\u2717 ")) + finding.text);
    return pieces.join(QStringLiteral(" \u00B7 "));
}

// Tests the same conditions as applyFix, one for one; a step added or changed there has to be
// matched here.
QStringList SoundCheck::fixPlan() const
{
    QStringList plan;
    if (musicMuted)
        plan.append(QStringLiteral("Unmute Music"));
    if (musicVolume < audibleVolume)
        plan.append(QStringLiteral("Set Music's volume to ") + QString::number(TwinQueue::volumeToRestore()));
    if (!playsToMac)
        plan.append(QStringLiteral("Play to this computer (Music's AirPlay)"));
    if (systemMuted)
        plan.append(QStringLiteral("Unmute the computer"));
    // Depends on the state alone, so a song that is moving gets this step too.
    if (state == u"playing")
        plan.append(QStringLiteral("Pause and play again (clears a stuck crossfade)"));
    return plan;
}

QCoro::Task<QStringList> SoundCheck::fix() const
{
    return applyFix(*this);
}
