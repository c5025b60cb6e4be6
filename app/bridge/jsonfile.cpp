#include "jsonfile.h"

#include "atomicwrite.h"

#include <QDir>
#include <QFileInfo>

namespace JsonFile {

QString WriteError::description() const
{
    return QStringLiteral("Couldn't save ") + QFileInfo(m_path).fileName() + QStringLiteral(": ")
        + m_reason;
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw WriteError(path, QStringLiteral("the folder %1 could not be created.").arg(folder));
    if (auto written = AtomicWrite::write(path, bytes); !written)
        throw WriteError(path, written.error());
}

void write(const QString &path, const QJsonDocument &document)
{
    writeBytes(path, document.toJson(QJsonDocument::Indented));
}

QStringList removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &isOwn)
{
    return AtomicWrite::removeTemporaries(folder, isOwn);
}

} // namespace JsonFile
