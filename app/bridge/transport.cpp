#include "transport.h"

#include "applescriptrunner.h"
#include "musicwriter.h"
#include "scripttext.h"

#include <cmath>

namespace {

const QString libraryTracks = QStringLiteral(" of library playlist 1 of source 1");

QString byDatabaseID(qint64 databaseID)
{
    return QStringLiteral("track id ") + QString::number(databaseID) + libraryTracks;
}

// Library songs are addressed by database ID when one is known, else by persistent ID
// (which must be a real one: it is spliced into the script).
QString specifierOf(const Track &track)
{
    return track.databaseID >= 1 ? byDatabaseID(track.databaseID)
                                 : MusicWriter::trackSpecifier(track.id);
}

QCoro::Task<void> send(QString source)
{
    co_await AppleScriptRunner::shared().run<void>(std::move(source), {});
}

// The player catches its own errors inside the script: a song that is not found, or has
// no artwork, answers missing value.
QCoro::Task<std::optional<QByteArray>> artworkOf(QString specifier)
{
    const QString source = ScriptText::tellMusic({
        QStringLiteral("try"),
        QStringLiteral("    set t to ") + specifier,
        QStringLiteral("    if (count of artworks of t) is 0 then return missing value"),
        QStringLiteral("    return raw data of artwork 1 of t"),
        QStringLiteral("on error"),
        QStringLiteral("    return missing value"),
        QStringLiteral("end try"),
    });
    co_return co_await AppleScriptRunner::shared().run<std::optional<QByteArray>>(
        source, [](const AppleEventDescriptor &reply) -> std::optional<QByteArray> {
            if (isMissingValue(reply))
                return std::nullopt;
            return reply.dataValue();
        });
}

// Readers of the player's replies, by name: a reader written in place, as a lambda, would be
// kept in the frame of the coroutine that waits for the reply, whose type has linkage
// while the lambda's has none.
Transport::Position positionOf(const AppleEventDescriptor &reply)
{
    const QList<AppleEventDescriptor> items = listItems(reply);
    if (items.size() != 3)
        return Transport::Position{};
    return Transport::Position{realOrZero(items[0]), realOrZero(items[1]), booleanOrFalse(items[2])};
}

} // namespace

namespace Transport {

QCoro::Task<Position> position()
{
    const QString source = ScriptText::tellMusic({
        QStringLiteral("if player state is stopped then return {0, 0, false}"),
        QStringLiteral("set posNow to player position"),
        QStringLiteral("return {posNow, duration of current track, (player state is playing)}"),
    });
    co_return co_await AppleScriptRunner::shared().run<Position>(source, positionOf);
}

QCoro::Task<std::optional<QByteArray>> artwork(QString persistentID)
{
    if (!MusicWriter::isPersistentID(persistentID))
        co_return std::nullopt;
    co_return co_await artworkOf(MusicWriter::trackSpecifier(persistentID));
}

QCoro::Task<std::optional<QByteArray>> artwork(Track track)
{
    if (track.databaseID < 1)
        co_return co_await artwork(track.id);
    co_return co_await artworkOf(byDatabaseID(track.databaseID));
}

QCoro::Task<void> playPause()
{
    co_await send(QStringLiteral("tell application \"Music\" to playpause"));
}

QCoro::Task<void> seek(double to)
{
    // NaN and infinity would not be numbers in the script: they seek to the start too.
    const double seconds = std::isfinite(to) && to > 0.0 ? to : 0.0;
    co_await send(QStringLiteral("tell application \"Music\" to set player position to ")
                  + QString::number(seconds, 'f', 2));
}

QCoro::Task<void> reveal(Track track)
{
    const QString specifier = specifierOf(track); // a bad ID throws before any script
    const QString source = ScriptText::tellMusic({QStringLiteral("reveal ") + specifier,
                                                  QStringLiteral("activate")});
    co_await send(source);
}

QCoro::Task<void> previousTrack()
{
    co_await send(QStringLiteral("tell application \"Music\" to previous track"));
}

QCoro::Task<void> nextTrack()
{
    co_await send(QStringLiteral("tell application \"Music\" to next track"));
}

} // namespace Transport
