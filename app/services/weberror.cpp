#include "weberror.h"

#include <QObject>

WebError WebError::unreadable()
{
    return WebError(Kind::unreadable, QObject::tr("The service's answer could not be read."));
}
