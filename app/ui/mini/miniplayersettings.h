#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The mini player's six preferences, shared by the mini player, its menus and the Mini
// Player settings pane, so a change made in one shows in the others at once. Numbers are
// read within their ranges whatever the settings file holds: the count of Up Next rows
// 0...3 (a negative count lists none), the window's opacity 0.7...1. The pickers show the
// stored value itself, so a value that is none of their items selects nothing.
class MiniPlayerSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool showsTransport READ showsTransport WRITE setShowsTransport NOTIFY changed)
    Q_PROPERTY(bool showsTags READ showsTags WRITE setShowsTags NOTIFY changed)
    Q_PROPERTY(bool onTop READ onTop WRITE setOnTop NOTIFY changed)
    Q_PROPERTY(bool switches READ switches WRITE setSwitches NOTIFY changed)
    Q_PROPERTY(double opacity READ opacity NOTIFY changed)
    Q_PROPERTY(QVariant opacityChoice READ opacityChoice WRITE setOpacity NOTIFY changed)
    Q_PROPERTY(int nextCount READ nextCount NOTIFY changed)
    Q_PROPERTY(QVariant nextCountChoice READ nextCountChoice WRITE setNextCount NOTIFY changed)
    Q_PROPERTY(QVariantList nextCountItems READ nextCountItems CONSTANT)
    Q_PROPERTY(QVariantList switchItems READ switchItems CONSTANT)
    Q_PROPERTY(QVariantList opacityItems READ opacityItems CONSTANT)
    // The footnote of the settings pane's Window section.
    Q_PROPERTY(QString windowFooter READ windowFooter CONSTANT)

public:
    static constexpr double minimumOpacity = 0.7;
    static constexpr int maximumNextCount = 3;

    [[nodiscard]] static MiniPlayerSettings &shared();
    static MiniPlayerSettings *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool showsTransport() const;
    [[nodiscard]] bool showsTags() const;
    [[nodiscard]] bool onTop() const;
    // Only a stored false (also as text) turns it off; anything else counts as on.
    [[nodiscard]] bool switches() const;
    [[nodiscard]] double opacity() const;
    [[nodiscard]] QVariant opacityChoice() const;
    [[nodiscard]] int nextCount() const;
    [[nodiscard]] QVariant nextCountChoice() const;
    void setShowsTransport(bool on);
    void setShowsTags(bool on);
    void setOnTop(bool on);
    void setSwitches(bool on);
    void setOpacity(const QVariant &value);
    void setNextCount(const QVariant &value);

    [[nodiscard]] static QVariantList nextCountItems();
    [[nodiscard]] static QVariantList switchItems();
    [[nodiscard]] static QVariantList opacityItems();
    [[nodiscard]] static QString windowFooter();

signals:
    void changed();

private:
    explicit MiniPlayerSettings(QObject *parent = nullptr);
};
