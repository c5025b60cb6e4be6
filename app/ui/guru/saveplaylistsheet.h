#pragma once

#include "gurudiscoverview.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the Save as Playlist sheet shows of the list it saves: the cover mosaic, the
// counts of songs, time and artists, which artists, the lead seed and how many of the
// user's songs can't go into a catalogue playlist; and whether the name may be saved.
// The name itself is the window's `saveName`.
class SavePlaylistSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GuruDiscoverView *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY changed)
    Q_PROPERTY(QString artistLine READ artistLine NOTIFY changed)
    Q_PROPERTY(QString seedLine READ seedLine NOTIFY changed)
    Q_PROPERTY(int leftOut READ leftOut NOTIFY changed)
    Q_PROPERTY(QString leftOutLine READ leftOutLine NOTIFY changed)
    // Up to four { coverUrl, placeholder } of the first savable songs.
    Q_PROPERTY(QVariantList mosaic READ mosaic NOTIFY changed)
    Q_PROPERTY(QString nameProblem READ nameProblem NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(int nameSize READ nameSize NOTIFY changed)

public:
    explicit SavePlaylistSheet(QObject *parent = nullptr);

    [[nodiscard]] GuruDiscoverView *view() const { return m_view; }
    void setView(GuruDiscoverView *view);

    [[nodiscard]] QString summaryLine() const;
    [[nodiscard]] QString artistLine() const;
    [[nodiscard]] QString seedLine() const;
    [[nodiscard]] int leftOut() const;
    [[nodiscard]] QString leftOutLine() const;
    [[nodiscard]] QVariantList mosaic() const;
    // Shown only once the user has changed the name, so an opening sheet is not scolded.
    [[nodiscard]] QString nameProblem() const;
    [[nodiscard]] bool canSave() const;
    // 18 while the name has at most 40 characters, else 15.
    [[nodiscard]] int nameSize() const;

    // Return in the field or the Save button: closes the sheet with Save, when allowed.
    Q_INVOKABLE bool save();
    Q_INVOKABLE void cancel();

signals:
    void viewChanged();
    void changed();

private:
    QPointer<GuruDiscoverView> m_view;
};
