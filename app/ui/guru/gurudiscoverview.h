#pragma once

#include "appmodelview.h"
#include "discoverartwork.h"
#include "gurudiscover.h"
#include "keyedlistmodel.h"
#include "previewplayer.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QSizeF>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The Guru Discover window's state over the engine of the app model: its five
// preferences, the sheets (the Music setting warning, Save as Playlist, the library
// additions notice and its removal), the save that runs in the window, and everything the
// top bar, the controls, the results, the cards and the footer show, worked out here so
// the QML only lays it out. The engine, its seeds, options and list outlive the window;
// this state lives as long as the window's view.
//
// A save still running when the window closes reports its outcome on the main window's
// status line instead.
//
// The source follows the window's parts: gurudiscoverview.cpp (preferences, the window's
// life, following the model), gurudiscoverseed.cpp (seed and controls),
// gurudiscoverresults.cpp (result list, breakdown, song menu), gurudiscoverfooter.cpp
// (footer, status, Play) and gurudiscoversave.cpp (Save sheet, warning, added songs).
class GuruDiscoverView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT

    // Preferences.
    Q_PROPERTY(bool warningOff READ warningOff WRITE setWarningOff NOTIFY preferencesChanged)
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY preferencesChanged)
    Q_PROPERTY(bool autoDiscover READ autoDiscover WRITE setAutoDiscover NOTIFY preferencesChanged)
    Q_PROPERTY(QString guruStyle READ guruStyle NOTIFY preferencesChanged)
    Q_PROPERTY(bool showingBreakdown READ showingBreakdown WRITE setShowingBreakdown NOTIFY preferencesChanged)

    // Window state.
    Q_PROPERTY(QString pendingAction READ pendingAction NOTIFY sheetsChanged)
    Q_PROPERTY(QString actionWord READ actionWord NOTIFY sheetsChanged)
    Q_PROPERTY(bool dontShowAgain MEMBER m_dontShowAgain NOTIFY sheetsChanged)
    Q_PROPERTY(QString saveName READ saveName WRITE setSaveName NOTIFY saveNameChanged)
    Q_PROPERTY(bool askingName READ askingName NOTIFY sheetsChanged)
    Q_PROPERTY(QString busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString message READ message NOTIFY busyChanged)
    Q_PROPERTY(QStringList addedToLibrary READ addedToLibrary NOTIFY noticeChanged)
    Q_PROPERTY(bool showingNotice READ showingNotice NOTIFY noticeChanged)
    Q_PROPERTY(bool confirmRemove READ confirmRemove NOTIFY noticeChanged)
    Q_PROPERTY(QString noticeTitle READ noticeTitle NOTIFY noticeChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY noticeChanged)
    Q_PROPERTY(bool hasLastFM READ hasLastFM NOTIFY lastFMChanged)
    Q_PROPERTY(bool showingLastFMKey MEMBER m_showingLastFMKey NOTIFY lastFMChanged)
    Q_PROPERTY(QString draggingID READ draggingID WRITE setDraggingID NOTIFY draggingIDChanged)
    Q_PROPERTY(QSizeF resultsSize READ resultsSize WRITE setResultsSize NOTIFY resultsSizeChanged)
    Q_PROPERTY(double cardExtra READ cardExtra WRITE setCardExtra NOTIFY resultsSizeChanged)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY resultsSizeChanged)
    Q_PROPERTY(PreviewPlayer *preview READ preview CONSTANT)
    Q_PROPERTY(QUrl seedImage READ seedImage NOTIFY seedImageChanged)

    // Top bar and seed line.
    Q_PROPERTY(bool hasSeeds READ hasSeeds NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString seedTitle READ seedTitle NOTIFY changed)
    Q_PROPERTY(QString seedLine READ seedLine NOTIFY changed)
    Q_PROPERTY(QString familiarityText READ familiarityText NOTIFY changed)
    Q_PROPERTY(bool showsPlayingButton READ showsPlayingButton NOTIFY changed)
    Q_PROPERTY(QString playingHelp READ playingHelp NOTIFY changed)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)

    // Controls.
    Q_PROPERTY(QString familiarity READ familiarity WRITE setFamiliarity NOTIFY changed)
    Q_PROPERTY(QString popularity READ popularity WRITE setPopularity NOTIFY changed)
    Q_PROPERTY(bool showsStars READ showsStars NOTIFY changed)
    Q_PROPERTY(QString starsLabel READ starsLabel NOTIFY changed)
    Q_PROPERTY(QString eraLabel READ eraLabel NOTIFY changed)
    Q_PROPERTY(QString lengthLabel READ lengthLabel NOTIFY changed)
    Q_PROPERTY(QString fillChoice READ fillChoice NOTIFY changed)
    Q_PROPERTY(bool fillWindow READ fillWindow NOTIFY changed)
    // The values the pills' menus hold now: 0 for no minimum or no era rule.
    Q_PROPERTY(int minStars READ minStars NOTIFY changed)
    Q_PROPERTY(int eraYears READ eraYears NOTIFY changed)
    Q_PROPERTY(int length READ length NOTIFY changed)
    Q_PROPERTY(QString discoverTitle READ discoverTitle NOTIFY changed)
    Q_PROPERTY(QString discoverHelp READ discoverHelp NOTIFY changed)
    Q_PROPERTY(bool canDiscover READ canDiscover NOTIFY changed)
    Q_PROPERTY(bool canNewPicks READ canNewPicks NOTIFY changed)
    Q_PROPERTY(QString newPicksHelp READ newPicksHelp NOTIFY changed)
    Q_PROPERTY(QString autoHelp READ autoHelp NOTIFY preferencesChanged)

    // Results.
    Q_PROPERTY(QString resultsState READ resultsState NOTIFY changed)
    Q_PROPERTY(bool listIsStale READ listIsStale NOTIFY changed)
    Q_PROPERTY(int fitCount READ fitCount NOTIFY resultsSizeChanged)
    Q_PROPERTY(KeyedListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString nothingFoundTitle READ nothingFoundTitle NOTIFY changed)
    // The last run failed on the service (time-out, down, not allowed), not for lack of songs.
    Q_PROPERTY(bool hasTrouble READ hasTrouble NOTIFY changed)
    Q_PROPERTY(QString poolSeedsDescription READ poolSeedsDescription NOTIFY changed)
    Q_PROPERTY(QString newSeedLabel READ newSeedLabel NOTIFY changed)
    Q_PROPERTY(QString seedsDescription READ seedsDescription NOTIFY changed)

    // Footer.
    Q_PROPERTY(QString footerMode READ footerMode NOTIFY changed)
    Q_PROPERTY(QVariantMap footerStatus READ footerStatus NOTIFY changed)
    Q_PROPERTY(int found READ found NOTIFY changed)
    Q_PROPERTY(int fit READ fit NOTIFY changed)
    Q_PROPERTY(int shown READ shown NOTIFY changed)
    Q_PROPERTY(bool basedOnStale READ listIsForOtherSeeds NOTIFY changed)
    Q_PROPERTY(QString basedOnHelp READ basedOnHelp NOTIFY changed)
    Q_PROPERTY(bool showsLastFmLink READ showsLastFmLink NOTIFY changed)
    Q_PROPERTY(QString endNotice READ endNotice NOTIFY changed)
    Q_PROPERTY(bool showsStartOver READ showsStartOver NOTIFY changed)
    Q_PROPERTY(bool needsAppleMusic READ needsAppleMusic NOTIFY changed)
    Q_PROPERTY(bool showsAppleNotice READ showsAppleNotice NOTIFY changed)
    Q_PROPERTY(bool showsTryAppleMusic READ showsTryAppleMusic NOTIFY changed)
    Q_PROPERTY(bool showsLastFmPrompt READ showsLastFmPrompt NOTIFY changed)
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    Q_PROPERTY(bool canPlay READ canPlay NOTIFY changed)
    Q_PROPERTY(bool playCloseEnabled READ playCloseEnabled NOTIFY changed)
    Q_PROPERTY(QString playTitle READ playTitle NOTIFY changed)
    Q_PROPERTY(QString playCloseTitle READ playCloseTitle NOTIFY changed)
    Q_PROPERTY(QString saveHelp READ saveHelp NOTIFY changed)
    Q_PROPERTY(QString playHelp READ playHelp NOTIFY changed)
    Q_PROPERTY(QString playCloseHelp READ playCloseHelp NOTIFY changed)

    // Why these songs.
    Q_PROPERTY(QVariantList breakdownRows READ breakdownRows NOTIFY changed)
    Q_PROPERTY(bool showsLastFmAttribution READ showsLastFmAttribution NOTIFY changed)
    Q_PROPERTY(bool showsBreakdownPane READ showsBreakdownPane NOTIFY changed)

