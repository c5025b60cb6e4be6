#include "jsonfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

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

bool isLeftoverOf(const QString &name, const QString &target)
{
    // QSaveFile writes "<target>.XXXXXX" beside the target and renames it over the target.
    constexpr qsizetype suffix = 7;
    if (name.size() != target.size() + suffix || !name.startsWith(target) || name.at(target.size()) != u'.')
        return false;
    return std::all_of(name.cbegin() + target.size() + 1, name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

QStringList removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &isOwn)
{
    QStringList removed;
    const QDir dir(folder);
    // Plain files only: a link or a folder of that name is not a save's.
    for (const QFileInfo &file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString name = file.fileName();
        if (name.size() <= 7)
            continue;
        const QString target = name.chopped(7);
        if (isOwn(target) && isLeftoverOf(name, target) && QFile::remove(file.absoluteFilePath()))
            removed.append(name);
    }
    return removed;
}

} // namespace JsonFile
