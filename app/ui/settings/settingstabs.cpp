/*
 * Keeps the chosen Settings tab in Preferences and tells QML when it changes. The stored text
 * decides: tab() reads it afresh on each call, while m_shown only remembers the tab last
 * announced. Both setTab() and the Preferences signal lead to reread(), which compares the two, so
 * a second call for the same change emits nothing.
 */
#include "settingstabs.h"

#include "preferences.h"
#include "scenes.h"

namespace {
const QString tabKey = QStringLiteral("settingsTab");
}

SettingsTabs::SettingsTabs(QObject *parent) : QObject(parent), m_shown(tab())
{
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString &key) {
        if (key == tabKey)
            reread();
    });
}

QVariantList SettingsTabs::tabs()
{
    // Paired with titles() by position: a new tab needs an entry at the same place in both lists,
    // or symbols[i] runs past the end.
    const QStringList symbols{QStringLiteral("books.vertical"), QStringLiteral("pip"),
                              QStringLiteral("sparkles.rectangle.stack"), QStringLiteral("music.note.house"),
                              QStringLiteral("wand.and.sparkles"), QStringLiteral("key"),
                              QStringLiteral("list.bullet.rectangle")};
    QVariantList list;
    const QStringList names = titles();
    for (qsizetype i = 0; i < names.size(); ++i)
        list << QVariantMap{{QStringLiteral("title"), names[i]}, {QStringLiteral("symbol"), symbols[i]}};
    return list;
}

QStringList SettingsTabs::titles()
{
    return {QStringLiteral("Genre & Vibe"), QStringLiteral("Mini Player"), QStringLiteral("Background"),
            QStringLiteral("Library"),      QStringLiteral("Vibe Lookup"), QStringLiteral("Accounts"),
            QStringLiteral("Log")};
}

QString SettingsTabs::tab() const
{
    const QString stored = Preferences::value(tabKey, titles().first()).toString();
    return titles().contains(stored) ? stored : titles().first();
}

void SettingsTabs::setTab(const QString &tab)
{
    if (!titles().contains(tab))
        return;
    Preferences::setValue(tabKey, tab);
    reread();
}

void SettingsTabs::reread()
{
    const QString now = tab();
    if (now != m_shown) {
        m_shown = now;
        emit tabChanged();
    }
}

void SettingsTabs::openOn(const QString &tab)
{
    // Stored before opening, so a Settings window built by open() already finds this tab in its
    // constructor. The name is not checked here.
    Preferences::setValue(tabKey, tab);
    Scenes::shared().open(QStringLiteral("settings"));
}
