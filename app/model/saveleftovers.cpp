#include "saveleftovers.h"

#include "appmodel.h"
#include "featureusage.h"
#include "jsonfile.h"
#include "librarybackup.h"
#include "queuesession.h"
#include "songidstore.h"
#include "userdefaults.h"
#include "vibejournal.h"
#include "vibestore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace SaveLeftovers {

QStringList remove(const QString &dataFolder, const QString &crowdPath)
{
    const auto named = [](const QStringList &names) {
        return [names](const QString &target) { return names.contains(target); };
    };
    const QFileInfo crowd(crowdPath);
    const QFileInfo session(QueueSession::filePath());
    const QFileInfo usage(FeatureUsage::defaultPath());
    QStringList removed;
    removed += JsonFile::removeLeftovers(dataFolder, named({QFileInfo(AppModel::settingsPath()).fileName(),
                                                            QLatin1String(VibeStore::fileName),
                                                            QLatin1String(VibeJournal::fileName),
                                                            SongIDStore::fileName}));
    removed += JsonFile::removeLeftovers(crowd.absolutePath(), named({crowd.fileName()}));
    removed += JsonFile::removeLeftovers(session.absolutePath(), named({session.fileName()}));
    removed += JsonFile::removeLeftovers(usage.absolutePath(), named({usage.fileName()}));
    // The backups and the lists of deleted songs are named by the time they were made.
    static const QRegularExpression backups(
        QStringLiteral("^(library-backup-\\d{8}T\\d{6}|deleted-1star-\\d{4}-\\d{2}-\\d{2}T\\d{6})\\.json$"));
    removed += JsonFile::removeLeftovers(LibraryBackup::backupsFolder(),
                                         [](const QString &target) { return backups.match(target).hasMatch(); });
    // A file of the app's that is a link is written where its links lead, and so are its
    // temporaries: those go too, that file's only.
    QStringList own{AppModel::settingsPath(),
                    QDir(dataFolder).filePath(QLatin1String(VibeStore::fileName)),
                    QDir(dataFolder).filePath(QLatin1String(VibeJournal::fileName)),
                    QDir(dataFolder).filePath(SongIDStore::fileName),
                    crowd.absoluteFilePath(),
                    session.absoluteFilePath(),
                    usage.absoluteFilePath()};
    const QDir backupsFolder(LibraryBackup::backupsFolder());
    for (const QString &name : backupsFolder.entryList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (backups.match(name).hasMatch())
            own.append(backupsFolder.filePath(name));
    }
    removed += JsonFile::removeLeftoversBesideLinkTargets(own);
    // The preferences are saved by their store, which leaves leftovers of its own kind.
    removed += UserDefaults::removeLeftovers();
    return removed;
}

} // namespace SaveLeftovers
