#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppModel;

// The language-model vibe look-ups: suggestions per song, the store behind
// vibe-suggestions.json, the look-ahead as songs play and its settings. The client, the
// key and the file format come with the vibe features; until then the store is empty for
// the current month, the look-ahead is off and queues nothing.

enum class SuggestionStatus { pending, accepted, autoAdded, rejected, skipped };

// One vibe suggested for a song.
struct VibeSuggestion
{
    QString name;
    SuggestionStatus status = SuggestionStatus::pending;
    std::optional<QDateTime> decidedAt;
    friend bool operator==(const VibeSuggestion &, const VibeSuggestion &) = default;
};

// What vibe-suggestions.json holds: the suggestions by persistent ID and the month whose
// spending is counted.
struct VibeLookupStore
{
    QDate month; // the first day of the month counted
    QHash<QString, QList<VibeSuggestion>> songs;

    // The song's suggestions that are still pending, in stored order.
    [[nodiscard]] QList<VibeSuggestion> pendingSuggestions(const QString &persistentID) const;
    friend bool operator==(const VibeLookupStore &, const VibeLookupStore &) = default;
};

class VibeStore : public QObject
{
    Q_OBJECT
public:
    // Starts empty for the month of `today`.
    explicit VibeStore(QDate today, QObject *parent = nullptr);

    [[nodiscard]] const VibeLookupStore &data() const { return m_data; }
    void setData(const VibeLookupStore &data);

    // Reads vibe-suggestions.json; without the vibe features there is nothing to read.
    void load() { }
    // Sets the status of the song's suggestion with this name (compared by name key) and
    // its decision time; nothing when the song has no such suggestion.
    void decide(const QString &vibe, const QString &songID, SuggestionStatus status, const QDateTime &now);

signals:
    void dataChanged();

private:
    VibeLookupStore m_data;
};

// The vibe look-up settings the model reads.
struct VibeLookupSettings
{
    bool lookUpWhilePlaying = false;
    friend bool operator==(const VibeLookupSettings &, const VibeLookupSettings &) = default;
};

// The one process-wide store of the vibe look-up settings.
class VibeSettingsStore
{
public:
    [[nodiscard]] static VibeSettingsStore &shared();
    [[nodiscard]] const VibeLookupSettings &value() const { return m_value; }
    void setValue(const VibeLookupSettings &value) { m_value = value; }

private:
    VibeSettingsStore() = default;
    VibeLookupSettings m_value;
};

// Vibe look-ups of the playing song and the next ones: needs a stored key, which nothing
// stores yet, so a change of song queues nothing.
class VibeLookAhead : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void songChanged(AppModel &model) { Q_UNUSED(model) }
};
