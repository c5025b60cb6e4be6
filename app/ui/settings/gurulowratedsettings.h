#pragma once

#include "appmodelview.h"

#include <QSet>
#include <QVariantList>

// The Guru low-rated artists section: the switch, and the artists the rule catches now,
// each ticked while it stays left out of Guru. The list is worked out when the section
// comes on screen (`appeared`); the allowed keys are read once and written back whole,
// sorted, at every tick.
class GuruLowRatedSettings : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool skip READ skip WRITE setSkip NOTIFY changed)
    // {key, name, detail, ticked} per artist, in the list's order.
    Q_PROPERTY(QVariantList artists READ artists NOTIFY changed)

public:
    explicit GuruLowRatedSettings(QObject *parent = nullptr);

    [[nodiscard]] bool skip() const;
    void setSkip(bool on);
    [[nodiscard]] QVariantList artists() const;
    // "3 rated · 1.7★ average".
    [[nodiscard]] static QString detail(int rated, double average);

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void setTicked(const QString &key, bool ticked);

signals:
    void changed();

protected:
    void attach(AppModel &) override {}
    void rebuild() override {}

private:
    struct Entry
    {
        QString key;
        QString name;
        int rated = 0;
        double average = 0;
    };
    QList<Entry> m_artists;
    QSet<QString> m_allowed;
};
