#pragma once

#include <QString>

#include <optional>

// The playing song as the player's notification or a script read reports it.
struct NowPlayingInfo
{
    // 16 uppercase hexadecimal digits, the form of a library song's id; absent when the
    // notification carries none.
    std::optional<QString> persistentID;
    QString title;
    QString artist;
    QString album;
    // The player state with each word capitalised: "Playing", "Paused", "Stopped" …
    QString state;
    friend bool operator==(const NowPlayingInfo &, const NowPlayingInfo &) = default;
};
