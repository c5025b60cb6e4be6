/*
 * Reads whether a Last.fm and a Claude key are stored, keeps a short tail of each for display, and
 * removes them on request, using the stores that attach or setStores supplied. Reads and removals
 * are coroutines started through run; each counts in m_pending while under way, and changed tells
 * the page to read its properties again. A coroutine can outlive the page, so after a co_await a
 * QPointer to the page is checked before members are touched. Both services follow the same path,
 * each with its own Key slot.
 */
#include "accountssettings.h"

#include "appmodel.h"
#include "claudeapi.h"
#include "crowdfetcher.h"
#include "crowdservices.h"
#include "lastfm.h"
#include "secretstore.h"

namespace {
constexpr int shownCharacters = 4;
}

// The default lock check uses m_keyring only when called, so setLockCheck can replace it before
// any key is found missing.
AccountsSettings::AccountsSettings(QObject *parent)
    : AppModelView(parent), m_keyring(new SecretStore(this)), m_lockCheck([this] { return m_keyring->keyringLocked(); })
{
}

// QCoro tasks start at once, so the work up to the first suspension is already done here; the
// empty callback has nothing left to do.
void AccountsSettings::run(QCoro::Task<> task) { QCoro::connect(std::move(task), this, [] {}); }

QString AccountsSettings::keyStatusText(const std::optional<QString> &key, bool locked)
{
    // A key that was read wins over the lock flag, so locked matters only when there is no key.
    if (!key && locked)
        return QStringLiteral("Keyring locked");
    if (!key)
        return QStringLiteral("No key");
    // The slots already hold just the tail, and cutting again changes nothing: "wxyzabcd" and
    // "abcd" both give "abcd" here.
    return QStringLiteral("Key saved (\u2026") + key->right(shownCharacters) + QStringLiteral(")");
}

void AccountsSettings::attach(AppModel &model)
{
    connect(model.crowdAhead(), &CrowdLookAhead::isOnChanged, this, &AccountsSettings::changed);
    // A key sheet of the main window closing: the keyring may hold another key now.
    connect(&model, &AppModel::showingLastFMKeyChanged, this, [this] {
        // The signal comes for opening as well as closing; only the closed state starts a read,
        // and only of that service's key.
        if (m_model && !m_model->showingLastFMKey())
            run(read(true, false));
    });
    connect(&model, &AppModel::showingClaudeKeyChanged, this, [this] {
        if (m_model && !m_model->showingClaudeKey())
            run(read(false, true));
    });
    // Stores given through setStores before the model arrives are kept; otherwise the model's
    // would replace them.
    if (!m_ownStores) {
        m_lastFMStore = model.fetcher()->lastfm();
        m_claudeStore = model.claude();
    }
    reload();
}

void AccountsSettings::setStores(LastFm *lastFM, ClaudeAPI *claude)
{
    m_ownStores = true;
    m_lastFMStore = lastFM;
    m_claudeStore = claude;
    reload();
}

bool AccountsSettings::crowdOn() const { return m_model && m_model->crowdAhead()->isOn(); }

void AccountsSettings::setCrowdOn(bool on)
{
    if (!m_model || on == crowdOn())
        return;
    // Without a Last.fm key the model raises its key sheet and stores nothing.
    m_model->setCrowdAsSongsPlay(on);
    // Sent even when the model stored nothing, so the switch goes back to what crowdOn reads.
    emit changed();
}

QString AccountsSettings::lastFMButton() const
{
    return lastFMStored() ? QStringLiteral("Change Key\u2026") : QStringLiteral("Set Up Last.fm Key\u2026");
}

QString AccountsSettings::claudeButton() const
{
    return claudeStored() ? QStringLiteral("Change Key\u2026") : QStringLiteral("Set Up Claude Key\u2026");
}

void AccountsSettings::reload() { run(read(true, true)); }

void AccountsSettings::setKey(Key &slot, const std::optional<QString> &key)
{
    slot.key = key ? std::optional<QString>(key->right(shownCharacters)) : std::nullopt;
}

