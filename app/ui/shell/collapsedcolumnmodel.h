#pragma once

#include "appmodelview.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The folded left column: the playing song's cover with its tooltip and menu, and one
// small cover per song of Up Next, in order, each with its menu: the song menus of the
// unfolded column, with their rules (the cover's without the vibe look-ups, and greyed
// where no library song plays).
class CollapsedColumnModel : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    // The playing song the cover stands for ("" when nothing plays).
    Q_PROPERTY(QString playingID READ playingID NOTIFY changed)
    Q_PROPERTY(QString coverTip READ coverTip NOTIFY changed)
    Q_PROPERTY(QString coverText READ coverText NOTIFY changed)
    Q_PROPERTY(QVariantList columnMenu READ columnMenu NOTIFY changed)
    Q_PROPERTY(QVariantList songs READ songs NOTIFY songsChanged)

public:
    explicit CollapsedColumnModel(QObject *parent = nullptr);

    [[nodiscard]] QString playingID() const;
    [[nodiscard]] QString coverTip() const;
    // The placeholder's text: the playing song's album, "Tavorin" when nothing plays.
    [[nodiscard]] QString coverText() const;
    [[nodiscard]] QVariantList columnMenu() const;
    [[nodiscard]] QVariantList songs() const { return m_songs; }
    Q_INVOKABLE [[nodiscard]] QVariantList coverMenu(const QString &songID) const;
    // Runs a menu action on the song ("" for the playing song); the identifier of a window
    // to open, else "".
    Q_INVOKABLE QString perform(const QString &action, const QString &songID);
    Q_INVOKABLE void select(const QString &songID);
    // Asks for a cover's artwork once it is on screen.
    Q_INVOKABLE void requestArtwork(const QString &songID);

signals:
    void changed();
    void songsChanged();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    [[nodiscard]] QString artworkOf(const QString &songID) const;

    QVariantList m_songs;
    QVariantList m_shown;
};
