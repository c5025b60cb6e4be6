#pragma once

// The base of the tests that walk every window of the app: the language model the vibe
// windows ask on a loopback stand-in of its own, links opened by an opener of the test's
// own, the app's windows set up with the main window among the scenes, and a case's end
// that closes what the walk opened.
#include "../guru/guruwindowtest.h"

#include "llmmodule.h"

#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

class WalkWindowTest : public GuruWindowTest
{
protected:
    static QQuickWindow *inFront() { return qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow()); }

    // The windows a walk goes through: each that shows the model, and About.
    static QStringList walkedWindows()
    {
        QStringList windows;
        for (const QString &id : Scenes::ids()) {
            if (Scenes::scene(id)->takesModel || id == "about"_L1)
                windows << id;
        }
        return windows;
    }

    // The settings as they are now, put back as the guard returned goes: the walk's acts
    // switch settings on the way (Space on a switch, a pill), and the tests that run after
    // it in the same session find them as they were.
    [[nodiscard]] static auto settingsPutBackAtTheEnd()
    {
        QSettings settings;
        QVariantMap kept;
        for (const QString &key : settings.allKeys())
            kept.insert(key, settings.value(key));
        return qScopeGuard([kept] {
            QSettings again;
            again.clear();
            for (auto it = kept.cbegin(); it != kept.cend(); ++it)
                again.setValue(it.key(), it.value());
            again.sync();
        });
    }

    // For initTestCase(); the keyring entries under the program's own suffix.
    void setUpWalk(const char *keyringSuffix)
    {
        // The app model's web clients take their addresses as the model is made.
        m_llmWeb = std::make_unique<WebStandIn>();
        m_llmWeb->addModule(new LlmModule);
        QVERIFY(m_llmWeb->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, m_llmWeb->baseUrl().toString().toUtf8());
        // Links open through an opener that ends at once as the desktop's does with no
        // program for the address: the failure note still comes, and no opener is left
        // running as the test ends.
        QVERIFY(m_bin.isValid());
        QFile opener(m_bin.filePath(u"xdg-open"_s));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 3\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("PATH", m_bin.path().toUtf8() + ':' + qgetenv("PATH"));
        setUpWindows(keyringSuffix);
        Scenes::shared().adopt(u"main"_s, m_main);
        QVERIFY(Scenes::shared().commands());
    }
    // For cleanupTestCase().
    void tearDownWalk()
    {
        tearDownWindows();
        m_llmWeb.reset();
    }

    // For cleanup(): every window but the main one closed, and the main window shown again
    // (the mini player stands in for it while it shows; a key may also have sent it to the
    // taskbar); a warning of the case's end fails it.
    void closeWalkedWindows()
    {
        for (const QString &id : Scenes::ids()) {
            if (QQuickWindow *w = scene(id); w && w != m_main)
                w->close();
        }
        if (!m_main->isVisible() || (m_main->windowStates() & Qt::WindowMinimized))
            m_main->showNormal();
        // A warning of the case's end has its chance to be printed.
        settle(200);
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    std::unique_ptr<WebStandIn> m_llmWeb;
    QTemporaryDir m_bin;
    // Controls whose act would end what the walk runs in (quits the app).
    const QStringList m_never{u"quitButton"_s};
};
