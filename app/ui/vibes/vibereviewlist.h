#pragma once

#include "appmodelview.h"
#include "appstatus.h"
#include "spacedrefresh.h"
#include "lookupvibesrunner.h"
#include "vibereviewmodel.h"
#include "viberecords.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct VibeLookupStore;

// The lower half of the Look Up Vibes window: which songs are listed, the rows with
// their badges and pills, the ticks, every decision on the suggestions (single pills,
// Skip, Reject, Accept Selected, Accept All High) with the tag saving and its failure
// summary, the footer's status and progress line, and the hand-offs of the songs Claude
// found nothing for. Every Comments write goes through the model's one chain of vibe
// writes, so each song is one undo step.
class QQuickItem;

class VibeReviewList : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LookUpVibesRunner *runner READ runner WRITE setRunner NOTIFY runnerChanged)
    // "run", "waiting", "nothing" or "all".
    Q_PROPERTY(QString show READ show WRITE setShow NOTIFY changed)
    // Each {value, label}.
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(VibeReviewModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptySubtitle READ emptySubtitle NOTIFY changed)
    Q_PROPERTY(QString selectedChip READ selectedChip NOTIFY changed)
    Q_PROPERTY(bool selectedChipActive READ selectedChipActive NOTIFY changed)
    Q_PROPERTY(bool showsHint READ showsHint NOTIFY changed)
    // Each {text, tone ("green", "blue", "tertiary", "purple")}.
    Q_PROPERTY(QVariantList runChips READ runChips NOTIFY changed)
    // The decision bar.
    Q_PROPERTY(QString selectTitle READ selectTitle NOTIFY changed)
    Q_PROPERTY(bool selectEnabled READ selectEnabled NOTIFY changed)
    Q_PROPERTY(bool decideEnabled READ decideEnabled NOTIFY changed)
    Q_PROPERTY(QString acceptSelectedTitle READ acceptSelectedTitle NOTIFY changed)
    Q_PROPERTY(bool acceptSelectedEnabled READ acceptSelectedEnabled NOTIFY changed)
    Q_PROPERTY(QString highTitle READ highTitle NOTIFY changed)
    Q_PROPERTY(bool highEnabled READ highEnabled NOTIFY changed)
    Q_PROPERTY(QString highConfirmTitle READ highConfirmTitle NOTIFY changed)
    Q_PROPERTY(QString highConfirmButton READ highConfirmButton NOTIFY changed)
    Q_PROPERTY(bool confirmingHigh READ confirmingHigh WRITE setConfirmingHigh NOTIFY confirmingChanged)
    // The hand-off bar.
    Q_PROPERTY(QString playNextTitle READ playNextTitle NOTIFY changed)
    Q_PROPERTY(bool playNextEnabled READ playNextEnabled NOTIFY changed)
    Q_PROPERTY(QString reviewTitle READ reviewTitle NOTIFY changed)
    Q_PROPERTY(bool handOffEnabled READ handOffEnabled NOTIFY changed)
    Q_PROPERTY(QString playlistConfirmTitle READ playlistConfirmTitle NOTIFY changed)
    Q_PROPERTY(bool confirmingPlaylist READ confirmingPlaylist WRITE setConfirmingPlaylist NOTIFY confirmingChanged)
    // The footer: {kind ("working", "success", "warning", "error"), title, detail,
    // dismissable}, empty when the status area shows no capsule.
    Q_PROPERTY(QVariantMap status READ status NOTIFY progressChanged)
    Q_PROPERTY(bool showsHandOffHint READ showsHandOffHint NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool progressActive READ progressActive NOTIFY progressChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY progressChanged)
    Q_PROPERTY(QString writeError READ writeError NOTIFY changed)
    // The window shows the list: a failed save is told in its alert. While the window is
    // closed, a save that goes on tells its failure in the main window's lasting notices.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // Song and album info views are not in this build yet: their menu items are greyed.
    Q_PROPERTY(bool infoAvailable READ infoAvailable CONSTANT)

