#pragma once

#include "claudeapi.h"
#include "crowdrecord.h"
#include "error.h"
#include "namekey.h"
#include "tagdefinition.h"
#include "track.h"
#include "vibelookupsettings.h"
#include "vibelookupstore.h"
#include "vibeprompt.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "clock.h"

// What the crowd data says about a song, as a look-up may send it.
struct VibeCrowdFacts
{
    std::optional<QString> appleGenre;
    std::optional<qint64> listeners;
    std::optional<qint64> playcount;
    std::optional<QHash<QString, qint64>> songTags;   // tag -> count
    std::optional<QHash<QString, qint64>> artistTags; // the artist's tags

    // From the song's crowd record and its artist's facts; either may be missing.
    [[nodiscard]] static VibeCrowdFacts from(const CrowdRecord *record, const LastFm::ArtistInfo *artist);
    friend bool operator==(const VibeCrowdFacts &, const VibeCrowdFacts &) = default;
};

// Owns the live vibe store and its file vibe-suggestions.json, and runs one look-up of
// one song from start to end: the monthly cap, the request, the answer, the one charge to
// the month, the look-up record and the new suggestions. Main thread.
class VibeStore : public QObject
{
    Q_OBJECT
public:
    // Why a look-up failed, in the user's words.
    class LookupError : public Error
    {
    public:
        enum class Kind { capReached, call, refusal, truncated, badAnswer };
        explicit LookupError(Kind kind) : m_kind(kind) {}
        // `reserved`: the estimates of the calls still under way, which hold their place
        // under the cap until they are charged.
        [[nodiscard]] static LookupError capReached(double spent, double cap, double reserved = 0.0);
        [[nodiscard]] static LookupError call(ClaudeAPI::CallError error);
        [[nodiscard]] Kind kind() const { return m_kind; }
        [[nodiscard]] double spent() const { return m_spent; }
        [[nodiscard]] double cap() const { return m_cap; }
        [[nodiscard]] const std::optional<ClaudeAPI::CallError> &callError() const { return m_call; }
        // What the failed call was charged to the month (a refused, cut-off or unreadable
        // answer still reports its usage); 0 when nothing was charged.
        [[nodiscard]] double charged() const { return m_charged; }
        void setCharged(double cost) { m_charged = cost; }
        [[nodiscard]] QString description() const override;
        // Every further look-up would fail the same way: the cap, no key, a refused key,
        // no credit. Look-ups that meet one stop (a run) or pause (the look-ahead).
        [[nodiscard]] bool stopsLookups() const;

    private:
        Kind m_kind;
        double m_spent = 0.0;
        double m_cap = 0.0;
        double m_reserved = 0.0;
        double m_charged = 0.0;
        std::optional<ClaudeAPI::CallError> m_call;
    };

    // What one look-up came to.
    struct Outcome
    {
        enum class Kind { suggested, unknown };
        Kind kind = Kind::unknown;
        QList<VibeSuggestion> suggestions; // suggested: those this look-up added
        VibeKnows knows = VibeKnows::no;   // unknown: artistOnly or no
        [[nodiscard]] static Outcome suggested(QList<VibeSuggestion> suggestions)
        {
            return {Kind::suggested, std::move(suggestions), VibeKnows::song};
        }
        [[nodiscard]] static Outcome unknown(VibeKnows knows) { return {Kind::unknown, {}, knows}; }
        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    struct Result
    {
        Outcome outcome;
        VibeAnswer answer;
        VibeLookupRecord record; // also when the look-up was not recorded: its cost
    };

    static constexpr const char *fileName = "vibe-suggestions.json";

    // Starts with the empty store of the clock's month. The client sends the look-ups;
    // both must outlive the store.
    VibeStore(Clock *clock, ClaudeAPI *api, QObject *parent = nullptr);
    // Writes a save still waiting: no decision is lost with the store.
    ~VibeStore() override;

    [[nodiscard]] ClaudeAPI *api() const { return m_api; }
    // Where the store file lives; nothing is read or written without one.
    void setFilePath(const QString &path) { m_filePath = path; }
    [[nodiscard]] const QString &filePath() const { return m_filePath; }

