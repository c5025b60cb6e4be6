#include "standinservice.h"

#include "clock.h"
#include "demolibrary.h"
#include "libraryfile.h"
#include "musicstandin.h"
#include "standinbus.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

StandInService::StandInService(QString libraryPath, QObject *parent)
    : QObject(parent)
    , m_libraryPath(std::move(libraryPath))
    , m_clock(new SystemClock(this))
    , m_standIn(new MusicStandIn(m_clock, this))
{
    m_scripts.setMaxThreadCount(1);
    m_scripts.setExpiryTimeout(-1);

    m_saveTimer.setSingleShot(true);
    connect(&m_saveTimer, &QTimer::timeout, this, &StandInService::save);

    // Both may be emitted on the script thread; the receiver context queues them here,
    // in the order they happened.
    connect(m_standIn, &MusicStandIn::libraryChanged, this, &StandInService::scheduleSave);
    connect(m_standIn, &MusicStandIn::playerInfo, this, [this](const PlayerNotification &n) {
        emit PlayerInfo(n.persistentID, n.name, n.artist, n.album, n.playerState);
    });
}

StandInService::~StandInService()
{
    m_scripts.waitForDone();
}

QString StandInService::defaultLibraryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tavorin/MusicStandIn/library.json");
}

std::optional<QString> StandInService::libraryProblem(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    SystemClock clock;
    auto read = LibraryFile::readLibrary(path, &clock);
    if (read)
        return std::nullopt;
    return read.error();
}

std::expected<void, QString> StandInService::load()
{
    // A write killed part-way leaves its temporary file beside the library for good.
    m_removedLeftovers = LibraryFile::removeLeftovers(m_libraryPath);
    QString error;
    if (QFileInfo::exists(m_libraryPath)) {
        if (!m_standIn->loadFile(m_libraryPath, &error))
            return std::unexpected(error);
    } else {
        m_newLibrary = true;
        if (!m_standIn->loadJson(DemoLibrary::generate(), &error))
            return std::unexpected(error);
    }
    m_savedSettings = playerSettings();
    return {};
}

std::expected<void, StandInService::PublishError> StandInService::publish(QDBusConnection bus)
{
    if (!bus.registerObject(StandInBus::objectPath, this,
                            QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals))
        return std::unexpected(PublishError::objectPathTaken);
    if (!bus.registerService(StandInBus::serviceName)) {
        bus.unregisterObject(StandInBus::objectPath);
        return std::unexpected(PublishError::nameTaken);
    }
    m_bus = bus;
    m_published = true;
    if (m_newLibrary)
        save();
    m_standIn->setFollowsClock(true);
    return {};
}

bool StandInService::shutDown()
{
    if (!m_published)
        return true;
    m_bus->unregisterService(StandInBus::serviceName);
    m_bus->unregisterObject(StandInBus::objectPath);
    m_scripts.waitForDone();
    m_standIn->setFollowsClock(false);
    m_saveTimer.stop();
    m_published = false;
    return save(); // also keeps the position reached
}

QByteArray StandInService::RunScript(const QString &source)
{
    if (!calledFromDBus()) // only the bus calls this; run it here all the same
        return m_standIn->runScript(source).value_or(AppleEventDescriptor()).serialize();

    // The answer goes out from the script thread, so the bus stays served and the player
    // moves on while a long script (a fade with delays, a big library read) runs.
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    m_scripts.start([this, call, bus, source]() mutable {
        const ScriptResult result = m_standIn->runScript(source);
        bus.send(result ? call.createReply(QVariant::fromValue(result->serialize()))
                        : call.createErrorReply(StandInBus::scriptErrorName,
                                                StandInBus::encodeScriptError(result.error())));
        QMetaObject::invokeMethod(this, &StandInService::noteScriptRan, Qt::QueuedConnection);
    });
    return {};
}

QDBusUnixFileDescriptor StandInService::RunScriptShared(const QString &source)
{
    if (!calledFromDBus())
        return {};
    setDelayedReply(true);
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    // The memory file is made first: when there is none, the caller sends the script the
    // other way and it runs once all the same.
    const int file = ::memfd_create("music-standin-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file < 0 || !bus.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing)) {
        if (file >= 0)
            ::close(file);
        bus.send(call.createErrorReply(StandInBus::sharedReplyUnavailableName,
                                       QStringLiteral("no memory file for the reply")));
        return {};
    }
    m_scripts.start([this, call, bus, source, file]() mutable {
        const ScriptResult result = m_standIn->runScript(source);
        if (!result) {
            bus.send(call.createErrorReply(StandInBus::scriptErrorName, StandInBus::encodeScriptError(result.error())));
        } else {
            // Written piece by piece, with no copy of the whole reply made first.
            bool written = true;
            result->serialize([file, &written](QByteArrayView piece) {
                qsizetype done = 0;
                while (written && done < piece.size()) {
                    const ssize_t n = ::write(file, piece.data() + done, size_t(piece.size() - done));
                    if (n < 0 && errno == EINTR)
                        continue;
                    written = n > 0;
                    done += std::max<ssize_t>(n, 0);
                }
            });
            // Sealed, the caller may map the reply instead of copying it: it can change no more.
            if (written)
                ::fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
            // A reply that did not fit in the memory file goes as bytes, as RunScript's does.
            bus.send(written ? call.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(file)))
                             : call.createReply(QVariant::fromValue(result->serialize())));
        }
        ::close(file);
        QMetaObject::invokeMethod(this, &StandInService::noteScriptRan, Qt::QueuedConnection);
    });
    return {};
}

bool StandInService::ArrivedFromCloud(const QString &arrival)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(arrival.toUtf8(), &parse);
    QString error;
    if (!document.isObject() || !m_standIn->arriveFromCloud(document.object(), &error)) {
        qCWarning(lcMusicStandIn).noquote() << QStringLiteral("Ignored an arrival from the cloud: %1")
                                                   .arg(document.isObject() ? error : parse.errorString());
        return false;
    }
    return true;
}

StandInService::PlayerSettings StandInService::playerSettings() const
{
    return m_standIn->withModel([](PlayerModel &model) {
        const MusicTrack *current = model.currentTrack();
        return PlayerSettings{int(model.playerState()), model.soundVolume(), current ? current->databaseID : 0,
                              model.currentPlaylistID(), model.currentIndex(), model.shuffleEnabled(),
                              model.mute()};
    });
}

// The library itself reports its changes; the player's settings (volume, shuffle, state,
// what plays) are saved too when a script changed them.
void StandInService::noteScriptRan()
{
    if (playerSettings() != m_savedSettings)
        scheduleSave();
}

void StandInService::scheduleSave()
{
    if (!m_published)
        return;
    // Restarting the delay at every change alone would put the write off for as long as
    // the changes keep coming.
    if (!m_unsavedSince.isValid())
        m_unsavedSince.start();
    const qint64 left = saveBoundMs - m_unsavedSince.elapsed();
    m_saveTimer.start(int(std::clamp<qint64>(left, 0, saveDelayMs)));
}

bool StandInService::save()
{
    // Changes made from here on are not in this write; they arm the timer again.
    m_unsavedSince.invalidate();
    m_savedSettings = playerSettings();
    auto written = LibraryFile::write(m_libraryPath, m_standIn->toJson());
    if (!written) {
        qCWarning(lcMusicStandIn).noquote()
            << QStringLiteral("Cannot save the library to %1: %2").arg(m_libraryPath, written.error());
        return false;
    }
    return true;
}
