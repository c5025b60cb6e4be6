#pragma once

#include "appmodelview.h"

#include "appmodel.h"
#include "keyedlistmodel.h"
#include "track.h"

#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <optional>

// The mini player's content: the song the app acts on (the selected one, else the playing
// one) with its subtitle, stars, favourite and dislike, crowd line or Add to Library, the
// first songs of Up Next, the song menus and the window options, and the status pill.
// Every value is read from the app model; every action goes through it.
class MiniPlayerView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasSong READ hasSong NOTIFY changed)
    Q_PROPERTY(QString songID READ songID NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool selected READ selected NOTIFY changed)
    Q_PROPERTY(bool inLibrary READ inLibrary NOTIFY changed)
    // 0…5 for a library song, -1 for another.
    Q_PROPERTY(int stars READ stars NOTIFY changed)
    Q_PROPERTY(bool favorited READ favorited NOTIFY changed)
    Q_PROPERTY(bool disliked READ disliked NOTIFY changed)
    // "add", "notInLibrary", "crowd" or "".
    Q_PROPERTY(QString libraryLine READ libraryLine NOTIFY changed)
    Q_PROPERTY(QString crowdText READ crowdText NOTIFY changed)
    Q_PROPERTY(QString crowdHelp READ crowdHelp NOTIFY changed)
    Q_PROPERTY(bool adding READ adding NOTIFY changed)
    Q_PROPERTY(QUrl artwork READ artwork NOTIFY changed)
    Q_PROPERTY(QUrl backdrop READ backdrop NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool showsGuruButton READ showsGuruButton NOTIFY changed)
    Q_PROPERTY(QString guruStyle READ guruStyle NOTIFY changed)
    // {id, title, artist, cover, placeholder, starsText, crowdText, crowdHelp, isFirst}.
    Q_PROPERTY(QVariantList next READ next NOTIFY changed)
    Q_PROPERTY(QString pillText READ pillText NOTIFY pillChanged)
    // "primary", "saving", "saved", "failed" or "" (no pill).
    Q_PROPERTY(QString pillTone READ pillTone NOTIFY pillChanged)
    // The pill stays until the user or the work ends it (a failure, work in progress): the
    // window makes room for it below the content rather than letting it cover the last row.
    Q_PROPERTY(bool pillLasts READ pillLasts NOTIFY pillChanged)
    // The tag strip: {key, title, state, help} per pill; the keys of the open suggestions
    // when two or more; {section, title, help, items: [{key, title}]} per add menu.
    Q_PROPERTY(QVariantList pills READ pills NOTIFY changed)
    // The same pills as rows: a pill whose mark moves keeps its item (and the keyboard focus
    // it holds), and one that leaves the strip goes alone.
    Q_PROPERTY(KeyedListModel *pillRows READ pillRows CONSTANT)
    Q_PROPERTY(QStringList acceptAllKeys READ acceptAllKeys NOTIFY changed)
    Q_PROPERTY(QVariantList addMenus READ addMenus NOTIFY changed)
    // The window options as menu entries ({action, text, enabled, checkable, checked}).
    Q_PROPERTY(QVariantList windowOptions READ windowOptions NOTIFY changed)

