#pragma once

#include "appmodelview.h"

#include <QCoroTask>
#include <QPointer>
#include <optional>

class ClaudeAPI;
class LastFm;

// The Accounts page: for Last.fm and Claude whether a key is stored (shown by its last
// four characters only), the set-up and remove actions, and the crowd look-ups as songs
// play. The page shows each service's key sheet itself. The keys are read from the
// keyring when the page is made, after each key sheet closes (its own or the main
// window's) and after each removal, so the page shows what the keyring holds; a removal
// the keyring refused is said so.
class AccountsSettings : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool crowdOn READ crowdOn WRITE setCrowdOn NOTIFY changed)
    Q_PROPERTY(bool lastFMStored READ lastFMStored NOTIFY changed)
    Q_PROPERTY(QString lastFMStatus READ lastFMStatus NOTIFY changed)
    Q_PROPERTY(QString lastFMButton READ lastFMButton NOTIFY changed)
    Q_PROPERTY(QString lastFMError READ lastFMError NOTIFY changed)
    Q_PROPERTY(bool claudeStored READ claudeStored NOTIFY changed)
    Q_PROPERTY(QString claudeStatus READ claudeStatus NOTIFY changed)
    Q_PROPERTY(QString claudeButton READ claudeButton NOTIFY changed)
    Q_PROPERTY(QString claudeError READ claudeError NOTIFY changed)
    // The page shows that service's key sheet.
    Q_PROPERTY(bool showingLastFM READ showingLastFM NOTIFY changed)
    Q_PROPERTY(bool showingClaude READ showingClaude NOTIFY changed)
    // A read or removal is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit AccountsSettings(QObject *parent = nullptr);

    // "Key saved (…abcd)" or "No key".
    [[nodiscard]] static QString keyStatusText(const std::optional<QString> &key);

    [[nodiscard]] bool crowdOn() const;
    void setCrowdOn(bool on);
    [[nodiscard]] bool lastFMStored() const { return m_lastFM.key.has_value(); }
    [[nodiscard]] QString lastFMStatus() const { return keyStatusText(m_lastFM.key); }
    [[nodiscard]] QString lastFMButton() const;
    [[nodiscard]] QString lastFMError() const { return m_lastFM.error; }
    [[nodiscard]] bool claudeStored() const { return m_claude.key.has_value(); }
    [[nodiscard]] QString claudeStatus() const { return keyStatusText(m_claude.key); }
    [[nodiscard]] QString claudeButton() const;
    [[nodiscard]] QString claudeError() const { return m_claude.error; }
    [[nodiscard]] bool showingLastFM() const { return m_lastFM.showing; }
    [[nodiscard]] bool showingClaude() const { return m_claude.showing; }
    [[nodiscard]] bool busy() const { return m_pending > 0; }

    // The stores the page works with (the model's unless a test gives others).
    void setStores(LastFm *lastFM, ClaudeAPI *claude);

    // Reads both keys from the keyring again.
    Q_INVOKABLE void reload();
    // Shows the service's key sheet.
    Q_INVOKABLE void setUpLastFM();
    Q_INVOKABLE void setUpClaude();
    // The sheet went away: the keyring is read again.
    Q_INVOKABLE void lastFMSheetClosed();
    Q_INVOKABLE void claudeSheetClosed();
    Q_INVOKABLE void removeLastFM();
    Q_INVOKABLE void removeClaude();

    static inline const QString removeFailedText = QStringLiteral(
        "The keyring did not remove the key. Unlock the keyring and try again.");

signals:
    void changed();

protected:
    void attach(AppModel &model) override;
    void rebuild() override {}

private:
    struct Key
    {
        // Only the last four characters are kept: the page never holds a whole key.
        std::optional<QString> key;
        QString error;
        bool showing = false;
    };
    void setShowing(Key &slot, bool on);
    void run(QCoro::Task<> task);
    QCoro::Task<> read(bool lastFM, bool claude);
    QCoro::Task<> removeLastFMKey();
    QCoro::Task<> removeClaudeKey();
    void setKey(Key &slot, const std::optional<QString> &key);

    QPointer<LastFm> m_lastFMStore;
    QPointer<ClaudeAPI> m_claudeStore;
    bool m_ownStores = false;
    Key m_lastFM;
    Key m_claude;
    int m_pending = 0;
};
