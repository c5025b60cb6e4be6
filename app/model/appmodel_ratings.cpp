/*
 * Takes a rating or a favourite and dislike pair from QML, looks the song up in m_tracks, and
 * hands the change to applyRating or applyFavourite. These remember the old values twice: in the
 * undo entry, and in the arguments of the coroutine that awaits MusicWriter. Undo and redo run the
 * same apply method with registerUndo false, so they reach the player as well but push no further
 * entry. The song is looked up by ID again after the wait, because it may have changed or gone by
 * then. The save state goes to saving before the write and to saved or failed after it.
 */
#include "appmodel.h"

#include "error.h"
#include "featureusage.h"
#include "musicwriter.h"

#include <QPointer>

#include <functional>

// Star ratings, favourite and dislike: the model changes first, then the player is
// written and read back. A write the player refuses is taken back in the model, so the
// model never shows what the player does not have.

void AppModel::setRating(Stars stars, const std::optional<QString> &songID, bool toggle, bool record)
{
    // Counted before the song is looked up, so a click with no song to rate still counts as use.
    if (record)
        FeatureUsage::shared().record(FeatureID::starRating);
    if (!songID)
        return;
    const auto song = m_tracks.constFind(*songID);
    if (song == m_tracks.constEnd())
        return;
    const Stars current = song->stars();
    // With toggle, giving a song the stars it already has clears them: three on a three-star song
    // becomes unrated. Without it, the target stays three.
    const Stars target = toggle && stars == current ? Stars::unrated : stars;
    // A computed rating is written even when its stars equal the target, because the write stores
    // it with computed false and so makes it a set rating.
    if (target != current || song->ratingIsComputed)
        writeRating(*songID, toRating(target), false, QStringLiteral("Rating"));
}

void AppModel::setRatingOfSelection(Stars stars)
{
    const std::optional<Track> shown = selectedTrack();
    FeatureUsage::shared().record(FeatureID::starRating);
    // selectedTrack() may give a song that m_tracks does not hold; there is nothing to change for
    // it.
    if (!shown || !m_tracks.contains(shown->id))
        return;
    if (stars != shown->stars() || shown->ratingIsComputed)
        writeRating(shown->id, toRating(stars), false, QStringLiteral("Rating"));
}

void AppModel::writeRating(const QString &songID, qint64 rating, bool computed, const QString &actionName)
{
    applyRating(songID, rating, computed, actionName, true);
}

void AppModel::applyRating(const QString &songID, qint64 rating, bool computed, const QString &actionName,
                           bool registerUndo)
{
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        return;
    noteRecentWrite(songID);
    // Copied out before replaceTrack, since the iterator points into m_tracks and must not be read
    // after the entry is replaced.
    const qint64 previousRating = song->rating;
    const bool previousComputed = song->ratingIsComputed;
    if (registerUndo) {
        // The guarded pointer turns null when the model is destroyed, so an undo entry run later
        // does nothing.
        QPointer<AppModel> self(this);
        pushUndo(
            actionName,
            [=] {
                if (self)
                    self->applyRating(songID, previousRating, previousComputed, actionName, false);
            },
            [=] {
                if (self)
                    self->applyRating(songID, rating, computed, actionName, false);
            });
    }
    Track changed = *song;
    changed.rating = rating;
    changed.ratingIsComputed = computed;
    replaceTrack(changed);
    setSaveState(SaveState::saving());
    // The player is sent stars only, and a computed rating goes out as unrated. Undoing a first
    // rating over a computed 60 thus clears the stars in the player, while the model gets 60 back,
    // marked as computed.
    const Stars stars = computed ? Stars::unrated : starsFromRating(rating, false);
    writeRatingBody(songID, stars, rating, computed, previousRating, previousComputed);
}

// Arguments are taken by value: the coroutine goes on after applyRating has returned, when
// references to the caller's strings could dangle.
QCoro::Task<> AppModel::writeRatingBody(QString songID, Stars stars, qint64 rating, bool computed,
                                        qint64 previousRating, bool previousComputed)
{
    QPointer<AppModel> self(this);
    try {
        co_await MusicWriter::setRating(stars, songID);
        if (self)
            setSaveState(SaveState::saved());
    } catch (const Error &error) {
        if (!self)
            co_return;
        // Take the refused rating back, unless a later change has replaced it meanwhile.
        if (const auto song = m_tracks.constFind(songID);
            song != m_tracks.constEnd() && song->rating == rating && song->ratingIsComputed == computed) {
            // Starts from the track as it is now and resets just the two rating fields, so other
            // edits made during the wait survive.
            Track restored = *song;
            restored.rating = previousRating;
            restored.ratingIsComputed = previousComputed;
            replaceTrack(restored);
        }
        // Reported even when a later rating was left in place, because this write did fail.
        setSaveState(SaveState::failed(error.description()));
    }
}

