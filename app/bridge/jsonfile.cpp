#include "jsonfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw WriteError(path, reason);
    }
    if (!file.commit())
        throw WriteError(path, file.errorString());
}

void write(const QString &path, const QJsonDocument &document)
{
    writeBytes(path, document.toJson(QJsonDocument::Indented));
}

} // namespace JsonFile
