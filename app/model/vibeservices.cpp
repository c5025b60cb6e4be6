#include "vibeservices.h"

#include "namekey.h"

QList<VibeSuggestion> VibeLookupStore::pendingSuggestions(const QString &persistentID) const
{
    QList<VibeSuggestion> pending;
    for (const VibeSuggestion &suggestion : songs.value(persistentID)) {
        if (suggestion.status == SuggestionStatus::pending)
            pending.append(suggestion);
    }
    return pending;
}

VibeStore::VibeStore(QDate today, QObject *parent)
    : QObject(parent)
{
    m_data.month = QDate(today.year(), today.month(), 1);
}

void VibeStore::setData(const VibeLookupStore &data)
{
    if (m_data == data)
        return;
    m_data = data;
    emit dataChanged();
}

void VibeStore::decide(const QString &vibe, const QString &songID, SuggestionStatus status, const QDateTime &now)
{
    auto song = m_data.songs.find(songID);
    if (song == m_data.songs.end())
        return;
    const NameKey key(vibe);
    for (VibeSuggestion &suggestion : *song) {
        if (NameKey(suggestion.name) == key) {
            suggestion.status = status;
            suggestion.decidedAt = now;
            emit dataChanged();
            return;
        }
    }
}

VibeSettingsStore &VibeSettingsStore::shared()
{
    static VibeSettingsStore store;
    return store;
}
