#pragma once

#include "albumchanges.h"
#include "appmodelview.h"
#include "track.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <array>
#include <optional>

// The Album Info sheet: the album-wide details (album, album artist, genre, year) that
// the album's songs share, the fields that edit them, the songs that will change, and the
// save through the model, which writes every song in one script and registers the
// "Album Info" undo step. What the songs share is taken when the sheet opens; the songs
// are read from the model at every change.
class AlbumInfoView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString songID READ songID WRITE setSongID NOTIFY songIDChanged)
    // "album", "albumArtist", "genre", "year" → the field's text.
    Q_PROPERTY(QVariantMap fields READ fields NOTIFY fieldsChanged)
    // The same names → "Mixed" where the songs differ, else "".
    Q_PROPERTY(QVariantMap placeholders READ placeholders NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // Each {number ("7." or "–"), title, genre}, in album order.
    Q_PROPERTY(QVariantList songs READ songList NOTIFY changed)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The red text beside the buttons: why the typed year is refused while it is, else the
    // last failed save's description.
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
    Q_PROPERTY(QStringList genreMenu READ genreMenu NOTIFY changed)
    // The first song's cover as an address an Image shows; empty until it has loaded.
    Q_PROPERTY(QString cover READ cover NOTIFY changed)
    // The text of the placeholder cover: the first song's album, or "Album".
    Q_PROPERTY(QString coverText READ coverText NOTIFY changed)

public:
    enum Field { album, albumArtist, genre, year };

    explicit AlbumInfoView(QObject *parent = nullptr);

    [[nodiscard]] const QString &songID() const { return m_songID; }
    void setSongID(const QString &songID);

    // The album's songs as last read from the model, in album order.
    [[nodiscard]] const QList<Track> &songs() const { return m_songs; }
    // What every song shares, per field; none where they differ (or there are none).
    [[nodiscard]] static std::array<std::optional<QString>, 4> shared(const QList<Track> &songs);
    // The edit the fields describe; none when the Year field holds no whole number.
    [[nodiscard]] std::optional<AlbumChanges> changes() const;

    [[nodiscard]] QVariantMap fields() const;
    [[nodiscard]] QVariantMap placeholders() const;
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QVariantList songList() const;
    [[nodiscard]] QString saveTitle() const;
    [[nodiscard]] bool canSave() const;
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString error() const { return m_error.value_or(QString()); }
    [[nodiscard]] QString reason() const;
    [[nodiscard]] QStringList genreMenu() const;
    [[nodiscard]] QString cover() const;
    [[nodiscard]] QString coverText() const;

    // A field by name; the player keeps these on one line, so line breaks become spaces.
    Q_INVOKABLE void setField(const QString &name, const QString &text);
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void songIDChanged();
    void changed();
    void fieldsChanged();
    void dismissRequested();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void load();
    void saved(const std::optional<QString> &error);

    QString m_songID;
    QList<Track> m_songs;
    bool m_loaded = false;
    std::array<std::optional<QString>, 4> m_original;
    std::array<QString, 4> m_text;
    bool m_saving = false;
    std::optional<QString> m_error;
};
