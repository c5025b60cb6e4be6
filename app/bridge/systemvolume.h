#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The computer's output volume and mute: the sound server's default output device
// (PulseAudio's default sink). Every call looks the default device up afresh; with no
// sound server or no default device, reads answer nothing and writes do nothing.
namespace SystemVolume {

struct Level
{
    int volume = 0; // percent, 0 to 100
    bool muted = false;
    friend bool operator==(const Level &, const Level &) = default;
};

// Volume and mute of the default output device. Runs off the calling thread.
[[nodiscard]] QCoro::Task<std::optional<Level>> read();

// What became of a write: done; nowhere to write (no sound server, no default device);
// or the server did not answer within the bound, so the write may not have been done.
enum class Written { done, nowhere, unanswered };

// Unmutes the default output device and sets its volume to the percent, clamped to
// 0...100. Any failure is silent.
Written setVolume(int percent);

// Mutes or unmutes the default output device. Any failure is silent.
Written setMuted(bool muted);

// The default output device's name as the user sees it, or nothing.
[[nodiscard]] std::optional<QString> outputDeviceName();

// Watches the output: changed() is emitted whenever the default output device changes,
// and whenever the volume or mute of the current default device changes; the receiver
// reads again with read(). Making a watcher never waits on the sound server: watching
// begins once the server answers, however late, and its first changed() says so (the
// default device became known), so that a change made before watching began is not
// missed. Watching ends when the watcher is destroyed.
class Watcher : public QObject
{
    Q_OBJECT
public:
    explicit Watcher(QObject *parent = nullptr);
    ~Watcher() override;

signals:
    void changed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A new watcher of the output; destroy it to stop watching.
[[nodiscard]] std::unique_ptr<Watcher> changes();

} // namespace SystemVolume
