// The Last.fm key in the keyring, and the check of a key with Last.fm.
#include "lastfm.h"

#include "secretstore.h"
#include "weberror.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {
// Any artist Last.fm knows will do: only the error code of the answer matters.
const QString checkArtist = u"Cher"_s;

QUrl checkURL(const QUrl &endpoint, const QString &key)
{
    return WebClient::withQuery(endpoint, {{u"method"_s, u"artist.getInfo"_s}, {u"artist"_s, checkArtist},
                                           {u"api_key"_s, key}, {u"format"_s, u"json"_s}});
}
} // namespace

QCoro::Task<std::optional<QString>> LastFm::storedKey()
{
    if (!m_secrets)
        co_return std::nullopt;
    const QString service = QString::fromLatin1(keyringService);
    const QString account = QString::fromLatin1(keyringAccount);
    const std::optional<QString> key = co_await m_secrets->read(service, account);
    co_return key;
}

QCoro::Task<> LastFm::saveKey(QString key)
{
    // Written over the old entry, never removed first: a save that fails keeps the old key.
    if (!m_secrets)
        throw KeychainError(-1);
    const QString service = QString::fromLatin1(keyringService);
    const QString account = QString::fromLatin1(keyringAccount);
    QPointer<LastFm> self(this);
    const bool stored = co_await m_secrets->write(service, account, key);
    if (!stored)
        throw KeychainError(m_secrets->lastError());
    if (self)
        emit keyChanged(true);
}

QCoro::Task<> LastFm::removeKey()
{
    if (!m_secrets)
        co_return;
    const QString service = QString::fromLatin1(keyringService);
    const QString account = QString::fromLatin1(keyringAccount);
    QPointer<LastFm> self(this);
    const bool removed = co_await m_secrets->remove(service, account);
    if (removed && self)
        emit keyChanged(false);
}

QCoro::Task<LastFm::KeyCheck> LastFm::checkKey(QString key)
{
    // Straight to the service: no spacing, no cached key, no repeat.
    const WebReply reply = co_await m_web->get(checkURL(m_endpoint, key));
    if (!reply.hasAnswer())
        co_return KeyCheck{KeyCheck::Kind::unchecked, reply.errorText};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        co_return KeyCheck{KeyCheck::Kind::unchecked, WebError::unreadable().description()};
    const QJsonValue error = document.object().value(QLatin1String("error"));
    if (document.isObject() && error.isDouble() && (error.toInteger() == 10 || error.toInteger() == 26)) {
        const QJsonValue message = document.object().value(QLatin1String("message"));
        co_return KeyCheck{KeyCheck::Kind::rejected, message.isString() ? message.toString() : u"Invalid API key"_s};
    }
    co_return KeyCheck{KeyCheck::Kind::accepted, {}};
}
