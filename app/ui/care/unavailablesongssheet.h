#pragma once

#include "caresheet.h"

#include <QString>

// The Unavailable Songs sheet: the library songs the player cannot play (no longer
// available, or unticked), taken when the sheet opens, with Show in Music and one
// playlist in the player that gathers them all. It writes nothing to the songs; the
// playlist's name and every ID reach the script only through the bridge, which quotes
// the name and writes IDs as numbers.
class UnavailableSongsSheet : public CareSheet
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chipText READ chipText NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
    Q_PROPERTY(QString confirmButton READ confirmButton CONSTANT)
    Q_PROPERTY(QString makeTitle READ makeTitle NOTIFY changed)
    Q_PROPERTY(QString info READ info CONSTANT)

public:
    static inline const QString playlistName = QStringLiteral("Tavorin \u2013 Unavailable");
    static inline const QString noLongerAvailable = QStringLiteral("No longer available");
    static inline const QString untickedInMusic = QStringLiteral("Unticked in Music");

    explicit UnavailableSongsSheet(QObject *parent = nullptr);

    [[nodiscard]] QString chipText() const;
    [[nodiscard]] QString confirmTitle() const;
    [[nodiscard]] QString confirmButton() const;
    [[nodiscard]] QString makeTitle() const;
    // The info box's text, with its bold and italic phrases marked up for a rich Text.
    [[nodiscard]] QString info() const;

    Q_INVOKABLE void load();
    // The dialog's confirm button: fills the playlist with every listed song.
    Q_INVOKABLE void makePlaylist();

signals:
    void playlistFinished();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;
    [[nodiscard]] QVariantMap extraCells(const CareRow &row) const override;

private:
    bool m_loaded = false;
};
