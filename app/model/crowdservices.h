#pragma once

#include "crowdfetcher.h"
#include "crowdmodel.h"
#include "crowdstore.h"
#include "vibesuggestions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>
#include <QStringList>

#include <optional>

class AppModel;
class Clock;

// The crowd side of the library: the store of crowd records and scores, the batch fetcher
// with its Last.fm and iTunes Search clients, and the look-ups of the songs about to play.
// The model reaches crowd data only through these.

// The crowd fetcher with its own Last.fm client (key in the keyring) and iTunes Search
// client, on the app's service addresses (a loopback stand-in when TAVORIN_WEB_BASE names one).
[[nodiscard]] CrowdFetcher *makeCrowdFetcher(Clock *clock, QObject *parent);

// Crowd look-ups of the playing song and the next three of Up Next while the user wants
// them ("crowdAsSongsPlay"), and of single songs the user asks for; one song at a time,
// through the fetcher's single-song fetch.
class CrowdLookAhead : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOn READ isOn WRITE setOn NOTIFY isOnChanged)
    Q_PROPERTY(QStringList inFlight READ inFlightList NOTIFY inFlightChanged)
    Q_PROPERTY(QStringList queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(QString offerFor READ offerForText NOTIFY offerForChanged)
public:
    using QObject::QObject;

    static constexpr int upcomingCount = 3;

    [[nodiscard]] bool isOn() const;
    void setOn(bool on);
    [[nodiscard]] const QSet<QString> &inFlight() const { return m_inFlight; }
    [[nodiscard]] const QHash<QString, QString> &failures() const { return m_failures; }
    [[nodiscard]] const std::optional<QString> &offerFor() const { return m_offerFor; }
    [[nodiscard]] const QStringList &queue() const { return m_queue; }
    [[nodiscard]] const QSet<QString> &manual() const { return m_manual; }
    [[nodiscard]] bool isRunning() const { return m_running; }
    // Ends when the last look-up started so far has ended (tests wait on it).
    [[nodiscard]] bool isIdle() const { return !m_running && m_pendingChecks == 0; }

    // At a change of the playing song: the offer follows the song; with the setting on and
    // a key stored, the playing song and the next three without Last.fm data are queued.
    void songChanged(AppModel &model);
    // The user asked for the song by hand: it shows as in flight from now on, while the
    // key is read and while it waits its turn behind other look-ups, until its own ends.
    // Either lookUpNow or withdraw follows.
    void markAsked(const QString &id);
    // The asked song is not looked up after all (no key stored).
    void withdraw(const QString &id);
    // A song the user asked for, ahead of all others, whatever the setting.
    void lookUpNow(const QString &id, AppModel &model);
    void clearOffer();
    [[nodiscard]] bool wantsLookUp(const QString &id, const AppModel &model) const;

signals:
    void isOnChanged();
    void inFlightChanged();
    void failuresChanged();
    void offerForChanged();
    void queueChanged();
    void idle();

private:
    QCoro::Task<> queueCandidates(QPointer<AppModel> model, QStringList candidates);
    void pump(AppModel &model);
    QCoro::Task<> run(QPointer<AppModel> model);
    void setOfferFor(const std::optional<QString> &id);
    void setQueue(const QStringList &queue);
    // The song shows as in flight; or no longer, unless it is still asked for, queued by
    // hand or being looked up.
    void showInFlight(const QString &id);
    void dropInFlight(const QString &id);
    [[nodiscard]] QStringList inFlightList() const { return m_inFlight.values(); }
    [[nodiscard]] QString offerForText() const { return m_offerFor.value_or(QString()); }

    QSet<QString> m_inFlight;
    QHash<QString, QString> m_failures;
    std::optional<QString> m_offerFor;
    QStringList m_queue;
    QSet<QString> m_manual;
    QSet<QString> m_asked; // asked for by hand, its key still being read
    std::optional<QString> m_fetching; // the song whose look-up is under way
    bool m_running = false;
    int m_pendingChecks = 0;
};
