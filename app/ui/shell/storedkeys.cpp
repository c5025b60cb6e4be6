#include "storedkeys.h"

#include "appmodel.h"
#include "claudeapi.h"
#include "lastfm.h"
#include "servicekeys.h"

StoredKeys::StoredKeys(AppModel &model, QObject *parent) : QObject(parent)
{
    follow(model.fetcher()->lastfm(), &StoredKeys::m_lastFM);
    follow(model.claude(), &StoredKeys::m_claude);
    connect(this, &StoredKeys::changed, ServiceKeys::changes(), &ServiceKeyChanges::changed);
    ServiceKeys::setChecks([this] { return lastFMKeyStored(); }, [this] { return claudeKeyStored(); });
}

void StoredKeys::setStored(Answer &answer, bool stored)
{
    if (answer.stored == stored)
        return;
    answer.stored = stored;
    emit changed();
}

StoredKeys::~StoredKeys() { ServiceKeys::setChecks({}, {}); }

template<typename Store>
void StoredKeys::follow(Store *store, Answer StoredKeys::*answer)
{
    if (!store) {
        (this->*answer).read = true;
        return;
    }
    connect(store, &Store::keyChanged, this, [this, answer](bool stored) {
        ++(this->*answer).generation;
        setStored(this->*answer, stored);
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
    if (generation == known.generation)
        setStored(known, key && !key->isEmpty());
    known.read = true;
}