    [[nodiscard]] const VibeLookupStore &data() const { return m_data; }
    // An equal value is stored without telling anyone. Does not save.
    void setData(const VibeLookupStore &data);

    // Replaces the data with the stored file when it can be read, then rolls the month.
    // A file that cannot be read as a store is kept aside under a new name (it holds the
    // month's spend) and the next save writes a new file; when it cannot be kept aside,
    // nothing is saved over it.
    void load();
    // Writes the data compactly and atomically; a failure is told and retried by JsonFile. A save
    // waiting out its delay is not needed any more.
    void save();
    // Decisions come in bursts (Accept All High over a thousand songs): they are saved
    // together once saveDelayMs of the clock have passed since the first unsaved one.
    static constexpr qint64 saveDelayMs = 500;
    [[nodiscard]] bool savePending() const { return m_pendingSave != 0; }
    // Writes a waiting save now (quitting, the store going away); nothing when none waits.
    void flushSave();
    // Waits until the writes handed to the writer's thread are on disk (tests).
    void waitForWrites();
    // The file kept aside by the last load; empty when none.
    [[nodiscard]] const QString &keptAside() const { return m_keptAside; }

    // The user's decision on one suggestion; saves after the delay when one was changed.
    void decide(const QString &vibe, const QString &songID, SuggestionStatus status);
    void decide(const QString &vibe, const QString &songID, SuggestionStatus status, const QDateTime &at);
    void setBalance(std::optional<double> amount);
    void resetMonth();

    // The facts a look-up sends for the song, as the settings allow.
    [[nodiscard]] static VibeSongFacts facts(const Track &track, const VibeCrowdFacts &crowd,
                                             const VibeLookupSettings &settings);
    // The ten most counted tags (ties by name); nothing for no tags.
    [[nodiscard]] static std::optional<QStringList> topTags(const std::optional<QHash<QString, qint64>> &tags);

    // One look-up of one song. `model` absent: the settings' model; `searches`: the web
    // searches allowed (0: none); `excluding`: the palette vibes the song has an entry
    // for. With `record`, the look-up and its new suggestions are stored; without (the
    // pilot), the call is only charged. Each call is charged exactly once. A call is
    // admitted only when the month's spend, the estimates of the calls still in flight
    // and its own estimate stay within the cap, so look-ups started together cannot pass
    // a cap that fits one of them. Throws LookupError.
    QCoro::Task<Result> lookUp(Track track, VibeSongFacts facts, QList<TagDefinition> vibes,
                               VibeLookupSettings settings, std::optional<VibeModel> model, qint64 searches,
                               QSet<NameKey> excluding, bool record = true);
    // The estimates of the calls admitted and not yet answered.
    [[nodiscard]] double inFlight() const { return m_inFlight; }

signals:
    void dataChanged();

private:
    [[nodiscard]] QDateTime now() const;
    void rollMonth();
    // Charges a call whose answer is not recorded, and saves.
    void charge(const VibeUsage &usage, double cost);
    void keepAside();
    void scheduleSave();
    static QCoro::Task<> saveLater(QPointer<VibeStore> store, QPointer<Clock> clock, quint64 token);
    // Writes the data; a save waiting out its delay is written on the writer's thread.
    void write(bool inBackground);

    QPointer<Clock> m_clock;
    QPointer<ClaudeAPI> m_api;
    VibeLookupStore m_data;
    QString m_filePath;
    QString m_keptAside;
    bool m_saveBlocked = false;
    double m_inFlight = 0.0;
    quint64 m_pendingSave = 0; // the token of the save waiting out its delay; 0: none
    quint64 m_lastToken = 0;
    // The thread that writes the file and each song's part of it as written last.
    struct Writer;
    std::unique_ptr<Writer> m_writer;
    // The songs whose parts must be made again at the next write; all: every song.
    QSet<QString> m_changedSongs;
    bool m_allSongsChanged = false;
};
