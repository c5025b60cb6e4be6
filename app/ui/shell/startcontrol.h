#pragma once

#include "appmodelview.h"
#include "queueengine.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The header's start pill: which state the queue engine is in, as a title, colours, a
// tooltip, whether a click does anything and the right-click menu; and the actions that
// hand the player over to the engine. Everything is derived from the engine on each
// change; while a start waits, the countdown is re-read once a second.
class StartControl : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QColor textColour READ textColour NOTIFY changed)
    Q_PROPERTY(QColor fillColour READ fillColour NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    Q_PROPERTY(bool isButton READ isButton NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(QStringList menuItems READ menuItems NOTIFY changed)
    // The library-load indicators of the main window.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)

public:
    enum class State { waiting, standby, feeding, failed, resume, start };

    explicit StartControl(QObject *parent = nullptr);

    // The first rule that holds: waiting, standing by, running, failed, idle with a
    // resume offer, else start.
    [[nodiscard]] static State stateFor(bool waitingToStart, const QueueEngine::Status &status, bool hasResumeOffer);
    // "After song" without a target; else "In m:ss" of the rounded seconds left, never
    // below zero, minutes not carried into hours.
    [[nodiscard]] static QString countdownText(const std::optional<QDateTime> &startsAt, const QDateTime &now);
    [[nodiscard]] static QString resumeOfferText(const QueueEngine::ResumeOffer &offer, const QLocale &locale = QLocale());

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] QString stateName() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QColor textColour() const;
    [[nodiscard]] QColor fillColour() const;
    [[nodiscard]] QString tooltip() const;
    [[nodiscard]] bool isButton() const { return m_state != State::feeding; }
    [[nodiscard]] bool isEnabled() const;
    [[nodiscard]] QStringList menuItems() const;
    [[nodiscard]] bool loading() const;
    [[nodiscard]] QString loadError() const;

    // The pill's click: what the state's row says.
    Q_INVOKABLE void click();
    // A right-click menu item by its title.
    Q_INVOKABLE void choose(const QString &item);
    // The failure banner's Retry: loads the library again (outside the engine's chain).
    Q_INVOKABLE void retryLoad();

signals:
    void changed();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    [[nodiscard]] bool blocked() const;
    void startFromFilters();
    void startFresh();
    void startNow();
    void cancelStart();
    void takeOver();
    void resume();

    State m_state = State::start;
    QVariantList m_shown;
    QTimer m_tick;
};
