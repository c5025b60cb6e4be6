#pragma once

#include "appmodelview.h"
#include "keyedlistmodel.h"
#include "queueengine.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct Track;

// Up Next as the now-playing column shows it: the header's count and length, the one
// status banner and its button, the hint while Up Next is empty, the playing row and the
// queued rows (keyed by persistent ID, so a moved song keeps its row) with their badges,
// hover buttons and menus. Every edit goes to the queue engine, which never cuts the
// playing song for one.
class UpNextView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(KeyedListModel *rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // {symbol, text, button (may be empty), help, tone ("orange"/"grey"), baseline (bool)}; empty: none.
    Q_PROPERTY(QVariantMap banner READ banner NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY changed)
    // The playing row: {id, title, subtitle, cover, placeholder, highlight, help}; empty
    // while nothing plays, and while Up Next is empty unless a review list's last song
    // plays.
    Q_PROPERTY(QVariantMap playing READ playing NOTIFY changed)

public:
    explicit UpNextView(QObject *parent = nullptr);

    [[nodiscard]] KeyedListModel *rows() const { return m_rows; }
    [[nodiscard]] int count() const { return m_rows->count(); }
    [[nodiscard]] QString summary() const { return m_summary; }
    [[nodiscard]] QVariantMap banner() const { return m_banner; }
    [[nodiscard]] QString hint() const { return m_hint; }
    [[nodiscard]] bool dimmed() const { return m_dimmed; }
    [[nodiscard]] QVariantMap playing() const { return m_playing; }

    // "5 songs · 17 min", "100 songs · 6 h 39 min".
    [[nodiscard]] static QString summaryText(qsizetype songs, double seconds);
    // The one banner that fits the queue's state (empty: none).
    [[nodiscard]] static QVariantMap bannerFor(bool waitingToStart, bool standingBy, bool switchPending, bool edited);
    // Why Up Next is empty and what to press.
    [[nodiscard]] static QString hintFor(bool running, bool standingBy, int matchCount,
                                         const std::optional<QueueEngine::ResumeOffer> &offer);
    // Below the last song of a review list, which plays with Up Next empty.
    [[nodiscard]] static QString lastOfReviewListHint();
    // The rating badge of a queued song: {text, tone ("stars"/"crowd"/"none"), help}.
    [[nodiscard]] static QVariantMap badge(const Track &track, std::optional<double> crowdScore);

    // Moves the row at `from` so that it ends up at `to` (both offsets in Up Next).
    Q_INVOKABLE void moveRow(int from, int to);
    Q_INVOKABLE void playNext(const QString &songID);
    Q_INVOKABLE void remove(const QString &songID);
    // A click on a row: shows the song in the this-song panel; "" shows the playing song.
    Q_INVOKABLE void select(const QString &songID);
    // The arrow keys: shows the next (+1) or previous (-1) row's song. Down from the
    // playing song (or a song outside Up Next) selects the first row; up from the first
    // row shows the playing song again; down at the last row stays. Returns the offset of
    // the row now shown, -1 for the playing song.
    Q_INVOKABLE int step(int by);
    Q_INVOKABLE void bannerAction();
    // A row came into view: its cover is loaded.
    Q_INVOKABLE void requestCover(const QString &songID);
    Q_INVOKABLE [[nodiscard]] QVariantList playingMenu() const;
    Q_INVOKABLE [[nodiscard]] QVariantList rowMenu(const QString &songID) const;
    // Runs a menu or hover action; returns a window to open, else "".
    Q_INVOKABLE QString run(const QString &action, const QString &songID);

signals:
    void changed();
    // The rows were replaced by a new list: the list shows its top again.
    void rowsReplaced();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    void upcomingChanged();
    [[nodiscard]] QStringList upcomingIDs() const;
    // The songs the rows show: Up Next, or while a start waits, the list it will play.
    [[nodiscard]] const QList<Track> &shownSongs() const;

    KeyedListModel *m_rows = nullptr;
    QString m_summary;
    QVariantMap m_banner;
    QString m_hint;
    bool m_dimmed = false;
    QVariantMap m_playing;
    QStringList m_lastIDs; // Up Next as the view last saw it
    bool m_replaced = false; // the engine replaced Up Next since the last rebuild
};
