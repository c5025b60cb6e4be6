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
