#include "storedkeys.h"

#include "appmodel.h"
#include "claudeapi.h"
#include "lastfm.h"
#include "servicekeys.h"

StoredKeys::StoredKeys(AppModel &model, QObject *parent) : QObject(parent)
{
    m_lastFM.set = &ServiceKeys::setLastFMKeyStored;
    m_claude.set = &ServiceKeys::setClaudeKeyStored;
    follow(model.fetcher()->lastfm(), &StoredKeys::m_lastFM);
    follow(model.claude(), &StoredKeys::m_claude);
}

StoredKeys::~StoredKeys()
{
    ServiceKeys::shared().setLastFMKeyStored(false);
    ServiceKeys::shared().setClaudeKeyStored(false);
}

bool StoredKeys::lastFMKeyStored() const { return ServiceKeys::shared().lastFMKeyStored(); }

bool StoredKeys::claudeKeyStored() const { return ServiceKeys::shared().claudeKeyStored(); }

template<typename Store>
void StoredKeys::follow(Store *store, Answer StoredKeys::*answer)
{
    if (!store) {
        (this->*answer).read = true;
        return;
    }
    connect(store, &Store::keyChanged, this, [this, answer](bool stored) {
        Answer &known = this->*answer;
        ++known.generation;
        (ServiceKeys::shared().*known.set)(stored);
    });
    readAtStart(QPointer<Store>(store), answer);
}

template<typename Store>
QCoro::Task<> StoredKeys::readAtStart(QPointer<Store> store, Answer StoredKeys::*answer)
{
    QPointer<StoredKeys> self(this);
    const int generation = (this->*answer).generation;
    const std::optional<QString> key = co_await store->storedKey();
    if (!self)
        co_return;
    Answer &known = this->*answer;
    // A save or removal while the keyring answered is newer than this read.
    if (generation == known.generation)
        (ServiceKeys::shared().*known.set)(key && !key->isEmpty());
    known.read = true;
    if (isRead())
        emit read();
}