public:
    enum class Action { save, play, playAndClose };

    // How the window opens web pages: the desktop's opener (DesktopOpener, which tells a
    // failure in this window) unless a test sets another.
    using Opener = std::function<void(const QUrl &)>;
    static void setOpener(Opener opener);
    static void openURL(const QUrl &url);
    // Brings the player forward; the stand-in has no window, so the status line says where
    // its setting lives.
    static void showMusic(AppModel &model);
    // The names saved from Discover windows in this run, so a second save from one seed
    // is offered a name of its own.
    [[nodiscard]] static QStringList &savedNames();
    // The catalogue's subscription offer page.
    [[nodiscard]] static QUrl offerPage();

    explicit GuruDiscoverView(QObject *parent = nullptr);
    ~GuruDiscoverView() override;

    [[nodiscard]] GuruDiscover *engine() const;

    [[nodiscard]] bool warningOff() const;
    void setWarningOff(bool on);
    [[nodiscard]] QString layout() const;
    void setLayout(const QString &layout);
    [[nodiscard]] bool autoDiscover() const;
    void setAutoDiscover(bool on);
    [[nodiscard]] QString guruStyle() const;
    [[nodiscard]] bool showingBreakdown() const;
    void setShowingBreakdown(bool on);

    [[nodiscard]] QString pendingAction() const;
    [[nodiscard]] QString actionWord() const;
    [[nodiscard]] QString saveName() const { return m_saveName; }
    void setSaveName(const QString &name);
    [[nodiscard]] bool askingName() const { return m_askingName; }
    [[nodiscard]] QString busy() const { return m_busy.value_or(QString()); }
    [[nodiscard]] bool isBusy() const { return m_busy.has_value(); }
    [[nodiscard]] QString message() const { return m_message.value_or(QString()); }
    [[nodiscard]] QString messageDetail() const { return m_messageDetail.value_or(QString()); }
    [[nodiscard]] QStringList addedToLibrary() const { return m_addedToLibrary; }
    [[nodiscard]] bool showingNotice() const { return !m_addedToLibrary.isEmpty() && !m_confirmRemove; }
    [[nodiscard]] bool confirmRemove() const { return m_confirmRemove; }
    [[nodiscard]] QString noticeTitle() const;
    [[nodiscard]] QString confirmTitle() const;
    [[nodiscard]] bool hasLastFM() const { return m_hasLastFM; }
    [[nodiscard]] QString draggingID() const { return m_draggingID; }
    void setDraggingID(const QString &id);
    [[nodiscard]] QSizeF resultsSize() const { return m_resultsSize; }
    void setResultsSize(QSizeF size);
    Q_INVOKABLE void measure(double width, double height) { setResultsSize(QSizeF(width, height)); }
    [[nodiscard]] double cardExtra() const { return m_cardExtra; }
    void setCardExtra(double extra);
    [[nodiscard]] double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height);
    [[nodiscard]] PreviewPlayer *preview() const { return m_preview; }
    [[nodiscard]] QUrl seedImage() const { return m_seedImage; }

    [[nodiscard]] bool hasSeeds() const;
    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString seedTitle() const;
    [[nodiscard]] QString seedLine() const;
    [[nodiscard]] QString familiarityText() const;
    [[nodiscard]] bool showsPlayingButton() const;
    [[nodiscard]] QString playingHelp() const;
    [[nodiscard]] bool isWorking() const;

    [[nodiscard]] QString familiarity() const;
    void setFamiliarity(const QString &raw);
    [[nodiscard]] QString popularity() const;
    void setPopularity(const QString &raw);
    [[nodiscard]] bool showsStars() const;
    [[nodiscard]] QString starsLabel() const;
    [[nodiscard]] QString eraLabel() const;
    [[nodiscard]] QString lengthLabel() const;
    [[nodiscard]] QString fillChoice() const;
    [[nodiscard]] bool fillWindow() const;
    [[nodiscard]] int minStars() const;
    [[nodiscard]] int eraYears() const;
    [[nodiscard]] int length() const;
    [[nodiscard]] bool searchFurtherRole() const;
    [[nodiscard]] QString discoverTitle() const;
    [[nodiscard]] QString discoverHelp() const;
    [[nodiscard]] bool canDiscover() const;
    [[nodiscard]] bool canNewPicks() const;
    [[nodiscard]] QString newPicksHelp() const;
    [[nodiscard]] QString autoHelp() const;

    [[nodiscard]] QString resultsState() const;
    [[nodiscard]] bool listIsForOtherSeeds() const;
    [[nodiscard]] bool listIsStale() const;
    [[nodiscard]] int fitCount() const;
    [[nodiscard]] KeyedListModel *rows() const { return m_rows; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString nothingFoundTitle() const;
    [[nodiscard]] bool hasTrouble() const { return engine() && engine()->trouble().has_value(); }
    [[nodiscard]] QString poolSeedsDescription() const;
    [[nodiscard]] QString newSeedLabel() const;
    [[nodiscard]] QString seedsDescription() const;

    // "busy", "message", "working", "info" or "none".
    [[nodiscard]] QString footerMode() const;
    [[nodiscard]] QVariantMap footerStatus() const;
    [[nodiscard]] int found() const;
    [[nodiscard]] int fit() const;
    [[nodiscard]] int shown() const;
    [[nodiscard]] QString basedOnHelp() const;
    [[nodiscard]] bool showsLastFmLink() const;
    [[nodiscard]] QString endNotice() const;
    [[nodiscard]] bool showsStartOver() const;
    [[nodiscard]] bool needsAppleMusic() const;
    [[nodiscard]] bool showsAppleNotice() const;
    [[nodiscard]] bool showsTryAppleMusic() const;
    [[nodiscard]] bool showsLastFmPrompt() const;
    [[nodiscard]] bool canClear() const;
    [[nodiscard]] bool canPlay() const;
    [[nodiscard]] bool playCloseEnabled() const;
    [[nodiscard]] QString playTitle() const;
    [[nodiscard]] QString playCloseTitle() const;
    [[nodiscard]] QString saveHelp() const;
    [[nodiscard]] QString playHelp() const;
    [[nodiscard]] QString playCloseHelp() const;

    [[nodiscard]] QVariantList breakdownRows() const;
    [[nodiscard]] bool showsLastFmAttribution() const;
    [[nodiscard]] bool showsBreakdownPane() const;

    // The song actions menu of one pick: { action, title, symbol, enabled } and
    // { separator: true } in order.
    Q_INVOKABLE [[nodiscard]] QVariantList menuItems(const QString &id) const;
    Q_INVOKABLE void runAction(const QString &action, const QString &id);
    // Which arrangement of the top bar fits (see DiscoverTexts::topBarVariant).
    Q_INVOKABLE [[nodiscard]] static int topBarVariant(double width, double lights, double badge, double title,
                                                       double playing, bool playingShown);

    // ---- Window.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    Q_INVOKABLE void showingSearchChanged(bool shown);

    // ---- Controls.
    Q_INVOKABLE void discover();
    Q_INVOKABLE void newPicks();
    Q_INVOKABLE void discoverFromPlaying();
    Q_INVOKABLE void setMinStars(int stars); // 0: any
    Q_INVOKABLE void setEraYears(int years); // 0: any
    Q_INVOKABLE void chooseLength(int length);
    Q_INVOKABLE void chooseFill();
    Q_INVOKABLE void toggleAutoDiscover() { setAutoDiscover(!autoDiscover()); }

    // ---- Results.
    Q_INVOKABLE void keepThisList();
    Q_INVOKABLE void discoverNewSeed();
    Q_INVOKABLE void togglePin(const QString &id);
    Q_INVOKABLE void remove(const QString &id);
    // A drag entering a card: the dragged pick moves to that card's place.
    Q_INVOKABLE void dragEntered(const QString &targetID);
    Q_INVOKABLE void dropped() { setDraggingID({}); }

    // ---- Footer and actions.
    Q_INVOKABLE void startOver();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void dismissMessage();
    Q_INVOKABLE void openSaveSheet();
    // The Save as Playlist sheet has closed; `confirmed` when by Save.
    Q_INVOKABLE void saveSheetClosed(bool confirmed);
    Q_INVOKABLE void request(const QString &action);
    void request(Action action);
    void perform(Action action);
    Q_INVOKABLE void confirmWarning();
    Q_INVOKABLE void cancelWarning();
    Q_INVOKABLE void openMusic();
    Q_INVOKABLE void tryAppleMusic();
    Q_INVOKABLE void showLastFMKey() { m_showingLastFMKey = true; emit lastFMChanged(); }
    Q_INVOKABLE void lastFMKeyClosed();

    // ---- Library additions notice.
    Q_INVOKABLE void keepAdded();
    Q_INVOKABLE void askRemoveAdded();
    Q_INVOKABLE void openMusicFromNotice();
    Q_INVOKABLE void removeAdded();
    Q_INVOKABLE void cancelRemove();

signals:
    void preferencesChanged();
    void sheetsChanged();
    void saveNameChanged();
    void busyChanged();
    void noticeChanged();
    void lastFMChanged();
    void draggingIDChanged();
    void resultsSizeChanged();
    void changed();
    void seedImageChanged();
    // The window closes itself (Close, Play & Close).
    void closeRequested();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void autoDiscoverIfNeeded(bool firstLook);
    void startDiscover(bool fresh);
    QCoro::Task<> discoverOrLookFurther(QPointer<GuruDiscover> engine);
    void scheduleFit();
    void fitNow();
    void setBusy(const std::optional<QString> &busy);
    void setMessage(const std::optional<QString> &message, const std::optional<QString> &detail = std::nullopt);
    void setAddedToLibrary(const QStringList &ids);
    // Puts the failure of the run that just ended into the footer, when a list is shown.
    void reportTrouble();
    QCoro::Task<> readLastFMKey();
    // Loads the seed's artwork: the catalogue's when it has one that loads, else the
    // library song's from the player; none otherwise. Restarts when what it depends on
    // changes; an older run's result is dropped.
    void seedArtworkMayHaveChanged();
    QCoro::Task<> loadSeedImage(quint64 run);
    void setSeedImage(const QUrl &image);
    static QCoro::Task<> saveBody(QPointer<GuruDiscoverView> self, QPointer<AppModel> model, QString name);
    static QCoro::Task<> removalBody(QPointer<GuruDiscoverView> self, QPointer<GuruDiscover> engine, QStringList ids);
    [[nodiscard]] const DiscoverCandidate *candidate(const QString &id) const;
    // The library's songs, those a save or play just brought into the player's included.
    [[nodiscard]] QSet<QString> libraryIDs() const;

    PreviewPlayer *m_preview = nullptr;
    DiscoverArtwork *m_artwork = nullptr;
    QUrl m_seedImage;
    // What the seed image was loaded for: the catalogue artwork's address and the first
    // seed's library song.
    std::optional<std::pair<std::optional<QUrl>, std::optional<QString>>> m_seedImageFor;
    quint64 m_seedImageRun = 0;
    KeyedListModel *m_rows = nullptr;
    std::optional<Action> m_pendingAction;
    bool m_dontShowAgain = false;
    QString m_saveName;
    bool m_askingName = false;
    std::optional<QString> m_busy;
    QDateTime m_busyStarted;
    std::optional<QString> m_message;
    std::optional<QString> m_messageDetail; // a second line under the message
    QStringList m_addedToLibrary;
    bool m_confirmRemove = false;
    bool m_hasLastFM = false;
    bool m_showingLastFMKey = false;
    quint64 m_keyRead = 0;
    QString m_draggingID;
    QSizeF m_resultsSize;
    double m_cardExtra = 92;
    double m_rowHeight = 64;
    QTimer m_fitTimer;
    bool m_shown = false;
    bool m_wasWorking = false;
    QList<GuruDiscover::Seed> m_lastSeeds;
    DiscoverOptions m_lastOptions;
};
