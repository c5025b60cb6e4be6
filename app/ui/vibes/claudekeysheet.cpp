#include "claudekeysheet.h"

#include "claudeapi.h"

#include <QUrl>
#include <QVariantMap>

using namespace Qt::StringLiterals;

ClaudeKeySheet::ClaudeKeySheet(QObject *parent)
    : QObject(parent)
{
}

void ClaudeKeySheet::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
    readSavedKey();
}

QCoro::Task<> ClaudeKeySheet::readSavedKey()
{
    QPointer<ClaudeKeySheet> self(this);
    QPointer<ClaudeAPI> api = m_model ? m_model->claude() : nullptr;
    if (!api)
        co_return;
    const std::optional<QString> stored = co_await api->storedKey();
    if (self)
        setSavedKey(stored);
}

void ClaudeKeySheet::setKey(const QString &key)
{
    if (m_key == key)
        return;
    const bool could = canSave();
    m_key = key;
    emit keyChanged();
    if (could != canSave())
        emit canSaveChanged();
}

QString ClaudeKeySheet::saveTitle() const { return m_checking ? u"Checking…"_s : u"Save"_s; }

void ClaudeKeySheet::save()
{
    const QString trimmed = m_key.trimmed();
    if (trimmed.isEmpty() || m_checking || !m_model || !m_model->claude())
        return;
    setChecking(true);
    checkAndSave(trimmed);
}

QCoro::Task<> ClaudeKeySheet::checkAndSave(QString key)
{
    // Runs to its end even when the sheet closes: a key that works is still stored.
    QPointer<ClaudeKeySheet> self(this);
    QPointer<ClaudeAPI> api = m_model->claude();
    const ClaudeAPI::KeyCheck check = co_await api->checkKey(key);
    if (self)
        setChecking(false);
    using Outcome = ClaudeAPI::KeyCheck::Outcome;
    if (check.outcome == Outcome::refused) {
        if (self)
            setStatus(Status::invalid, check.message);
        co_return;
    }
    if (self) {
        if (check.outcome == Outcome::unchecked)
            setStatus(Status::savedUnchecked, check.message);
        else
            setStatus(Status::saved);
    }
    QString failure;
    try {
        if (api)
            co_await api->saveKey(key);
        else
            failure = u"Tavorin is closing."_s;
    } catch (const Error &error) {
        failure = error.description();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        setStatus(Status::failed, failure);
        co_return;
    }
    setSavedKey(key);
    setKey(QString());
}

void ClaudeKeySheet::removeKey()
{
    if (m_model && m_model->claude())
        m_model->claude()->deleteKey();
    setSavedKey(std::nullopt);
    setStatus(Status::none);
}

QString ClaudeKeySheet::placeholder()
{
    return u"Paste your Anthropic API key ("_s + QLatin1String(keyPrefix) + u"…)"_s;
}

QVariantList ClaudeKeySheet::steps()
{
    const QString host = ClaudeAPI::consoleHost();
    const auto step = [&host](int number, const QString &text, const QString &linkTitle = {},
                              const QString &path = {}) {
        QUrl link;
        if (!linkTitle.isEmpty()) {
            link.setScheme(u"https"_s);
            link.setHost(host);
            link.setPath(path.isEmpty() ? u"/"_s : path);
        }
        return QVariantMap{{u"number"_s, number}, {u"text"_s, text}, {u"linkTitle"_s, linkTitle}, {u"link"_s, link}};
    };
    return {step(1, u"Sign in to the Anthropic Console, or create an account (email and phone)."_s,
                 u"Open "_s + host),
            step(2,
                 u"Add credit under **Billing**: buy a small amount, for example $5. Without credit every lookup "
                 "fails. You can also set a monthly limit there."_s,
                 u"Open Billing"_s, u"/settings/billing"_s),
            step(3,
                 u"Under **API Keys**, click **Create Key**, name it *Tavorin* and copy it (it starts with *"_s
                     + QLatin1String(keyPrefix) + u"* and is shown only once)."_s,
                 u"Open API Keys"_s, u"/settings/keys"_s),
            step(4, u"Paste it below and click **Save**. Tavorin checks it with Anthropic first."_s)};
}

QString ClaudeKeySheet::statusText() const
{
    switch (m_status) {
    case Status::savedUnchecked:
        return u"Saved, but Anthropic couldn't be reached to check it ("_s + m_message + u")."_s;
    case Status::invalid:
        return u"Anthropic doesn't accept this key: "_s + m_message
            + u". Check that you copied the whole key and that the account has credit."_s;
    case Status::failed: return u"Couldn't save: "_s + m_message;
    case Status::saved: return u"Saved. The key works: Claude can suggest vibes."_s;
    case Status::none: break;
    }
    if (m_savedKey)
        return u"A key is saved (ending in …"_s + m_savedKey->right(4) + u"). Paste a new one to replace it."_s;
    return u"No key saved yet."_s;
}

QString ClaudeKeySheet::statusSymbol() const
{
    switch (m_status) {
    case Status::savedUnchecked: return u"exclamationmark.triangle.fill"_s;
    case Status::invalid:
    case Status::failed: return u"xmark.octagon.fill"_s;
    case Status::saved: return u"checkmark.circle.fill"_s;
    case Status::none: break;
    }
    return m_savedKey ? u"key.fill"_s : u"key"_s;
}

QString ClaudeKeySheet::statusTone() const
{
    switch (m_status) {
    case Status::savedUnchecked: return u"amber"_s;
    case Status::invalid:
    case Status::failed: return u"red"_s;
    case Status::saved: return u"green"_s;
    case Status::none: break;
    }
    return m_savedKey ? u"secondary"_s : u"dim"_s;
}

void ClaudeKeySheet::setChecking(bool on)
{
    if (m_checking == on)
        return;
    const bool could = canSave();
    m_checking = on;
    emit checkingChanged();
    if (could != canSave())
        emit canSaveChanged();
}

void ClaudeKeySheet::setSavedKey(const std::optional<QString> &key)
{
    if (m_savedKey == key)
        return;
    m_savedKey = key;
    emit savedKeyChanged();
    emit statusChanged(); // the line without a status speaks of the saved key
}

void ClaudeKeySheet::setStatus(Status status, const QString &message)
{
    if (m_status == status && m_message == message)
        return;
    m_status = status;
    m_message = message;
    emit statusChanged();
}