QCoro::Task<> AccountsSettings::readKey(Key &slot, QCoro::Task<std::optional<QString>> stored)
{
    // slot refers to a member of the page, so it may be used only after self is checked; the task
    // is taken by value and lives in this coroutine's frame.
    QPointer<AccountsSettings> self(this);
    const std::optional<QString> key = co_await std::move(stored);
    if (!self)
        co_return;
    // Nothing read may be a locked keyring, not a missing key: asked apart, since a read
    // whose unlock prompt was dismissed answers exactly like one that found nothing.
    bool locked = false;
    if (!key)
        locked = co_await m_lockCheck();
    if (!self)
        co_return;
    // Key and lock flag are written together once both answers are in, so the page never sees a
    // new key beside an old flag.
    setKey(slot, key);
    slot.locked = locked;
}

QCoro::Task<> AccountsSettings::read(bool lastFM, bool claude)
{
    QPointer<AccountsSettings> self(this);
    // A count, not a flag, because reads can overlap: with two under way it is 2, and busy stays
    // true until the second one ends.
    ++m_pending;
    emit changed();
    if (lastFM && m_lastFMStore) {
        co_await readKey(m_lastFM, m_lastFMStore->storedKey());
        if (!self)
            co_return;
    } else if (lastFM) {
        // With no store to ask, the slot is emptied rather than left showing the tail of an
        // earlier key.
        setKey(m_lastFM, std::nullopt);
        m_lastFM.locked = false;
    }
    if (claude && m_claudeStore) {
        co_await readKey(m_claude, m_claudeStore->storedKey());
        if (!self)
            co_return;
    } else if (claude) {
        setKey(m_claude, std::nullopt);
        m_claude.locked = false;
    }
    --m_pending;
    emit changed();
}

void AccountsSettings::setShowing(Key &slot, bool on)
{
    if (slot.showing == on)
        return;
    slot.showing = on;
    emit changed();
}

void AccountsSettings::setUpLastFM() { setShowing(m_lastFM, true); }
void AccountsSettings::setUpClaude() { setShowing(m_claude, true); }

void AccountsSettings::lastFMSheetClosed()
{
    setShowing(m_lastFM, false);
    run(read(true, false));
}

void AccountsSettings::claudeSheetClosed()
{
    setShowing(m_claude, false);
    run(read(false, true));
}

void AccountsSettings::removeLastFM() { run(removeLastFMKey()); }
void AccountsSettings::removeClaude() { run(removeClaudeKey()); }

// Each store reports a removal that happened; no report means the keyring kept the key.
QCoro::Task<> AccountsSettings::removeLastFMKey()
{
    QPointer<AccountsSettings> self(this);
    QPointer<LastFm> store = m_lastFMStore;
    if (!store)
        co_return;
    ++m_pending;
    m_lastFM.error.clear();
    emit changed();
    bool removed = false;
    // The signal tells whether a key is stored, so only a report of false counts as removed. The
    // lambda writes to a local of this coroutine and must be disconnected before the frame ends;
    // if the page is gone, its connections went with it.
    const auto watch = connect(store, &LastFm::keyChanged, this, [&removed](bool stored) { removed = !stored; });
    co_await store->removeKey();
    if (!self)
        co_return;
    disconnect(watch);
    if (store)
        store->forgetKey(); // the next request reads the keyring again
    // If the read below finds the keyring locked, errorText shows the locked text instead of this
    // one.
    m_lastFM.error = removed ? QString() : removeFailedText;
    // read raises the count again before it sends changed, so the page sees no idle moment between
    // removal and read.
    --m_pending;
    co_await read(true, false);
}

// Takes the same steps as removeLastFMKey, with deleteKey as the removal and no forgetKey call
// after it.
QCoro::Task<> AccountsSettings::removeClaudeKey()
{
    QPointer<AccountsSettings> self(this);
    QPointer<ClaudeAPI> store = m_claudeStore;
    if (!store)
        co_return;
    ++m_pending;
    m_claude.error.clear();
    emit changed();
    bool removed = false;
    const auto watch = connect(store, &ClaudeAPI::keyChanged, this, [&removed](bool stored) { removed = !stored; });
    co_await store->deleteKey();
    if (!self)
        co_return;
    disconnect(watch);
    m_claude.error = removed ? QString() : removeFailedText;
    --m_pending;
    co_await read(false, true);
}