public:
    enum class Show { run, waiting, nothing, all };

    struct Saving
    {
        qint64 done = 0;
        qint64 total = 0;
    };
    // One song and the vibes to write for it.
    struct WriteJob
    {
        QString songID;
        QStringList names;
    };

    static inline const QString playlistName = QStringLiteral("Tavorin – No Vibe Result");

    // The footer capsule for a playlist text: working, error or success.
    [[nodiscard]] static QString statusKind(const QString &text);
    // The failure summary of a save: "2 songs couldn't be updated: <reason>".
    [[nodiscard]] static QString failureSummary(qint64 failures, const QString &reason);
    // The topic of the main window's notice of a save that failed while the window was
    // closed, and that notice for the songs not updated (their titles) and the reason.
    static inline const QString noticeTopic = QStringLiteral("vibesNotSaved");
    [[nodiscard]] static AppStatus failureNotice(const QStringList &songs, const QString &reason);

    explicit VibeReviewList(QObject *parent = nullptr);

    [[nodiscard]] LookUpVibesRunner *runner() const { return m_runner; }
    void setRunner(LookUpVibesRunner *runner);
    [[nodiscard]] QString show() const;
    void setShow(const QString &raw);
    [[nodiscard]] QVariantList segments() const;
    [[nodiscard]] VibeReviewModel *rows() const { return m_rows; }

    // The lists as they stand.
    [[nodiscard]] const QStringList &listedIDs() const { return m_listed; }
    [[nodiscard]] const QStringList &noResultIDs() const { return m_noResult; }
    // The waiting songs of the list: pending suggestions, and in the library (a song that
    // left it has no row and no write could reach it).
    [[nodiscard]] const QStringList &pendingListedIDs() const { return m_pendingListed; }
    [[nodiscard]] QStringList selectable() const;
    [[nodiscard]] QStringList selected() const;
    [[nodiscard]] QStringList handOffTargets() const;
    [[nodiscard]] const QSet<QString> &ticked() const { return m_ticked; }
    // {songs, vibes} of the high-confidence pending vibes of the waiting songs.
    [[nodiscard]] std::pair<qint64, qint64> highCounts() const { return m_highCounts; }

    // No row to show: the box shows its empty state (also when every listed song has left
    // the library).
    [[nodiscard]] bool empty() const { return m_rows->count() == 0; }
    [[nodiscard]] QString emptySymbol() const;
    [[nodiscard]] QString emptyTitle() const;
    [[nodiscard]] QString emptySubtitle() const;
    [[nodiscard]] QString selectedChip() const;
    [[nodiscard]] bool selectedChipActive() const;
    [[nodiscard]] bool showsHint() const;
    [[nodiscard]] QVariantList runChips() const;
    [[nodiscard]] QString selectTitle() const;
    [[nodiscard]] bool selectEnabled() const { return !selectable().isEmpty(); }
    [[nodiscard]] bool decideEnabled() const { return !selected().isEmpty(); }
    [[nodiscard]] QString acceptSelectedTitle() const;
    [[nodiscard]] bool acceptSelectedEnabled() const { return decideEnabled() && !m_saving; }
    [[nodiscard]] QString highTitle() const;
    [[nodiscard]] bool highEnabled() const { return highCounts().second > 0 && !m_saving; }
    [[nodiscard]] QString highConfirmTitle() const;
    [[nodiscard]] QString highConfirmButton() const;
    [[nodiscard]] bool confirmingHigh() const { return m_confirmingHigh; }
    void setConfirmingHigh(bool on);
    [[nodiscard]] QString playNextTitle() const;
    [[nodiscard]] bool playNextEnabled() const;
    [[nodiscard]] QString reviewTitle() const;
    [[nodiscard]] bool handOffEnabled() const { return !handOffTargets().isEmpty(); }
    [[nodiscard]] QString playlistConfirmTitle() const;
    [[nodiscard]] bool confirmingPlaylist() const { return m_confirmingPlaylist; }
    void setConfirmingPlaylist(bool on);
    [[nodiscard]] QVariantMap status() const;
    [[nodiscard]] bool showsHandOffHint() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] bool progressActive() const;
    [[nodiscard]] bool saving() const { return m_saving.has_value(); }
    [[nodiscard]] std::optional<Saving> savingCount() const { return m_saving; }
    [[nodiscard]] QString writeError() const { return m_writeError; }
    [[nodiscard]] bool shown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] const std::optional<QString> &playlistStatus() const { return m_playlistStatus; }
    [[nodiscard]] static bool infoAvailable();

    Q_INVOKABLE void setTicked(const QString &songID, bool on);
    Q_INVOKABLE void acceptPill(const QString &songID, const QString &name);
    Q_INVOKABLE void rejectPill(const QString &songID, const QString &name);
    // Select All / Select None over the selectable songs.
    Q_INVOKABLE void toggleSelectAll();
    Q_INVOKABLE void skipSelected();
    Q_INVOKABLE void rejectSelected();
    Q_INVOKABLE void acceptSelected();
    // The confirmation's "Add N Vibes".
    Q_INVOKABLE void acceptAllHigh();
    Q_INVOKABLE void playNextHandOff();
    Q_INVOKABLE void playReviewHandOff();
    Q_INVOKABLE void makeNoResultPlaylist();
    Q_INVOKABLE void dismissPlaylistStatus();
    Q_INVOKABLE void clearWriteError();
    // The window opens again: the run's list, no ticks, no confirmation, alert or hand-off
    // text. A save still under way goes on and keeps showing its progress.
    Q_INVOKABLE void startAfresh();
    // The row's menu: {action, text, enabled}; "-" a divider.
    Q_INVOKABLE [[nodiscard]] QVariantList rowMenu(const QString &songID) const;
    // The info views open at `anchor`, the row that asked.
    Q_INVOKABLE void runRowAction(const QString &songID, const QString &action, QQuickItem *anchor = nullptr);
    // The row came on screen: its artwork is asked for.
    Q_INVOKABLE void rowShown(const QString &songID);

    // Sets every pending vibe of the songs to the status and unticks them.
    void decide(const QStringList &songIDs, SuggestionStatus status);
    // Writes the pending vibes of the songs (only the high ones with onlyHigh).
    void accept(const QStringList &songIDs, bool onlyHigh);
    // The running save, for tests that wait on it.
    [[nodiscard]] bool savingDone() const { return !m_saving; }