public:
    explicit MiniPlayerView(QObject *parent = nullptr);

    struct Pill
    {
        QString text;
        QString tone;
        bool lasts = false;
        friend bool operator==(const Pill &, const Pill &) = default;
    };

    // Artist, album and year (the release marker's, else the song's) joined by " · ".
    [[nodiscard]] static QString subtitle(const Track &track);
    // The first `count` songs of Up Next; none for a count of 0 or less.
    [[nodiscard]] static QList<Track> nextSongs(const QList<Track> &upcoming, int count);
    // The status first, then the save state the pill holds.
    [[nodiscard]] static std::optional<Pill> pillContent(const std::optional<AppStatus> &status,
                                                         const std::optional<AppModel::SaveState> &save);
    // The song menu for a song: {action, text, enabled} entries, "-" for a separator.
    [[nodiscard]] static QVariantList songMenu(const AppModel &model, const QString &songID, bool isNext);
    // The stars a click writes: none when nothing is written (not a library song, or the
    // same uncomputed stars). Clicking the song's own stars clears them.
    [[nodiscard]] static std::optional<Stars> ratingFor(const AppModel &model, const QString &songID, Stars clicked);

    [[nodiscard]] bool hasSong() const { return m_track.has_value(); }
    [[nodiscard]] QString songID() const { return m_track ? m_track->id : QString(); }
    [[nodiscard]] QString title() const { return m_track ? m_track->title : QString(); }
    [[nodiscard]] QString subtitle() const { return m_track ? subtitle(*m_track) : QString(); }
    [[nodiscard]] bool selected() const;
    [[nodiscard]] bool inLibrary() const;
    [[nodiscard]] int stars() const;
    [[nodiscard]] bool favorited() const;
    [[nodiscard]] bool disliked() const;
    [[nodiscard]] QString libraryLine() const;
    [[nodiscard]] QString crowdText() const;
    [[nodiscard]] QString crowdHelp() const;
    [[nodiscard]] bool adding() const;
    [[nodiscard]] QUrl artwork() const;
    [[nodiscard]] QUrl backdrop() const;
    [[nodiscard]] QString placeholder() const;
    [[nodiscard]] bool showsGuruButton() const;
    [[nodiscard]] QString guruStyle() const;
    [[nodiscard]] QVariantList next() const { return m_next; }
    [[nodiscard]] QString pillText() const { return m_pill ? m_pill->text : QString(); }
    [[nodiscard]] QString pillTone() const { return m_pill ? m_pill->tone : QString(); }
    [[nodiscard]] bool pillLasts() const { return m_pill && m_pill->lasts; }
    [[nodiscard]] QVariantList windowOptions() const;
    [[nodiscard]] QVariantList pills() const { return m_pills; }
    [[nodiscard]] KeyedListModel *pillRows() const { return m_pillRows; }
    [[nodiscard]] QStringList acceptAllKeys() const { return m_acceptAll; }
    [[nodiscard]] QVariantList addMenus() const { return m_addMenus; }

    // The window came on screen: counted as a use of the mini player; the pill starts empty.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void rate(int stars);
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void toggleDislike();
    Q_INVOKABLE void addToLibrary();
    Q_INVOKABLE void openGuruDiscover();
    Q_INVOKABLE void openCrowdPage(const QString &songID);
    Q_INVOKABLE void requestCover(const QString &songID);
    Q_INVOKABLE [[nodiscard]] QVariantList menuFor(const QString &songID, bool isNext) const;
    // A song menu's, a row's or the window options' action.
    Q_INVOKABLE void perform(const QString &action, const QString &songID);
    // A click on the pill: the save state it holds goes, and so does the model's status,
    // as the main window's capsule dismisses it (work in progress stays).
    Q_INVOKABLE void dismissPill();
    // A pill's click or an add menu's pick for the song it was drawn or opened for: it moves
    // that song's mark only while the model still shows that song, so it never lands on
    // the next one.
    Q_INVOKABLE void togglePill(const QString &key, const QString &songID);
    Q_INVOKABLE void acceptAll(const QString &songID);

signals:
    void changed();
    void pillChanged();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void saveStateChanged();
    void updatePill();
    [[nodiscard]] const Track *libraryTrack() const;
    // The model shows this library song now, as the view does.
    [[nodiscard]] bool showsNow(const QString &songID) const;

    std::optional<Track> m_track;
    QVariantList m_next;
    QVariantList m_pills;
    KeyedListModel *m_pillRows = nullptr;
    QStringList m_acceptAll;
    QVariantList m_addMenus;
    void buildTags();
    std::optional<AppModel::SaveState> m_pillSave;
    std::optional<Pill> m_pill;
    QTimer m_savedClear;
};
