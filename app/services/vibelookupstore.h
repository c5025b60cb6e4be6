#pragma once

#include "namekey.h"
#include "viberecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

struct VibeLookupSettings;

// The whole vibe store, the content of vibe-suggestions.json: every song's look-ups and
// suggestions, the current month's accounting and the credit balance the user entered.
// A plain value: every operation that needs "now" takes the date.
struct VibeLookupStore
{
    QHash<QString, VibeSongRecord> songs; // by persistent ID
    VibeMonth month;
    std::optional<double> balance;
    std::optional<QDateTime> balanceSetAt;
    std::optional<double> spentSinceBalance;

    // No songs, the date's month with zero counters, no balance.
    [[nodiscard]] static VibeLookupStore make(const QDateTime &now);

    // Starts a new month when the date's key differs from the current one.
    void rollMonth(const QDateTime &at);
    // Starts the date's month anew, also when the key is unchanged.
    void resetMonth(const QDateTime &at);
    // Charges one call that records no look-up.
    void addUsage(const VibeUsage &usage, double cost, const QDateTime &at);
    // The vibes of an answer that may become suggestions: none unless the song is known;
    // at or above the minimum, naming a palette vibe (the palette's spelling), not
    // excluded, each key once, highest confidence first (ties in the answer's order), at
    // most `limit`.
    [[nodiscard]] static QList<VibeAnswer::Vibe> suggestedVibes(const VibeAnswer &answer, VibeConfidence minimum,
                                                               qint64 limit, const QSet<NameKey> &excluding,
                                                               const QStringList &names);
    // Stores one answered look-up and charges it; returns the suggestions it made.
    QList<VibeSuggestion> record(const VibeAnswer &answer, const QString &songID, const VibeLookupRecord &lookup,
                                 const VibeLookupSettings &settings, const QStringList &names,
                                 const QSet<NameKey> &excluding, const QDateTime &at);
    // Decides one suggestion (found by name key); false when the song or vibe is not found.
    bool setStatus(const QString &vibe, const QString &songID, SuggestionStatus status, const QDateTime &at);

    [[nodiscard]] qint64 pendingCount() const;
    [[nodiscard]] QList<VibeSuggestion> pendingSuggestions(const QString &songID) const;
    [[nodiscard]] bool hasLookups(const QString &songID) const;

    // With a value: enters it now with nothing spent since; without: clears all three.
    void setBalance(std::optional<double> amount, const QDateTime &at);
    [[nodiscard]] std::optional<double> estimatedBalance() const;
    // Whether the month may take this cost: month cost + cost <= cap + 1e-9; no cap: true.
    [[nodiscard]] bool fitsUnderCap(double cost, std::optional<double> cap) const;
    // Model id -> (accepted, rejected).
    [[nodiscard]] QMap<QString, std::pair<qint64, qint64>> decisionCounts() const;

    // The file's form: compact JSON, optional fields left out.
    [[nodiscard]] QByteArray toJson() const;
    // Strict: nothing when any required key is missing or any value is wrong.
    [[nodiscard]] static std::optional<VibeLookupStore> fromJson(const QByteArray &data);

    friend bool operator==(const VibeLookupStore &, const VibeLookupStore &) = default;

private:
    void charge(double cost);
};
