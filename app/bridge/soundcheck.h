#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Why nothing is heard: what one probe of the player and the computer's output saw,
// what looks wrong, and a fix for what can be fixed. Neither the probe nor the fix fails.
struct SoundCheck
{
    // The player's side; these defaults are what a player that did not answer reads as.
    QString state;          // "playing", "paused", "stopped" …; empty when unreadable
    QString song;           // the current track's name
    bool moving = false;    // the position advanced during the probe
    int musicVolume = 0;
    bool musicMuted = false;
    QStringList airPlay;    // names of the selected AirPlay devices
    bool playsToMac = true; // one of them is this computer, or none is selected
    // The computer's side.
    QString output;         // the output device's name; empty when unknown
    std::optional<int> systemVolume;
    bool systemMuted = false;

    struct Finding
    {
        bool ok = false;
        QString text;
        bool mac = false; // about the computer (true) or the player (false)
        friend bool operator==(const Finding &, const Finding &) = default;
    };

    // Probes the player (the script takes at least 1.2 seconds) and the output device.
    [[nodiscard]] static QCoro::Task<SoundCheck> run();

    [[nodiscard]] QList<Finding> findings() const;
    // The findings in one line: "✓ text · ✗ text · …".
    [[nodiscard]] QString reportLines() const;
    // What fix() would do, in order; empty when nothing looks wrong.
    [[nodiscard]] QStringList fixPlan() const;
    // Applies the fixes of this check and answers what was done; a failed player script
    // adds "failed: " and the reason at the end.
    [[nodiscard]] QCoro::Task<QStringList> fix() const;

    friend bool operator==(const SoundCheck &, const SoundCheck &) = default;
};
