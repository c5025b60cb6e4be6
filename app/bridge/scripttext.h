#pragma once

#include <QString>
#include <QStringList>

// Small builders for player script text. They only lay out lines; every value spliced
// into a line must already be a quoted literal (AppleScriptRunner::quoted), a number or
// a checked persistent ID.
namespace ScriptText {

// The lines joined by line feeds.
[[nodiscard]] QString lines(const QStringList &lines);

// The line with `spaces` spaces before it.
[[nodiscard]] QString indented(int spaces, const QString &line);

// A block addressed to the player: `tell application "Music"`, the body lines indented
// by four spaces, `end tell`.
[[nodiscard]] QString tellMusic(const QStringList &body);

// A block that sets t to the song of the specifier, then runs the statements on it.
[[nodiscard]] QString onTrack(const QString &specifier, const QStringList &statements);

// "true" or "false".
[[nodiscard]] QString flagWord(bool flag);

} // namespace ScriptText
