#pragma once

#include "appmodelview.h"
#include "songidrecord.h"

#include <QMetaObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The catalogue identity panel of the Song Info view: what is known of the song's
// catalogue song (how it was matched, to what, its ISRC and catalogue ID), the link that
// opens it, and the re-match through the song-ID finder. It reads the song's record from
// the model's store at every change, so a re-match or a batch run shows at once.
class SongIDInfo : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString songID READ songID WRITE setSongID NOTIFY songIDChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // Empty when the row is not shown.
    Q_PROPERTY(QString isrc READ isrc NOTIFY changed)
    Q_PROPERTY(QString catalogID READ catalogID NOTIFY changed)
    // Empty when no link can be formed: no "Open in Apple Music".
    Q_PROPERTY(QUrl link READ link NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(bool buttonEnabled READ buttonEnabled NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)

public:
    explicit SongIDInfo(QObject *parent = nullptr);
    ~SongIDInfo() override;

    [[nodiscard]] const QString &songID() const { return m_songID; }
    void setSongID(const QString &songID);

    // The status row's text for a record (or none).
    [[nodiscard]] static QString statusText(const std::optional<SongIDRecord> &record);
    // The catalogue song's web page: https, the catalogue's host, "/song/" and the ID;
    // empty unless the ID is all ASCII digits, so no other text can form the address.
    [[nodiscard]] static QUrl songLink(const QString &catalogID);

    [[nodiscard]] std::optional<SongIDRecord> record() const;
    [[nodiscard]] QString statusText() const { return statusText(record()); }
    [[nodiscard]] QString isrc() const;
    [[nodiscard]] QString catalogID() const;
    [[nodiscard]] QUrl link() const;
    [[nodiscard]] QString buttonTitle() const;
    [[nodiscard]] bool buttonEnabled() const;
    [[nodiscard]] bool working() const { return m_working; }

    // Looks the song up again; the button is off until the finder returns.
    Q_INVOKABLE void rematch();
    Q_INVOKABLE void openLink();

signals:
    void songIDChanged();
    void changed();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void finished();

    QString m_songID;
    bool m_working = false;
    QMetaObject::Connection m_storeConnection;
};
