/*
 * Looks up answer headers and turns an error kind into the translated sentence shown for it.
 */
#include "webreply.h"

#include <QObject>

// A header sent with an empty value and one that is absent both give an empty array, so callers
// cannot tell them apart.
QByteArray WebReply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString WebReply::describe(ErrorKind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a kind added without a text.
    switch (kind) {
    case ErrorKind::none:
        return {};
    case ErrorKind::timeout:
        return QObject::tr("The service did not answer in time.");
    case ErrorKind::connection:
        return QObject::tr("Could not reach the service. Check the network connection.");
    case ErrorKind::secureConnection:
        return QObject::tr("A secure connection to the service could not be made.");
    case ErrorKind::tooLarge:
        return QObject::tr("The service sent more data than expected.");
    case ErrorKind::cancelled:
        return QObject::tr("The request was cancelled.");
    case ErrorKind::redirectRefused:
        return QObject::tr("The service sent the request on to another address, which the app does not follow with a key.");
    // Leaves the switch for the general sentence below.
    case ErrorKind::other:
        break;
    }
    return QObject::tr("The request to the service failed.");
}
