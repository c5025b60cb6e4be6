#include "lastfmkeysheet.h"

#include "appmodel.h"
#include "lastfm.h"
#include "lastfmlink.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

LastFmKeySheet::LastFmKeySheet(QObject *parent)
    : QObject(parent)
{
}

void LastFmKeySheet::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
    readSavedKey();
}

QCoro::Task<> LastFmKeySheet::readSavedKey()
{
    QPointer<LastFmKeySheet> self(this);
    LastFm *lastfm = m_model ? m_model->fetcher()->lastfm() : nullptr;
    if (!lastfm)
        co_return;
    const std::optional<QString> stored = co_await lastfm->storedKey();
    if (self)
        setSavedKey(stored);
}

void LastFmKeySheet::setKey(const QString &key)
{
    if (m_key == key)
        return;
    const bool could = canSave();
    m_key = key;
    emit keyChanged();
    if (could != canSave())
        emit canSaveChanged();
}

QString LastFmKeySheet::saveTitle() const { return m_checking ? u"Checking…"_s : u"Save"_s; }

void LastFmKeySheet::save()
{
    const QString trimmed = m_key.trimmed();
    if (trimmed.isEmpty() || m_checking || !m_model)
        return;
    setChecking(true);
    checkAndSave(trimmed);
}

QCoro::Task<> LastFmKeySheet::checkAndSave(QString key)
{
    // Runs to its end even when the sheet closes: an accepted key is still saved.
    QPointer<LastFmKeySheet> self(this);
    QPointer<LastFm> lastfm = m_model->fetcher()->lastfm();
    if (!lastfm)
        co_return;
    const LastFm::KeyCheck check = co_await lastfm->checkKey(key);
    if (self)
        setChecking(false);
    if (check.kind == LastFm::KeyCheck::Kind::rejected) {
        if (self)
            setStatus(Status::invalid, check.message);
        co_return;
    }
    QString failure;
    try {
        if (lastfm)
            co_await lastfm->saveKey(key);
    } catch (const Error &error) {
        failure = error.description();
    }
    if (!failure.isEmpty()) {
        if (self)
            setStatus(Status::failed, failure);
        co_return;
    }
    if (lastfm)
        lastfm->forgetKey();
    if (!self)
        co_return;
    setSavedKey(key);
    setKey(QString());
    if (check.kind == LastFm::KeyCheck::Kind::unchecked)
        setStatus(Status::savedUnchecked, check.message);
    else
        setStatus(Status::saved);
}

void LastFmKeySheet::removeKey()
{
    if (!m_model)
        return;
    if (LastFm *lastfm = m_model->fetcher()->lastfm()) {
        lastfm->removeKey();
        lastfm->forgetKey();
    }
    setSavedKey(std::nullopt);
    setStatus(Status::none);
}

QVariantList LastFmKeySheet::steps()
{
    const auto step = [](int number, const QString &text, const QString &linkTitle = {}, const QString &path = {}) {
        return QVariantMap{{u"number"_s, number},
                           {u"text"_s, text},
                           {u"linkTitle"_s, linkTitle},
                           {u"link"_s, path.isEmpty() ? QUrl() : LastFmLink::homePage().resolved(QUrl(path))}};
    };
    return {step(1, u"Sign in to Last.fm, or create a free account."_s, u"Open last.fm"_s, u"/login"_s),
            step(2,
                 u"Open the API account form. Enter an **Application name** (for example *Tavorin*) and a short "
                 "description; callback URL and homepage can stay empty. Click **Submit**."_s,
                 u"Open the API form"_s, u"/api/account/create"_s),
            step(3, u"Copy the **API key** it shows (32 letters and digits). You don't need the shared secret."_s),
            step(4, u"Paste it below and click **Save**. Tavorin checks it with Last.fm first."_s)};
}

QString LastFmKeySheet::statusText() const
{
    switch (m_status) {
    case Status::savedUnchecked:
        return u"Saved, but Last.fm couldn't be reached to check it ("_s + m_message + u")."_s;
    case Status::invalid:
        return u"Last.fm doesn't accept this key: "_s + m_message + u". Check that you copied the API key, not the shared secret."_s;
    case Status::failed:
        return u"Couldn't save: "_s + m_message;
    case Status::saved:
        return u"Saved. Crowd data is ready to fetch."_s;
    case Status::none:
        break;
    }
    if (m_savedKey)
        return u"A key is saved (ending in …"_s + m_savedKey->right(4) + u"). Paste a new one to replace it."_s;
    return u"No key saved yet."_s;
}

QString LastFmKeySheet::statusSymbol() const
{
    switch (m_status) {
    case Status::savedUnchecked:
        return u"exclamationmark.triangle.fill"_s;
    case Status::invalid:
    case Status::failed:
        return u"xmark.octagon.fill"_s;
    case Status::saved:
        return u"checkmark.circle.fill"_s;
    case Status::none:
        break;
    }
    return m_savedKey ? u"key.fill"_s : u"key"_s;
}

QString LastFmKeySheet::statusTone() const
{
    switch (m_status) {
    case Status::savedUnchecked:
        return u"amber"_s;
    case Status::invalid:
    case Status::failed:
        return u"red"_s;
    case Status::saved:
        return u"green"_s;
    case Status::none:
        break;
    }
    return m_savedKey ? u"secondary"_s : u"dim"_s;
}

void LastFmKeySheet::setChecking(bool on)
{
    if (m_checking == on)
        return;
    const bool could = canSave();
    m_checking = on;
    emit checkingChanged();
    if (could != canSave())
        emit canSaveChanged();
}

void LastFmKeySheet::setSavedKey(const std::optional<QString> &key)
{
    if (m_savedKey == key)
        return;
    m_savedKey = key;
    emit savedKeyChanged();
    emit statusChanged(); // the line without a status speaks of the saved key
}

void LastFmKeySheet::setStatus(Status status, const QString &message)
{
    if (m_status == status && m_message == message)
        return;
    m_status = status;
    m_message = message;
    emit statusChanged();
}
