// The app model's language-model hooks: the look-up-as-songs-play switch, the user's own
// look-ups of a song or an album, and the report of each look-up in the status line.
#include "appmodel.h"

#include "featureusage.h"

// Turning the switch on needs a stored key: without one the key view is asked for, nothing is
// saved and the result is false. Turning it off skips the key read. True means the setting has
// been written.
QCoro::Task<bool> AppModel::setLookUpWhilePlaying(bool on)
{
    QPointer<AppModel> self(this);
    if (on) {
        const std::optional<QString> key = co_await m_claude->storedKey();
        if (!self)
            co_return false;
        if (!key) {
            setShowingClaudeKey(true);
            co_return false;
        }
    }
    // The whole value is read after the wait and written back with one field changed, so the other
    // fields keep what they hold by then.
    VibeLookupSettings settings = VibeSettingsStore::shared().value();
    settings.lookUpWhilePlaying = on;
    VibeSettingsStore::shared().setValue(settings);
    if (on)
        FeatureUsage::shared().record(FeatureID::vibesAsPlay);
    setVibesOfferFor(std::nullopt);
    // Songs that failed before are tried again.
    m_lookAhead->resume();
    if (on)
        m_lookAhead->songChanged(*m_vibeHost);
    co_return true;
}

// The ID comes by value because the coroutine still needs it after the key has been read.
QCoro::Task<> AppModel::lookUpVibes(std::optional<QString> songID, bool album)
{
    if (!songID || !m_tracks.contains(*songID))
        co_return;
    QPointer<AppModel> self(this);
    const std::optional<QString> key = co_await m_claude->storedKey();
    // The wait can outlast the model or the song's place in the library, so both are checked again
    // before m_tracks is used.
    if (!self || !m_tracks.contains(*songID))
        co_return;
    if (!key) {
        setShowingClaudeKey(true);
        co_return;
    }
    FeatureUsage::shared().record(FeatureID::vibesBatch);
    const QList<Track> songs = album ? songsInAlbumOf(*songID) : QList<Track>{m_tracks.value(*songID)};
    QStringList ids;
    for (const Track &song : songs)
        ids.append(song.id);
    m_lookAhead->lookUpNow(ids, *m_vibeHost);
    // Both texts go into one arg call, so an album name that itself holds "%1" stays as it is. A
    // single song gets no message here.
    if (songs.size() > 1)
        flash(QStringLiteral("Claude is looking up %1 songs of %2\u2026")
                  .arg(QString::number(songs.size()), m_tracks.value(*songID).album));
}

void AppModel::reportVibeLookup(const Track &song, const VibeStore::Outcome &outcome)
{
    // Asked for by hand: the this-song panel offers what came back.
    if (!VibeSettingsStore::shared().value().lookUpWhilePlaying)
        setVibesOfferFor(song.id);
    const QString title = QStringLiteral("\u201C") + song.title + QStringLiteral("\u201D");
    QString message;
    // An unknown song is reported as such before its suggestions are considered. A known song with
    // none gives "nothing new"; two, say Calm and Warm, are joined as "Calm, Warm".
    if (outcome.kind == VibeStore::Outcome::Kind::unknown) {
        message = outcome.knows == VibeKnows::artistOnly ? QStringLiteral("Claude knows the artist but not ") + title
                                                         : QStringLiteral("Claude doesn't know ") + title;
    } else if (outcome.suggestions.isEmpty()) {
        message = QStringLiteral("Claude: nothing new for ") + title;
    } else {
        QStringList names;
        for (const VibeSuggestion &suggestion : outcome.suggestions)
            names.append(suggestion.name);
        message = QStringLiteral("Claude suggests ") + names.join(QStringLiteral(", ")) + QStringLiteral(" for ") + title;
    }
    flash(message);
}
