/*
 * Builds the errors whose wording is fixed here, each already translated when it is made.
 */
#include "weberror.h"

#include <QObject>

WebError WebError::unreadable()
{
    return WebError(Kind::unreadable, QObject::tr("The service's answer could not be read."));
}

WebError WebError::throttled()
{
    return WebError(Kind::throttled, QObject::tr("The service is refusing requests for now. Try again later."));
}

// Goes through the reply constructor, so kind() reads transport and only replyError() tells a
// cancellation apart.
WebError WebError::cancelled()
{
    WebReply reply;
    reply.error = WebReply::ErrorKind::cancelled;
    reply.errorText = WebReply::describe(WebReply::ErrorKind::cancelled);
    return WebError(reply);
}
