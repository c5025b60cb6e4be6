#pragma once

#include "appleeventdescriptor.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The four-character codes of the player's enumerations, and their names as a script
// writes them ("playing", "computed", "song" …).
namespace MusicCodes {

inline constexpr quint32 playing = fourCharCodeOf("kPSP");
inline constexpr quint32 paused = fourCharCodeOf("kPSp");
inline constexpr quint32 stopped = fourCharCodeOf("kPSS");
inline constexpr quint32 fastForwarding = fourCharCodeOf("kPSF");
inline constexpr quint32 rewinding = fourCharCodeOf("kPSR");

inline constexpr quint32 ratingUser = fourCharCodeOf("kRtU");
inline constexpr quint32 ratingComputed = fourCharCodeOf("kRtC");

inline constexpr quint32 mediaSong = fourCharCodeOf("kMdS");

inline constexpr quint32 cloudRemoved = fourCharCodeOf("kRem");
inline constexpr quint32 cloudNoLongerAvailable = fourCharCodeOf("kRev");
inline constexpr quint32 cloudError = fourCharCodeOf("kErr");

inline constexpr quint32 airPlayComputer = fourCharCodeOf("kAPC");
inline constexpr quint32 sourceLibrary = fourCharCodeOf("kLib");

// The name of a code as `as text` gives it; an unknown code reads as its raw form.
QString name(quint32 code);
// The code of a constant a script may name, for the names the parser knows.
std::optional<quint32> codeOf(const QString &lowerCaseName);
// Whether a track with this cloud status can be played.
bool isPlayableCloudStatus(quint32 code);

} // namespace MusicCodes
