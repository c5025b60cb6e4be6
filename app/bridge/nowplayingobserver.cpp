/*
 * Answers what is playing in two ways: info() converts a pushed notification, and current() asks
 * the player by script and decodes the reply through infoFromReply(). Both end in a
 * NowPlayingInfo, and neither touches the observer's state. The rest manages the listener that
 * start(callback) creates: the observer owns it, swaps it on a restart and deletes it when another
 * source takes over.
 */
#include "nowplayingobserver.h"

#include "applescriptrunner.h"
#include "musicwriter.h"
#include "playerinfolistener.h"
#include "scripttext.h"

namespace {

// "playing" → "Playing", "fast forwarding" → "Fast Forwarding": the first character of
// each word in upper case, the rest in lower case.
QString capitalisedWords(const QString &text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size();) {
        // A character outside the basic plane takes two QChars; both are taken together, since
        // half a pair has no case mapping.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size()
            && text.at(i + 1).isLowSurrogate();
        const QString character = text.mid(i, pair ? 2 : 1);
        i += character.size();
        if (!pair && character.at(0).isSpace()) {
            result += character;
            wordStart = true;
        } else {
            result += wordStart ? character.toUpper() : character.toLower();
            wordStart = false;
        }
    }
    return result;
}

std::optional<NowPlayingInfo> infoFromReply(const AppleEventDescriptor &reply)
{
    const QList<AppleEventDescriptor> items = listItems(reply);
    if (items.size() != 5)
        return std::nullopt; // a stopped player answers the empty list
    return NowPlayingInfo{stringOrEmpty(items[0]), stringOrEmpty(items[1]),
                          stringOrEmpty(items[2]), stringOrEmpty(items[3]),
                          capitalisedWords(stringOrEmpty(items[4]))};
}

} // namespace

NowPlayingObserver::NowPlayingObserver(QObject *parent)
    : QObject(parent)
{
}

NowPlayingObserver::~NowPlayingObserver() = default;

void NowPlayingObserver::start(Callback callback)
{
    PlayerInfoListener *previous = m_listener;
    // m_listener must hold the new listener before the call below, because that overload drops the
    // own listener when its source is a different object. The old one is deleted last, once its
    // connection has been replaced; on a first start it is null.
    m_listener = new PlayerInfoListener(this);
    start(m_listener, std::move(callback));
    delete previous;
}

QObject *NowPlayingObserver::ownListener() const
{
    return m_listener;
}

void NowPlayingObserver::dropOwnListener()
{
    delete m_listener;
    m_listener = nullptr;
}

QCoro::Task<std::optional<NowPlayingInfo>> NowPlayingObserver::current()
{
    // infoFromReply() reads these five values by position, so their order must match there.
    const QString source = ScriptText::tellMusic({
        QStringLiteral("if player state is stopped then return {}"),
        QStringLiteral("return {persistent ID of current track, name of current track, artist of current "
                       "track, album of current track, (player state as text)}"),
    });
    co_return co_await AppleScriptRunner::shared().run<std::optional<NowPlayingInfo>>(source, &infoFromReply);
}

NowPlayingInfo NowPlayingObserver::info(const PlayerNotification &notification)
{
    NowPlayingInfo info{std::nullopt, notification.name, notification.artist, notification.album,
                        notification.playerState};
    if (MusicWriter::isPersistentID(notification.persistentID))
        info.persistentID = notification.persistentID.toUpper();
    return info;
}
