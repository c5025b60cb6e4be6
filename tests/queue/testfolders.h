#pragma once

// A fresh temporary home for one test: the user defaults, Qt's test-mode data folders
// (the home's .qttest, where the backups go) and the queue's state files all live in it,
// so runs one after the other or side by side never see each other's files. What it
// replaced is put back when it goes.

#include "featureusage.h"
#include "queuesession.h"
#include "serviceendpoints.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// A folder for the program's whole run, gone with it, for what outlives every test's home:
// the user defaults while no home is there, and the file of the app's process-wide feature
// usage counts, which takes its folder once, when it is first used. Written into a home
// that has gone, either would make its folder again and leave it behind.
class ProgramFolder
{
public:
    static const ProgramFolder &get()
    {
        static const ProgramFolder folder;
        return folder;
    }
    [[nodiscard]] QString path() const { return m_folder.path(); }
    ~ProgramFolder() { FeatureUsage::shared().waitForWrites(); } // its last write lands before the folder goes
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

private:
    ProgramFolder()
    {
        const QString before = QueueSession::folder();
        QueueSession::setFolder(m_folder.path());
        (void)FeatureUsage::shared();
        QueueSession::setFolder(before);
    }
    QTemporaryDir m_folder;
};

class TestFolders
{
public:
    TestFolders()
        : m_oldHome(qgetenv("HOME"))
    {
        (void)ProgramFolder::get(); // made first, so it outlives what the test makes next
        // Web clients made without a stand-in of their own reach a closed loopback port,
        // never the real services.
        if (!qEnvironmentVariableIsSet(ServiceEndpoints::standInVariable))
            m_ownWebBase = qputenv(ServiceEndpoints::standInVariable, "http://127.0.0.1:9/");
        QStandardPaths::setTestModeEnabled(true);
        qputenv("HOME", QFile::encodeName(home()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configFolder());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder());
        QueueSession::setFolder(dataFolder());
    }
    ~TestFolders()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ProgramFolder::get().path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ProgramFolder::get().path());
        QueueSession::setFolder({});
        if (m_ownWebBase)
            qunsetenv(ServiceEndpoints::standInVariable);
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
    bool m_ownWebBase = false;
    QByteArray m_oldHome;
};
