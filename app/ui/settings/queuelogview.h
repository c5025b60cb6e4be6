#pragma once

#include "appmodelview.h"

#include "soundcheck.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <optional>

// The Log page: the sound check with its findings and Fix Sound, and the queue engine's
// activity log, live, with Copy. Checks and repairs are counted: the buttons come back
// only when the last one running has ended, and Fix Sound never starts while a check
// runs. A check or repair started here runs to its end when the window closes.
class QueueLogView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(QString logText READ logText NOTIFY linesChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkChanged)
    Q_PROPERTY(bool hasCheck READ hasCheck NOTIFY checkChanged)
    // {ok, text} per finding: the player's, then the computer's.
    Q_PROPERTY(QVariantList musicFindings READ musicFindings NOTIFY checkChanged)
    Q_PROPERTY(QVariantList macFindings READ macFindings NOTIFY checkChanged)
    // "Fix Sound will: …", or "" when the plan is empty.
    Q_PROPERTY(QString planText READ planText NOTIFY checkChanged)
    Q_PROPERTY(QString fixHelp READ fixHelp NOTIFY checkChanged)
    // Said under the findings when the last check gave up waiting for the player; "" otherwise.
    Q_PROPERTY(QString gaveUpText READ gaveUpText NOTIFY checkChanged)

public:
    explicit QueueLogView(QObject *parent = nullptr);

    [[nodiscard]] QStringList lines() const { return m_lines; }
    [[nodiscard]] QString logText() const;
    [[nodiscard]] bool checking() const { return m_running > 0; }
    [[nodiscard]] bool hasCheck() const { return m_check.has_value(); }
    [[nodiscard]] QVariantList musicFindings() const { return findings(false); }
    [[nodiscard]] QVariantList macFindings() const { return findings(true); }
    [[nodiscard]] QString planText() const;
    [[nodiscard]] QString fixHelp() const;
    [[nodiscard]] static QString fixHelp(const std::optional<SoundCheck> &check);
    [[nodiscard]] static QString planText(const std::optional<SoundCheck> &check);
    [[nodiscard]] const std::optional<SoundCheck> &check() const { return m_check; }
    [[nodiscard]] QString gaveUpText() const;
    [[nodiscard]] static QString gaveUpText(std::chrono::milliseconds waited);

    // The page came on screen: one check, unless a result is already held.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void checkAgain();
    Q_INVOKABLE void fixSound();
    // Puts the log on the clipboard, lines joined by line breaks ("" when empty).
    Q_INVOKABLE void copy() const;

    // Runs a check the way the page does (tests replace the probe).
    void setProbe(std::function<QCoro::Task<SoundCheck>()> probe) { m_probe = std::move(probe); }
    // How long a check waits for the player before it gives up and shows the player as not
    // responding (the computer's side is read on its own then).
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    static constexpr std::chrono::milliseconds defaultTimeout{10000};

signals:
    void linesChanged();
    void checkChanged();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    [[nodiscard]] QVariantList findings(bool mac) const;
    void runCheck();
    void finishCheck(const SoundCheck &result, bool gaveUp);
    QCoro::Task<> runFix();
    void started();
    void ended(const SoundCheck &result);

    QStringList m_lines;
    std::optional<SoundCheck> m_check;
    int m_running = 0;
    bool m_gaveUp = false;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    std::function<QCoro::Task<SoundCheck>()> m_probe;
};
