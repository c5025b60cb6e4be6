#pragma once

#include "scripthost.h"

#include <QLoggingCategory>
#include <QString>

#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcMusicStandIn)

// How the music-standin program and its clients meet on the session bus.
//
//   service   com.velstrad.Tavorin.MusicStandIn
//   object    /MusicStandIn
//   interface com.velstrad.Tavorin.MusicStandIn
//     method RunScript(s source) -> (ay reply)
//         Compiles and runs one script. The reply is AppleEventDescriptor::serialize() of the
//         script's result. A script that fails returns the D-Bus error
//         com.velstrad.Tavorin.MusicStandIn.ScriptError whose message is the error number
//         in decimal, a '|', and the error text as it stands ("-1728|Can't get track 9.").
//         The text may itself contain '|': only the first one separates.
//     method ArrivedFromCloud(s arrival) -> (b accepted)
//         A song or playlist that the cloud library brings over, as JSON (cloudarrival.h);
//         the web stand-in's catalogue sends it after its delay.
//     signal PlayerInfo(s persistentID, s name, s artist, s album, s playerState)
//         Sent whenever the playing track or the player state changes. persistentID is empty
//         or 16 hexadecimal digits; playerState is "Playing", "Paused" or "Stopped".
namespace StandInBus {

inline const QString serviceName = QStringLiteral("com.velstrad.Tavorin.MusicStandIn");
inline const QString objectPath = QStringLiteral("/MusicStandIn");
inline const QString interfaceName = QStringLiteral("com.velstrad.Tavorin.MusicStandIn");
inline const QString runScriptMethod = QStringLiteral("RunScript");
// The same, with the reply's bytes in a memory file whose descriptor the reply carries: a
// large reply (a library read) then does not pass through the bus daemon. Refused with
// sharedReplyUnavailableName, before the script runs, when no memory file can be made; a
// reply that does not fit in the file comes as bytes, as RunScript's does.
inline const QString runScriptSharedMethod = QStringLiteral("RunScriptShared");
inline const QString sharedReplyUnavailableName =
    QStringLiteral("com.velstrad.Tavorin.MusicStandIn.SharedReplyUnavailable");
inline const QString arrivedFromCloudMethod = QStringLiteral("ArrivedFromCloud");
inline const QString playerInfoSignal = QStringLiteral("PlayerInfo");
inline const QString scriptErrorName = QStringLiteral("com.velstrad.Tavorin.MusicStandIn.ScriptError");

[[nodiscard]] QString encodeScriptError(const ScriptError &error);
// Nothing when the text is not "<number>|<text>" with a number that fits 32 bits.
[[nodiscard]] std::optional<ScriptError> decodeScriptError(const QString &message);

} // namespace StandInBus