signals:
    void runnerChanged();
    void changed();
    // The status, the progress line and the save: with every change, and alone for each
    // song saved (the rest of the review is read again at most four times a second).
    void progressChanged();
    void confirmingChanged();
    void shownChanged();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    QCoro::Task<> acceptPillBody(QString songID, QString name);
    QCoro::Task<> saveAcceptedVibes(QList<WriteJob> jobs);
    QCoro::Task<> makePlaylistBody(QList<qint64> databaseIDs);
    // The names of the song still pending among these: read when a write's turn comes.
    [[nodiscard]] QStringList stillPending(const QString &songID, const QStringList &names) const;
    // Why the write just made failed: the model's failure, or a song gone from the library.
    [[nodiscard]] static QString failureReason(const AppModel &model, const QString &songID);
    // A failed save: told in the window's alert when it is shown, else in the main
    // window's notices, where it stays until the user closes it.
    static void tellFailure(const QPointer<VibeReviewList> &view, AppModel &model, qint64 failures,
                            const QStringList &songIDs, const QString &reason);
    [[nodiscard]] QVariantMap row(const QString &id) const;
    // The song is in the running look-up and not asked about yet.
    [[nodiscard]] bool awaitsThisRun(const QString &id) const;
    [[nodiscard]] QVariantMap badge(const QString &id) const;

    QPointer<LookUpVibesRunner> m_runner;
    VibeReviewModel *m_rows;
    // The lists are worked out over every looked-up song: while the store or the library
    // changes in a burst, at most a few times a second.
    SpacedRefresh m_dataRefresh;
    // The save's progress while it runs.
    SpacedRefresh m_progressRefresh;
    Show m_show = Show::run;
    QSet<QString> m_ticked;
    std::optional<Saving> m_saving;
    QString m_writeError;
    bool m_shown = true;
    std::optional<QString> m_playlistStatus;
    bool m_confirmingHigh = false;
    bool m_confirmingPlaylist = false;
    // Every song of the store in the lists' order, kept while the look-ups stay.
    QStringList m_order;
    QStringList m_listed;
    QStringList m_noResult;
    QStringList m_pendingListed;
    // Songs with high vibes waiting among those and their high vibes, as of the last rebuild.
    std::pair<qint64, qint64> m_highCounts{0, 0};
    qint64 m_pendingCount = 0;
    qint64 m_lookedUpCount = 0;
};
