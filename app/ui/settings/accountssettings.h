#pragma once

#include "appmodelview.h"

#include <QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

class ClaudeAPI;
class SecretStore;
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
    Q_PROPERTY(bool lastFMLocked READ lastFMLocked NOTIFY changed)
    Q_PROPERTY(bool claudeStored READ claudeStored NOTIFY changed)
    Q_PROPERTY(QString claudeStatus READ claudeStatus NOTIFY changed)
    Q_PROPERTY(QString claudeButton READ claudeButton NOTIFY changed)
    Q_PROPERTY(QString claudeError READ claudeError NOTIFY changed)
    Q_PROPERTY(bool claudeLocked READ claudeLocked NOTIFY changed)
    // The page shows that service's key sheet.
    Q_PROPERTY(bool showingLastFM READ showingLastFM NOTIFY changed)
    Q_PROPERTY(bool showingClaude READ showingClaude NOTIFY changed)
    // A read or removal is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit AccountsSettings(QObject *parent = nullptr);

    // "Key saved (…abcd)" or "No key"; "Keyring locked" when a locked keyring hid the key.
    [[nodiscard]] static QString keyStatusText(const std::optional<QString> &key, bool locked = false);

    [[nodiscard]] bool crowdOn() const;
    void setCrowdOn(bool on);
    [[nodiscard]] bool lastFMStored() const { return m_lastFM.key.has_value(); }
    [[nodiscard]] QString lastFMStatus() const { return keyStatusText(m_lastFM.key, m_lastFM.locked); }
    [[nodiscard]] QString lastFMButton() const;
    [[nodiscard]] QString lastFMError() const { return errorText(m_lastFM); }
    [[nodiscard]] bool claudeStored() const { return m_claude.key.has_value(); }
    [[nodiscard]] QString claudeStatus() const { return keyStatusText(m_claude.key, m_claude.locked); }
    [[nodiscard]] QString claudeButton() const;
    [[nodiscard]] QString claudeError() const { return errorText(m_claude); }
    [[nodiscard]] bool lastFMLocked() const { return !m_lastFM.key && m_lastFM.locked; }
    [[nodiscard]] bool claudeLocked() const { return !m_claude.key && m_claude.locked; }
    [[nodiscard]] bool showingLastFM() const { return m_lastFM.showing; }
    [[nodiscard]] bool showingClaude() const { return m_claude.showing; }
    [[nodiscard]] bool busy() const { return m_pending > 0; }

    // The stores the page works with (the model's unless a test gives others).
    void setStores(LastFm *lastFM, ClaudeAPI *claude);
    // Asks whether the keyring is locked (the desktop's keyring unless a test gives another).
    void setLockCheck(std::function<QCoro::Task<bool>()> check) { m_lockCheck = std::move(check); }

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
    static inline const QString lockedText = QStringLiteral(
        "The keyring is locked, so Tavorin cannot see or remove a key stored there. Unlock the keyring "
        "(your login password usually does) and open this page again.");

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
        // The keyring answered nothing because it is locked.
        bool locked = false;
    };
    [[nodiscard]] static QString errorText(const Key &slot) { return slot.locked ? lockedText : slot.error; }
    QCoro::Task<> readKey(Key &slot, QCoro::Task<std::optional<QString>> stored);
    void setShowing(Key &slot, bool on);
    void run(QCoro::Task<> task);
    QCoro::Task<> read(bool lastFM, bool claude);
    QCoro::Task<> removeLastFMKey();
    QCoro::Task<> removeClaudeKey();
    void setKey(Key &slot, const std::optional<QString> &key);

    QPointer<LastFm> m_lastFMStore;
    QPointer<ClaudeAPI> m_claudeStore;
    bool m_ownStores = false;
    SecretStore *m_keyring;
    std::function<QCoro::Task<bool>()> m_lockCheck;
    Key m_lastFM;
    Key m_claude;
    int m_pending = 0;
};
