#pragma once

#include "filterstate.h"
#include "track.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class Clock;

// A snapshot of the queue engine, kept in queue-session.json so that the next launch can
// take the same list up again (restore while the player still plays it, or resume).
//
// The file is outside input: reading it keeps only entries whose persistent IDs are
// exactly 16 hexadecimal digits, source playlist names free of control characters and
// artwork addresses that are absolute http(s) URLs. Whatever fails is dropped before it
// can reach a script, so callers may treat every ID of a loaded session as well formed.
struct QueueSession
{
    // One saved Guru match: the persistent ID of the matched library song, its score and
    // its reasons.
    struct Match
    {
        QString id;
        double score = 0.0;
        QStringList reasons;
        friend bool operator==(const Match &, const Match &) = default;
    };

    QDateTime savedAt;
    int liveSlot = 0;                          // 0 or 1
    QStringList liveList;                      // IDs of the live twin, in playlist order
    std::optional<QStringList> idleList;       // what the idle twin was last filled with
    std::optional<QString> currentID;
    QStringList upcoming;                      // Up Next, in play order
    std::optional<QString> guruLabel;
    bool isReviewList = false;
    std::optional<QStringList> reviewList;
    std::optional<QList<Match>> guruMatches;
    QMap<QString, QString> reasons;            // persistent ID -> reasons text
    QList<Track> streamed;                     // songs outside the library the lists need
    QMap<QString, QString> sourcePlaylists;    // persistent ID -> playlist holding the song
    QMap<QString, QString> catalogIDs;         // persistent ID -> catalogue ID
    QMap<QString, QUrl> artworkURLs;           // persistent ID -> remote artwork address
    QStringList removed;                       // taken off Up Next since launch
    QStringList recentArtists;                 // oldest first
    std::optional<FilterState> filter;         // always set by a snapshot

    // A session this old (seconds) or older is never loaded.
    static constexpr qint64 maximumAge = 259200;

    // The file's coded form: every required key always, optional ones only when set.
    // Nothing when a value cannot be encoded (a score or song length that is not finite).
    [[nodiscard]] std::optional<QJsonObject> toJson() const;
    // Nothing when a required key is missing, a value has the wrong type, savedAt is not
    // of the form 2026-01-15T14:30:05Z or liveSlot is neither 0 nor 1. Malformed IDs,
    // unsafe playlist names and artwork addresses are dropped (see above). Unknown keys
    // are ignored.
    [[nodiscard]] static std::optional<QueueSession> fromJson(const QJsonObject &object);

    // Reads the file. Nothing when it is missing, unreadable or undecodable, or when it
    // was saved 3 days ago or more. A savedAt in the future loads (the player may still
    // play its list), but the engine never takes such a session for a fresh one. The
    // clock gives "now"; nullptr means the system clock.
    [[nodiscard]] static std::optional<QueueSession> load(const Clock *clock = nullptr);

    // The compact encoding with savedAt neutralised, keys sorted: two snapshots that
    // differ only in their save time give equal bytes. Nothing when it cannot be encoded.
    [[nodiscard]] std::optional<QByteArray> fingerprint() const;

    // Writes a copy stamped with the current time, atomically, creating the folder.
    // Returns whether the file now holds this session; a failure leaves the previous file
    // as it was and is not reported any further.
    bool save(const Clock *clock = nullptr) const;

    // The folder holding the file: the XDG data folder + "/Tavorin" unless set. An empty
    // folder restores the default. Tests point it at a temporary folder.
    [[nodiscard]] static QString folder();
    static void setFolder(const QString &folder);
    [[nodiscard]] static QString filePath();
};

// The save step: writes a snapshot only when its fingerprint differs from that of the
// last successful write, and remembers the fingerprint only once the write succeeded, so
// a failed write is tried again at the next step.
class SessionSaver
{
public:
    enum class Outcome {
        noSnapshot,    // nothing to save (no list is live)
        unchanged,     // equal to the last write
        notEncodable,  // the snapshot cannot be encoded; nothing written
        saved,
        writeFailed,   // the write failed; the next step tries again
    };

    Outcome saveIfChanged(const std::optional<QueueSession> &session, const Clock *clock = nullptr);

    [[nodiscard]] const std::optional<QByteArray> &lastFingerprint() const { return m_lastFingerprint; }

private:
    std::optional<QByteArray> m_lastFingerprint;
};
