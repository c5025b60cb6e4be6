#pragma once

#include "nowplayinginfo.h"
#include "scripthost.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>

class PlayerInfoListener;

// Turns every player notification (play, pause, stop, a new song) into a NowPlayingInfo
// for one callback on the observer's thread, in arrival order, repeats included. The
// notifications come from a source object with a signal playerInfo(PlayerNotification):
// the session-bus listener of the player program in the app (start(callback)), the
// in-process player in tests. The observer keeps no song state.
class NowPlayingObserver : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const NowPlayingInfo &)>;

    explicit NowPlayingObserver(QObject *parent = nullptr);
    ~NowPlayingObserver() override;

    // Listens to the player program on the session bus from now on, replacing any source
    // listened to before. Only notifications sent by the connection that owns the
    // program's bus name, and only well-formed ones, are passed on: anyone on the bus
    // can send a signal that looks like the player's.
    void start(Callback callback);

    // Listens to the source from now on, replacing any source listened to before.
    template<class Source>
    void start(Source *source, Callback callback)
    {
        disconnect(m_registration);
        if (static_cast<QObject *>(source) != ownListener())
            dropOwnListener();
        m_callback = std::move(callback);
        m_registration = connect(source, &Source::playerInfo, this,
                                 [this](const PlayerNotification &notification) {
                                     if (m_callback)
                                         m_callback(info(notification));
                                 });
    }

    // The playing song read from the player by script; nothing when the player is
    // stopped or the reply is not the expected shape. Runner errors pass through.
    [[nodiscard]] static QCoro::Task<std::optional<NowPlayingInfo>> current();

    // One notification as a record. An ID that is not 16 hexadecimal digits is dropped;
    // a valid one is given in upper case. The texts are taken as sent.
    [[nodiscard]] static NowPlayingInfo info(const PlayerNotification &notification);

private:
    [[nodiscard]] QObject *ownListener() const;
    void dropOwnListener();

    QMetaObject::Connection m_registration;
    Callback m_callback;
    PlayerInfoListener *m_listener = nullptr; // the session-bus source made by start(callback)
};
