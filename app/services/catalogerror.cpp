/*
 * Sorts a failed reply into the kinds callers act on, and words each kind for the user.
 */
#include "catalogerror.h"

#include <QObject>

CatalogError CatalogError::fromReply(const WebReply &reply)
{
    // Comes before the status checks, which mean something only when the service answered; the
    // transport reason is kept for description().
    if (!reply.hasAnswer())
        return CatalogError(Kind::transport, 0, reply.error);
    if (reply.status == 401)
        return CatalogError(Kind::notAuthorised, reply.status);
    if (reply.status == 403)
        return CatalogError(Kind::noSubscription, reply.status);
    // Keeps the status, because songWithArtists has to tell a 404 from other refusals.
    return CatalogError(Kind::refused, reply.status);
}

QString CatalogError::description() const
{
    switch (m_kind) {
    case Kind::notAuthorised:
        return QObject::tr("Apple Music access isn't set up: the developer token or your user token is missing or was refused.");
    case Kind::noSubscription:
        return QObject::tr("This Apple Music account has no subscription.");
    case Kind::transport:
        return WebReply::describe(m_transport);
    case Kind::refused:
        return QObject::tr("Apple Music refused the request (HTTP %1).").arg(m_status);
    case Kind::badReply:
        return QObject::tr("Apple Music sent a reply that could not be read.");
    case Kind::badID:
        return QObject::tr("Not a catalogue ID.");
    }
    return {};
}
