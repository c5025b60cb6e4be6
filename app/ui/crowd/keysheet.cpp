/*
 * Takes a pasted key through the service's check and into its store, and words the status line
 * along the way. save() raises the checking flag and starts checkAndSave, which reports back
 * through the private setters; those emit only when a value really changes. The coroutines may
 * outlive the sheet, so after a wait they test a QPointer to it before they touch its members.
 * Status texts, symbols and tones are worked out on each read from the status, its message and the
 * saved key.
 */
#include "keysheet.h"

#include "error.h"

#include <QUrl>
#include <QVariantMap>

using namespace Qt::StringLiterals;

KeySheet::KeySheet(Texts texts, QObject *parent) : QObject(parent), m_texts(std::move(texts)) {}

QVariantMap KeySheet::step(int number, const QString &text, const QString &linkTitle, const QUrl &link)
{
    // Without a title the link is dropped even when one was passed, so the view never gets a link
    // with nothing to label it.
    return {{u"number"_s, number},
            {u"text"_s, text},
            {u"linkTitle"_s, linkTitle},
            {u"link"_s, linkTitle.isEmpty() ? QUrl() : link}};
}

void KeySheet::setModel(AppModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    emit modelChanged();
    // Not awaited: the sheet is usable at once, and the stored key shows up later through
    // setSavedKey.
    readSavedKey();
}

QCoro::Task<> KeySheet::readSavedKey()
{
    QPointer<KeySheet> self(this);
    const std::optional<Service> client = service();
    if (!client || !client->client)
        co_return;
    const std::optional<QString> stored = co_await client->read();
    if (self)
        setSavedKey(stored);
}

void KeySheet::setKey(const QString &key)
{
    if (m_key == key)
        return;
    // canSave() depends on m_key, so it is read on both sides of the change. Going from blank to
    // "a" emits both signals; going from "a" to "ab" emits keyChanged alone.
    const bool could = canSave();
    m_key = key;
    emit keyChanged();
    if (could != canSave())
        emit canSaveChanged();
}

QString KeySheet::saveTitle() const
{
    if (!m_checking)
        return u"Save"_s;
    return m_status == Status::storing ? u"Saving…"_s : u"Checking…"_s;
}

void KeySheet::save()
{
    // Pasted text often carries spaces or a line break; the trimmed copy is what gets checked and
    // stored. A save already under way makes this call do nothing.
    const QString trimmed = m_key.trimmed();
    if (trimmed.isEmpty() || m_checking)
        return;
    if (const std::optional<Service> client = service(); !client || !client->client)
        return;
    // Raised before the coroutine starts, so a second click stops at the test above.
    setChecking(true);
    checkAndSave(trimmed);
}

QCoro::Task<> KeySheet::checkAndSave(QString key)
{
    QPointer<KeySheet> self(this);
    // The copy lives in the coroutine's frame and keeps the callbacks usable after the sheet is
    // gone; service() itself needs the sheet, so it is asked before the first wait. save() has
    // already made sure that it holds a value.
    const Service client = *service();
    const Check check = co_await client.check(key);
    if (check.outcome == Check::Outcome::refused || check.outcome == Check::Outcome::refusedHere) {
        if (self) {
            setChecking(false);
            setStatus(check.outcome == Check::Outcome::refused ? Status::invalid : Status::refusedHere, check.message);
        }
        co_return;
    }
    // A locked keyring asks for the desktop's password now: the sheet says what it waits
    // for instead of keeping an earlier line.
    if (self) {
        // m_checking stays true here, so setChecking would emit nothing, yet saveTitle() now reads
        // "Saving…" instead of "Checking…".
        setStatus(Status::storing);
        emit checkingChanged(); // the button's title
    }
    // Both a client that is gone and a refused write leave their reason here, so the two end in
    // the same failed status below.
    QString failure;
    try {
        if (client.client)
            co_await client.store(key);
        else
            failure = u"Tavorin is closing."_s;
    } catch (const Error &error) {
        failure = error.description();
    }
    // The store has finished by now; only the sheet's own state is left to update.
    if (!self)
        co_return;
    setChecking(false);
    // Told once the keyring has answered, so "Saved" never stands for a key not stored.
    if (!failure.isEmpty()) {
        setStatus(Status::failed, failure);
        co_return;
    }
    // The field is emptied only after a successful store, so a failed one leaves the key there for
    // another try.
    setSavedKey(key);
    setKey(QString());
    if (check.outcome == Check::Outcome::unchecked)
        setStatus(Status::savedUnchecked, check.message);
    else
        setStatus(Status::saved);
}

void KeySheet::removeKey()
{
    if (const std::optional<Service> client = service(); client && client->client)
        client->remove();
    // Clearing the status as well lets the line fall back to "No key saved yet."
    setSavedKey(std::nullopt);
    setStatus(Status::none);
}

QString KeySheet::statusText() const
{
    switch (m_status) {
    case Status::savedUnchecked:
        return u"Saved, but "_s + m_texts.service + u" couldn't be reached to check it ("_s + m_message + u")."_s;
    case Status::invalid:
        return m_texts.service + u" doesn't accept this key: "_s + m_message + u". "_s + m_texts.invalidAdvice;
    case Status::refusedHere:
        return u"Refused here, before any request to "_s + m_texts.service + u": "_s + m_message + u"."_s;
    case Status::failed: return u"Couldn't save: "_s + m_message;
    case Status::storing: return u"Waiting for the keyring… If your desktop asks for its password, unlock it to save the key."_s;
    case Status::saved: return m_texts.saved;
    case Status::none: break;
    }
    // Reached only with Status::none. A saved key ending in "wxyz" is shown by those four
    // characters alone.
    if (m_savedKey)
        return u"A key is saved (ending in …"_s + m_savedKey->right(4) + u"). Paste a new one to replace it."_s;
    return u"No key saved yet."_s;
}

QString KeySheet::statusSymbol() const
{
    switch (m_status) {
    case Status::savedUnchecked: return u"exclamationmark.triangle.fill"_s;
    case Status::invalid:
    case Status::refusedHere:
    case Status::failed: return u"xmark.octagon.fill"_s;
    case Status::saved: return u"checkmark.circle.fill"_s;
    case Status::storing: return u"lock"_s;
    case Status::none: break;
    }
    return m_savedKey ? u"key.fill"_s : u"key"_s;
}

QString KeySheet::statusTone() const
{
    switch (m_status) {
    case Status::savedUnchecked: return u"amber"_s;
    case Status::invalid:
    case Status::refusedHere:
    case Status::failed: return u"red"_s;
    case Status::saved: return u"green"_s;
    case Status::storing: return u"secondary"_s;
    case Status::none: break;
    }
    return m_savedKey ? u"secondary"_s : u"dim"_s;
}

void KeySheet::setChecking(bool on)
{
    if (m_checking == on)
        return;
    const bool could = canSave();
    m_checking = on;
    emit checkingChanged();
    if (could != canSave())
        emit canSaveChanged();
}

void KeySheet::setSavedKey(const std::optional<QString> &key)
{
    if (m_savedKey == key)
        return;
    m_savedKey = key;
    emit savedKeyChanged();
    emit statusChanged(); // the line without a status speaks of the saved key
}

void KeySheet::setStatus(Status status, const QString &message)
{
    // The message counts too: a second refusal with another reason keeps the status but still
    // updates the line.
    if (m_status == status && m_message == message)
        return;
    m_status = status;
    m_message = message;
    emit statusChanged();
}
