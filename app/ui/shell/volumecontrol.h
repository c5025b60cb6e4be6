#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <limits>
#include <memory>

namespace SystemVolume { class Watcher; }

// The volume button's state: the computer's output volume and mute. A slider movement is
// written once the slider has rested 40 ms; readings of the device follow changes made
// elsewhere, except within 0.4 s of the user's last movement, and a reading's own change
// of the level is never written back. Writes run on a thread of their own, so a sound
// server that does not answer never holds the window: the level and the symbol follow the
// user at once, and the last level and mute the user set reach the server once it answers.
class VolumeControl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY levelChanged)
    // Follows the output device while true (the button on screen).
    Q_PROPERTY(bool following READ following WRITE setFollowing NOTIFY followingChanged)

public:
    // setVolume and setMuted answer false when the server did not answer: the write is
    // tried again, unless a newer one replaced it.
    struct Output
    {
        std::function<bool(int)> setVolume;
        std::function<bool(bool)> setMuted;
        std::function<void()> recordUse;
        std::function<qint64()> monotonicMs;
    };

    explicit VolumeControl(QObject *parent = nullptr);
    ~VolumeControl() override;

    // Where writes go and what time it is; the default is the sound server and a steady clock.
    // setVolume and setMuted run on the writes' thread, one at a time, in order.
    void setOutput(Output output);

    [[nodiscard]] static QString iconFor(double level, bool muted);
    // Rounded half away from zero.
    [[nodiscard]] static int rounded(double level);

    [[nodiscard]] double level() const { return m_level; }
    // A change of the level (the slider's, or a reading's echo, which is recognised).
    void setLevel(double level);
    [[nodiscard]] bool muted() const { return m_muted; }
    [[nodiscard]] QString icon() const { return iconFor(m_level, m_muted); }
    [[nodiscard]] QString levelText() const { return QString::number(rounded(m_level)); }
    [[nodiscard]] bool following() const { return m_watcher != nullptr; }
    void setFollowing(bool on);
    [[nodiscard]] bool writePending() const { return m_pending.isActive(); }

    // Takes a reading of the device: the mute always, the level unless the user moved the
    // slider within the last 0.4 s.
    Q_INVOKABLE void apply(int volume, bool muted);
    Q_INVOKABLE void toggleMute();

signals:
    void levelChanged();
    void mutedChanged();
    void iconChanged();
    void followingChanged();

private:
    void setMuted(bool muted);
    void readDevice();
    void writePendingLevel();

    Output m_output;
    double m_level = 50;
    bool m_muted = false;
    double m_readLevel = -1;
    qint64 m_lastDrag = std::numeric_limits<qint64>::min() / 2;
    double m_pendingLevel = 0;
    QTimer m_pending;
    std::unique_ptr<SystemVolume::Watcher> m_watcher;
    class Writer;
    std::unique_ptr<Writer> m_writer;
};
