#pragma once

// A fresh temporary home for one test: the user defaults, Qt's test-mode data folders
// (the home's .qttest, where the backups go) and the queue's state files all live in it,
// so runs one after the other or side by side never see each other's files. What it
// replaced is put back when it goes.

#include "queuesession.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

class TestFolders
{
public:
    TestFolders()
        : m_oldHome(qgetenv("HOME"))
    {
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", QFile::encodeName(home()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder());
        QueueSession::setFolder(dataFolder());
    }
    ~TestFolders()
    {
        QueueSession::setFolder({});
        if (m_oldHome.isNull())
            qunsetenv("HOME");
        else
            qputenv("HOME", m_oldHome);
    }
    TestFolders(const TestFolders &) = delete;
    TestFolders &operator=(const TestFolders &) = delete;

    [[nodiscard]] QString path() const { return m_folder.path(); }
    [[nodiscard]] QString home() const { return path() + QStringLiteral("/home"); }
    [[nodiscard]] QString configFolder() const { return path() + QStringLiteral("/config"); }
    // The app's own files: settings, queue state, song IDs.
    [[nodiscard]] QString dataFolder() const { return path() + QStringLiteral("/Tavorin"); }

private:
    QTemporaryDir m_folder;
    QByteArray m_oldHome;
};
