#pragma once

#include "scripthost.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <expected>
#include <optional>
#include <tuple>

class MusicStandIn;
class SystemClock;

// The Music stand-in as a program on the session bus (see standinbus.h for the interface):
// it owns the player on the real clock, keeps the library in one JSON file, runs every
// script on a worker thread in the order the calls arrive, relays the player notification
// as a D-Bus signal, and lets the player move on at each song's end as time passes.
//
// Saving: a change is written 200 ms (saveDelayMs) after the last one, so a burst of
// changes costs one write; but however busy a client keeps the player, a change is on
// disk at most 1 s (saveBoundMs) after it was made, plus the time the write takes. A
// clean stop (SIGTERM, SIGINT, SIGHUP) writes whatever is left.
class StandInService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velstrad.Tavorin.MusicStandIn")
public:
    static constexpr int saveDelayMs = 200;
    static constexpr int saveBoundMs = 1000;

    enum class PublishError { objectPathTaken, nameTaken };

    explicit StandInService(QString libraryPath, QObject *parent = nullptr);
    ~StandInService() override;

    // Removes what writes of the library killed part-way left beside it, then reads the
    // library file, or makes the demo library when there is none yet. Writes nothing. The
    // error says why an existing file cannot be used.
    [[nodiscard]] std::expected<void, QString> load();
    [[nodiscard]] bool isNewLibrary() const { return m_newLibrary; }
    // The names of the temporary files load() removed.
    [[nodiscard]] QStringList removedLeftovers() const { return m_removedLeftovers; }

    // The library file the program uses when it is given none: in the user's data folder.
    [[nodiscard]] static QString defaultLibraryPath();
    // Why load() would refuse the file at that path; nothing when it would not (the file
    // is sound, or there is none and a demo library would be made).
    [[nodiscard]] static std::optional<QString> libraryProblem(const QString &path);

    // Serves RunScript and PlayerInfo on the bus, claims the service name and starts the
    // player's clock (a player saved while playing plays on).
    [[nodiscard]] std::expected<void, PublishError> publish(QDBusConnection bus);

    // Leaves the bus, waits for the script that runs, then writes the library. False when
    // writing failed (the reason is logged).
    bool shutDown();

public slots:
    Q_SCRIPTABLE QByteArray RunScript(const QString &source);
    Q_SCRIPTABLE QDBusUnixFileDescriptor RunScriptShared(const QString &source);
    // A song or playlist arriving from the cloud library (JSON, see cloudarrival.h).
    // Only the catalogue's side of the cloud, a process of the same user, sends it.
    Q_SCRIPTABLE bool ArrivedFromCloud(const QString &arrival);

signals:
    Q_SCRIPTABLE void PlayerInfo(const QString &persistentID, const QString &name, const QString &artist,
                                 const QString &album, const QString &playerState);

private:
    // What the file holds of the player apart from the running position.
    using PlayerSettings = std::tuple<int, int, qint64, qint64, int, bool, bool>;
    [[nodiscard]] PlayerSettings playerSettings() const;
    void noteScriptRan();
    // Arms the save timer for a change just made, never past the bound.
    void scheduleSave();
    bool save();

    QString m_libraryPath;
    SystemClock *m_clock;
    MusicStandIn *m_standIn;
    QThreadPool m_scripts; // one thread: scripts run one at a time, in order
    QTimer m_saveTimer;
    QElapsedTimer m_unsavedSince; // invalid while the file holds everything
    std::optional<QDBusConnection> m_bus;
    PlayerSettings m_savedSettings;
    bool m_newLibrary = false;
    QStringList m_removedLeftovers;
    bool m_published = false;
};
