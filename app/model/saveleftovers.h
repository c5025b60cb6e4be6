#pragma once

#include <QString>
#include <QStringList>

namespace SaveLeftovers {

// Removes the temporary files of the app's own saves that a kill part-way left beside
// its files (only those names, only in those folders: the data folder, the crowd data's,
// the queue session's, the backups, and beside the file at the end of the links where one
// of those files is a link), and those the preferences' store left beside its file
// (UserDefaults::removeLeftovers); run first thing at start. Returns the names removed.
QStringList remove(const QString &dataFolder, const QString &crowdPath);

} // namespace SaveLeftovers
