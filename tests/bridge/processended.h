#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Whether the process has ended: gone, or a zombie that whoever adopted it has not reaped.
inline bool processEnded(uint pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name < 0 || line.mid(name + 2, 1) == "Z";
}
