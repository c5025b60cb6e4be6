#pragma once

#include "appmodelview.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct Track;

// The shown song (the playing song, or the one picked in Up Next) as the this-song panel
// shows it: the header, the tag block and its length, the original-year line, the
// streaming notice, and whether its pills can be clicked.
class ThisSongView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY changed)
    Q_PROPERTY(QString songID READ songID NOTIFY changed)
    Q_PROPERTY(bool isOther READ isOther NOTIFY changed)
    Q_PROPERTY(bool streamedShown READ streamedShown NOTIFY changed)
    Q_PROPERTY(bool librarySong READ librarySong NOTIFY changed)
    Q_PROPERTY(QString artistLine READ artistLine NOTIFY changed)
    Q_PROPERTY(QString artistHelp READ artistHelp NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // 0…5, or undefined (no song, or a streamed one).
    Q_PROPERTY(QVariant stars READ stars NOTIFY changed)
    Q_PROPERTY(bool favorited READ favorited NOTIFY changed)
    Q_PROPERTY(bool disliked READ disliked NOTIFY changed)
    Q_PROPERTY(QString tagBlock READ tagBlock NOTIFY changed)
    Q_PROPERTY(QString counter READ counter NOTIFY changed)
    Q_PROPERTY(bool yearLineShown READ yearLineShown NOTIFY changed)
    Q_PROPERTY(QString yearText READ yearText NOTIFY changed)
    Q_PROPERTY(int originalYear READ originalYear NOTIFY changed)
    Q_PROPERTY(QString adding READ addLabel NOTIFY changed)
    Q_PROPERTY(bool pillsEnabled READ pillsEnabled NOTIFY changed)
    Q_PROPERTY(QUrl cover READ cover NOTIFY changed)
    Q_PROPERTY(QString versionsText READ versionsText NOTIFY changed)
    Q_PROPERTY(QVariantList versions READ versions NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)

public:
    explicit ThisSongView(QObject *parent = nullptr);

    [[nodiscard]] bool hasSong() const { return !m_songID.isEmpty(); }
    [[nodiscard]] QString songID() const { return m_songID; }
    [[nodiscard]] bool isOther() const { return m_isOther; }
    [[nodiscard]] bool streamedShown() const { return m_streamedShown; }
    [[nodiscard]] bool librarySong() const { return m_librarySong; }
    [[nodiscard]] QString artistLine() const { return m_artistLine; }
    [[nodiscard]] QString artistHelp() const;
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QVariant stars() const { return m_stars ? QVariant(*m_stars) : QVariant(); }
    [[nodiscard]] bool favorited() const { return m_favorited; }
    [[nodiscard]] bool disliked() const { return m_disliked; }
    [[nodiscard]] QString tagBlock() const { return m_tagBlock; }
    [[nodiscard]] QString counter() const { return QString::number(m_tagBlock.size()) + QStringLiteral("/255"); }
    [[nodiscard]] bool yearLineShown() const { return m_originalYear > 0; }
    [[nodiscard]] QString yearText() const { return m_yearText; }
    [[nodiscard]] int originalYear() const { return m_originalYear; }
    [[nodiscard]] QString addLabel() const { return m_addLabel; }
    [[nodiscard]] bool pillsEnabled() const { return m_hasShown && !m_streamedShown; }
    [[nodiscard]] QUrl cover() const { return m_cover; }
    [[nodiscard]] QString versionsText() const { return m_versionsText; }
    // The versions pill's text: "3 versions", or for a streamed song "2 in your library";
    // "" (no pill) for fewer than two.
    [[nodiscard]] static QString versionsLabel(qsizetype count, bool streamed);
    [[nodiscard]] QVariantList versions() const { return m_versions; }
    [[nodiscard]] QString placeholder() const { return m_placeholder; }

    // The year of the song's release marker when the line shows it: a marker year before
    // the song's Year, or any marker year when it has none.
    [[nodiscard]] static std::optional<int> lineYear(const Track &track);
    // "Released 1999 · first released"; "–" without a Year.
    [[nodiscard]] static QString releasedText(const Track &track);

    Q_INVOKABLE void rate(int stars);
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void toggleDislike();
    Q_INVOKABLE void backToPlaying();
    // The streaming notice's button: other versions in the library are offered first.
    Q_INVOKABLE void addToLibrary();

signals:
    void changed();

private:
    void attach(AppModel &model) override;
    void rebuild() override;

    bool m_hasShown = false;
    QString m_songID;
    bool m_isOther = false;
    bool m_streamedShown = false;
    bool m_librarySong = false;
    QString m_artistLine;
    QString m_title = QStringLiteral("Nothing playing");
    std::optional<int> m_stars;
    bool m_favorited = false;
    bool m_disliked = false;
    QString m_tagBlock = QStringLiteral("(no tags)");
    QString m_yearText;
    int m_originalYear = 0;
    QString m_addLabel = QStringLiteral("Add to Library");
    QUrl m_cover;
    QString m_versionsText;
    QVariantList m_versions;
    QString m_placeholder = QStringLiteral("Tavorin");
};
