#pragma once

#include "appmodelview.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

struct VibeSuggestion;

// The this-song panel's one line about Claude's vibe suggestions for the shown library
// song: the wand that turns look-up as songs play on and off, and exactly one of the
// look-up progress, the open suggestions with Accept All, or a status line with the one
// or two buttons that fit.
class ClaudeStripView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // The library song the strip is drawn for; "" for none.
    Q_PROPERTY(QString songID READ songID NOTIFY changed)
    Q_PROPERTY(bool on READ on NOTIFY changed)
    Q_PROPERTY(QString wandHelp READ wandHelp NOTIFY changed)
    // "progress", "suggestions" or "status".
    Q_PROPERTY(QString mode READ mode NOTIFY changed)
    // Each a suggestion pill's {name, dots, help, status, look} and its name key.
    Q_PROPERTY(QVariantList suggestions READ suggestions NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // "orange" or "tertiary".
    Q_PROPERTY(QString statusTone READ statusTone NOTIFY changed)
    // Each {text, action}.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
    Q_PROPERTY(QVariantList menu READ menu NOTIFY changed)
    Q_PROPERTY(bool hasKey READ hasKey WRITE setHasKey NOTIFY changed)

public:
    // The song's last look-up, as the status rows read it.
    struct LastLookup
    {
        QDate date;
        bool webSearch = false;
        QString knows; // "song", "artist_only" or "no"
    };
    struct Inputs
    {
        bool hasKey = true;
        bool on = false;
        bool webSearchOff = false;
        std::optional<QString> failure;
        std::optional<QString> paused;
        bool offered = false; // the offer to look up as songs play stands for this song
        bool queued = false;
        QString skipReason; // "hasVibes", "underFour" or ""
        bool hasRecord = false;
        std::optional<LastLookup> last;
        QString summary;
        QDate today;
    };
    // {text, tone, buttons: [{text, action}]}.
    [[nodiscard]] static QVariantMap status(const Inputs &in);
    // "Claude suggested A, B · you added 1, rejected 1". `state` gives a suggestion's
    // name state on the song: "untagged", "library", "has" or "isNot".
    [[nodiscard]] static QString summary(const QList<VibeSuggestion> &suggestions,
                                         const std::function<QString(const QString &name)> &state);

    explicit ClaudeStripView(QObject *parent = nullptr);

    [[nodiscard]] bool shown() const { return !m_songID.isEmpty(); }
    [[nodiscard]] QString songID() const { return m_songID; }
    [[nodiscard]] bool on() const { return m_on; }
    [[nodiscard]] QString wandHelp() const;
    [[nodiscard]] QString mode() const { return m_mode; }
    [[nodiscard]] QVariantList suggestions() const { return m_suggestions; }
    [[nodiscard]] QString statusText() const { return m_status.value(QStringLiteral("text")).toString(); }
    [[nodiscard]] QString statusTone() const { return m_status.value(QStringLiteral("tone")).toString(); }
    [[nodiscard]] QVariantList buttons() const { return m_status.value(QStringLiteral("buttons")).toList(); }
    [[nodiscard]] QVariantList menu() const;
    [[nodiscard]] bool hasKey() const { return m_hasKey; }
    void setHasKey(bool on);

    Q_INVOKABLE void toggleOn();
    // A suggestion pill's accept and reject and Accept All act on the song the strip is
    // drawn for, and only while the model still shows it.
    Q_INVOKABLE void accept(const QString &key);
    Q_INVOKABLE void reject(const QString &name);
    Q_INVOKABLE void acceptAll();
    // Runs a button's or the menu's action; returns a window to open ("vibes",
    // "settings"), else "".
    Q_INVOKABLE QString run(const QString &action);
    // The same for the song the menu was opened for: its look-ups are that song's.
    Q_INVOKABLE QString run(const QString &action, const QString &songID);

signals:
    void changed();

private:
    void attach(AppModel &model) override;
    void rebuild() override;
    [[nodiscard]] bool showsDrawnSong() const;

    QString m_songID;
    bool m_on = false;
    QString m_mode;
    QVariantList m_suggestions;
    QVariantMap m_status;
    bool m_hasKey = true;
};