void AppModel::setFavourite(bool favourite, bool dislike, const std::optional<QString> &songID)
{
    if (!songID) {
        // applyFavourite records the use itself, so it is recorded here only on the path that
        // never gets there.
        FeatureUsage::shared().record(FeatureID::favouriteDislike);
        return;
    }
    applyFavourite(favourite, dislike, *songID, true);
}

void AppModel::applyFavourite(bool favourite, bool dislike, const QString &songID, bool registerUndo)
{
    FeatureUsage::shared().record(FeatureID::favouriteDislike);
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        return;
    noteRecentWrite(songID);
    const bool previousFavourite = song->favorited;
    const bool previousDislike = song->disliked;
    // Flags that already match end here, with no undo entry and no write.
    if (previousFavourite == favourite && previousDislike == dislike)
        return;
    if (registerUndo) {
        QPointer<AppModel> self(this);
        // Only a pure dislike is named so; clearing both flags goes under Favourite.
        const QString name = !favourite && dislike ? QStringLiteral("Dislike") : QStringLiteral("Favourite");
        pushUndo(
            name,
            [=] {
                if (self)
                    self->applyFavourite(previousFavourite, previousDislike, songID, false);
            },
            [=] {
                if (self)
                    self->applyFavourite(favourite, dislike, songID, false);
            });
    }
    Track changed = *song;
    changed.favorited = favourite;
    changed.disliked = dislike;
    replaceTrack(changed);
    setSaveState(SaveState::saving());
    writeFavouriteBody(songID, favourite, dislike, previousFavourite, previousDislike);
}

QCoro::Task<> AppModel::writeFavouriteBody(QString songID, bool favourite, bool dislike, bool previousFavourite,
                                           bool previousDislike)
{
    QPointer<AppModel> self(this);
    // Both helpers use the model, so they may run only after self was checked. The reference to
    // songID holds because the parameter lives in the coroutine's frame.
    const std::function<bool(bool, bool)> holds = [this, &songID](bool favorited, bool disliked) {
        const auto song = m_tracks.constFind(songID);
        return song != m_tracks.constEnd() && song->favorited == favorited && song->disliked == disliked;
    };
    const std::function<void(bool, bool)> store = [this, &songID](bool favorited, bool disliked) {
        if (const auto song = m_tracks.constFind(songID); song != m_tracks.constEnd()) {
            Track changed = *song;
            changed.favorited = favorited;
            changed.disliked = disliked;
            replaceTrack(changed);
        }
    };
    try {
        const auto [storedFavourite, storedDislike] = co_await MusicWriter::setFavoriteFlags(favourite, dislike, songID);
        if (!self)
            co_return;
        store(storedFavourite, storedDislike);
        // The player may keep something else than was asked. Asked for favourite true and dislike
        // false, it may return false for both: the model then shows neither flag and the save
        // state names both values.
        if (storedFavourite == favourite && storedDislike == dislike) {
            setSaveState(SaveState::saved());
        } else {
            const std::function<QString(bool)> text = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
            setSaveState(SaveState::failed(QStringLiteral("Music didn't keep the change (favourite ") + text(storedFavourite)
                                           + QStringLiteral(", dislike ") + text(storedDislike) + QStringLiteral(").")));
        }
    } catch (const Error &error) {
        if (!self)
            co_return;
        // Goes back to the old flags only while the model still holds what this write put there; a
        // newer change, or a song no longer in m_tracks, is left alone.
        if (holds(favourite, dislike))
            store(previousFavourite, previousDislike);
        setSaveState(SaveState::failed(error.description()));
    }
}

// ---- For QML.

void AppModel::rateSong(int stars, const QString &songID)
{
    // A number that starsFromRaw does not accept is dropped without a trace. An empty ID becomes
    // nullopt, the form in which setRating expects "no song".
    if (const std::optional<Stars> value = starsFromRaw(stars))
        setRating(*value, songID.isEmpty() ? std::nullopt : std::optional<QString>(songID));
}

void AppModel::rateSelection(int stars)
{
    if (const std::optional<Stars> value = starsFromRaw(stars))
        setRatingOfSelection(*value);
}

void AppModel::setFavouriteOf(bool favourite, bool dislike, const QString &songID)
{
    setFavourite(favourite, dislike, songID.isEmpty() ? std::nullopt : std::optional<QString>(songID));
}
