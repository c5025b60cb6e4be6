#pragma once

#include "appmodelview.h"
#include "track.h"

#include <QString>
#include <QVariantList>

#include <optional>

// The list of a song's versions that the library holds: a row per version with its
// cover, title, version markers, details and the user's stars, "This one" on the song
// the list was opened for, and per row Play next (while the queue runs) and the
// selection in the player. Everything is worked out from the model at each change.
class VersionsListView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    // The song the list is opened for: a library song, or the song playing as a stream.
    Q_PROPERTY(QString songID READ songID WRITE setSongID NOTIFY songIDChanged)
    // The rows are the versions of the model's Add to Library warning (none once it is
    // gone) rather than the song's versions in the library now.
    Q_PROPERTY(bool fromWarning READ fromWarning WRITE setFromWarning NOTIFY fromWarningChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString artist READ artist NOTIFY changed)
    // Each {id, title, markers (list of labels), details, stars ("★★★" or ""), isCurrent,
    // canPlayNext, cover (an address, "" until loaded), placeholder}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    explicit VersionsListView(QObject *parent = nullptr);

    [[nodiscard]] const QString &songID() const { return m_songID; }
    void setSongID(const QString &songID);
    [[nodiscard]] bool fromWarning() const { return m_fromWarning; }
    void setFromWarning(bool on);
    [[nodiscard]] QString title() const { return m_current ? m_current->title : QString(); }
    [[nodiscard]] QString artist() const { return m_current ? m_current->artist : QString(); }
    [[nodiscard]] const QVariantList &rows() const { return m_rows; }
    [[nodiscard]] int count() const { return int(m_rows.size()); }

    // "Wembley 1986 · 1986 · 4:05": album, year and length, each only when known.
    [[nodiscard]] static QString detailsText(const Track &track);

    // The row actions; each then asks the owner to close the list.
    Q_INVOKABLE void playNext(const QString &id);
    Q_INVOKABLE void showInMusic(const QString &id);

signals:
    void songIDChanged();
    void fromWarningChanged();
    void changed();
    void closeRequested();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    QString m_songID;
    bool m_fromWarning = false;
    std::optional<Track> m_current;
    QVariantList m_rows;
};
