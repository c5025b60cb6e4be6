#include "format.h"

#include <QLocale>

QString Format::count(qint64 n)
{
    return QLocale().toString(n);
}
