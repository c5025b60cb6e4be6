#pragma once

#include "appmodelview.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct Track;

// The playing song as the now-playing column shows it: the title block and its details
// line, the rating row or the streamed-song row, the Guru button's preferences, and the
// action bar's pills with their labels, tooltips, indicators and menus. Everything
// follows the model's playing song; the actions go to the model.
class NowPlayingView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY changed)
    Q_PROPERTY(QString songID READ songID NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString artist READ artist NOTIFY changed)
    Q_PROPERTY(QString details READ details NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool inLibrary READ inLibrary NOTIFY changed)
    Q_PROPERTY(bool streamed READ streamed NOTIFY changed)
    // 0…5, or undefined when nothing plays.
    Q_PROPERTY(QVariant stars READ stars NOTIFY changed)
    Q_PROPERTY(bool favorited READ favorited NOTIFY changed)
    Q_PROPERTY(bool disliked READ disliked NOTIFY changed)
    Q_PROPERTY(QString artistName READ artist NOTIFY changed)
    // Guru button (user defaults shared with the mini player and the Guru window).
    Q_PROPERTY(bool showsGuruButton READ showsGuruButton WRITE setShowsGuruButton NOTIFY settingsChanged)
    Q_PROPERTY(QString guruStyle READ guruStyle WRITE setGuruStyle NOTIFY settingsChanged)
    // The Guru button's menu: "Guru Me 25" (the length of a Guru list), off while Guru works.
    Q_PROPERTY(QString guruMeTitle READ guruMeTitle NOTIFY changed)
    Q_PROPERTY(bool guruMeEnabled READ guruMeEnabled NOTIFY changed)
    // Action bar.
    Q_PROPERTY(bool versionsShown READ versionsShown NOTIFY changed)
    Q_PROPERTY(QString versionsText READ versionsText NOTIFY changed)
    Q_PROPERTY(QString versionsHelp READ versionsHelp NOTIFY changed)
    Q_PROPERTY(QVariantList versions READ versions NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(bool vibesOn READ vibesOn NOTIFY changed)
    Q_PROPERTY(bool crowdOn READ crowdOn NOTIFY changed)
    Q_PROPERTY(bool lacksYear READ lacksYear NOTIFY changed)
    Q_PROPERTY(QString vibesHelp READ vibesHelp NOTIFY changed)
    Q_PROPERTY(QString crowdHelp READ crowdHelp NOTIFY changed)
    Q_PROPERTY(QString yearHelp READ yearHelp NOTIFY changed)
    // Streamed-song row.
    Q_PROPERTY(bool hasStreamedCrowd READ hasStreamedCrowd NOTIFY changed)
    Q_PROPERTY(QString streamedCrowdText READ streamedCrowdText NOTIFY changed)
    Q_PROPERTY(QString streamedCrowdHelp READ streamedCrowdHelp NOTIFY changed)
    Q_PROPERTY(QString addFailure READ addFailure NOTIFY changed)

public:
    explicit NowPlayingView(QObject *parent = nullptr);

    [[nodiscard]] bool hasSong() const { return m_hasSong; }
    [[nodiscard]] QString songID() const { return m_songID; }
    [[nodiscard]] QString title() const { return m_title; }
    [[nodiscard]] QString artist() const { return m_artist; }
    [[nodiscard]] QString details() const { return m_details; }
    [[nodiscard]] QString placeholder() const { return m_placeholder; }
    [[nodiscard]] bool inLibrary() const { return m_inLibrary; }
    [[nodiscard]] bool streamed() const { return m_hasSong && !m_inLibrary; }
    [[nodiscard]] QVariant stars() const { return m_hasSong ? QVariant(m_stars) : QVariant(); }
    [[nodiscard]] bool favorited() const { return m_favorited; }
    [[nodiscard]] bool disliked() const { return m_disliked; }
    [[nodiscard]] bool showsGuruButton() const;
    void setShowsGuruButton(bool on);
    // "orb", "jewel" or "aurora" (any other stored text).
    [[nodiscard]] QString guruStyle() const;
    void setGuruStyle(const QString &style);
    [[nodiscard]] QString guruMeTitle() const { return m_guruMeTitle; }
    [[nodiscard]] bool guruMeEnabled() const { return m_guruMeEnabled; }
    [[nodiscard]] bool versionsShown() const { return m_versionsShown; }
    [[nodiscard]] QString versionsText() const { return m_versionsText; }
    [[nodiscard]] QString versionsHelp() const { return m_versionsHelp; }
    [[nodiscard]] QVariantList versions() const { return m_versions; }
    [[nodiscard]] bool adding() const { return m_adding; }
    [[nodiscard]] bool vibesOn() const { return m_vibesOn; }
    [[nodiscard]] bool crowdOn() const { return m_crowdOn; }
    [[nodiscard]] bool lacksYear() const { return m_lacksYear; }
    [[nodiscard]] QString vibesHelp() const { return m_vibesHelp; }
    [[nodiscard]] QString crowdHelp() const { return m_crowdHelp; }
    [[nodiscard]] QString yearHelp() const { return m_yearHelp; }
    [[nodiscard]] bool hasStreamedCrowd() const { return !m_streamedCrowdText.isEmpty(); }
    [[nodiscard]] QString streamedCrowdText() const { return m_streamedCrowdText; }
    [[nodiscard]] QString streamedCrowdHelp() const { return m_streamedCrowdHelp; }
    [[nodiscard]] QString addFailure() const { return m_addFailure; }

    // "Night Drive · 1984 · Synthpop": album, year and genre, the empty ones left out.
    [[nodiscard]] static QString detailsLine(const Track &track);
    // "1 version", "3 versions"; streamed: "1 in library".
    [[nodiscard]] static QString versionsLabel(qsizetype count, bool streamed);
    // Base text, the indicator's suffix when on, and the note for a song outside the library.
    [[nodiscard]] static QString pillHelp(const QString &base, const QString &onSuffix, bool on, bool inLibrary);

    Q_INVOKABLE void rate(int stars);
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void toggleDislike();
    Q_INVOKABLE void openStreamedCrowd();
    Q_INVOKABLE [[nodiscard]] QVariantList coverMenu() const;
    // The look-up pills' menus: "vibes", "crowd", "year".
    Q_INVOKABLE [[nodiscard]] QVariantList pillMenu(const QString &pill) const;
    // Runs an action for the playing song ("guruMe" among them); returns a window to
    // open, else "".
    Q_INVOKABLE QString run(const QString &action);
    // The same for the song a menu was opened for, which may no longer play: the pick acts
    // on that song all the same.
    Q_INVOKABLE QString run(const QString &action, const QString &songID);

signals:
    void changed();
    void settingsChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;

    bool m_hasSong = false;
    QString m_songID;
    QString m_title;
    QString m_artist;
    QString m_details;
    QString m_placeholder = QStringLiteral("Tavorin");
    bool m_inLibrary = false;
    int m_stars = 0;
    bool m_favorited = false;
    bool m_disliked = false;
    bool m_versionsShown = false;
    QString m_versionsText;
    QString m_versionsHelp;
    QVariantList m_versions;
    bool m_adding = false;
    bool m_vibesOn = false;
    bool m_crowdOn = false;
    bool m_lacksYear = false;
    QString m_vibesHelp;
    QString m_crowdHelp;
    QString m_yearHelp;
    QString m_streamedCrowdText;
    QString m_streamedCrowdHelp;
    QString m_addFailure;
    QString m_guruMeTitle = QStringLiteral("Guru Me 25");
    bool m_guruMeEnabled = false;
};
