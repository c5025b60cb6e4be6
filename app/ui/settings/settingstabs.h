#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The Settings window's seven tabs and the chosen one, kept under "settingsTab" so other
// windows can open Settings on a tab. A stored text that names no tab shows the first.
class SettingsTabs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // {title, symbol} per tab, in order.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(int index READ index NOTIFY tabChanged)

public:
    explicit SettingsTabs(QObject *parent = nullptr);

    [[nodiscard]] static QVariantList tabs();
    [[nodiscard]] static QStringList titles();
    [[nodiscard]] QString tab() const;
    void setTab(const QString &tab);
    [[nodiscard]] int index() const { return int(titles().indexOf(tab())); }

    // Reads the stored tab again (a caller may have stored one while the window was open).
    Q_INVOKABLE void reread();
    // Stores the tab and opens Settings on it.
    Q_INVOKABLE static void openOn(const QString &tab);

signals:
    void tabChanged();

private:
    QString m_shown;
};
