#pragma once

#include "guruhost.h"

#include <QObject>
#include <QStringList>

#include <memory>

class AppModel;
class DiscoverCatalog;
class SimilarTracksSource;

// The app model as Guru Discover's host, with the engine's two web sources over the
// app's catalogue client and the crowd fetcher's Last.fm client. Lives as a child of the
// model, made after the fetcher.
class ModelGuruHost : public QObject, public GuruHost
{
    Q_OBJECT
public:
    // Makes the host and hands it and the sources to the model's engine.
    static ModelGuruHost *install(AppModel &model);
    ~ModelGuruHost() override;

    [[nodiscard]] const TracksByID &tracks() const override;
    [[nodiscard]] std::optional<SongIdentity> songIdentity(const QString &persistentID) const override;
    void forEachSongIdentity(
        const std::function<void(const QString &persistentID, const SongIdentity &identity)> &visit) const override;
    [[nodiscard]] std::optional<Track> nowPlaying() const override;
    [[nodiscard]] bool libraryIsLoaded() const override;
    [[nodiscard]] QueueEngine *engine() const override;
    [[nodiscard]] ArtworkCache *artworkCache() const override;
    void insertTrack(const Track &track) override;
    void flash(const QString &text) override;
    void flashError(const QString &text) override;

    // Songs Guru plays added to the library that the user has neither kept nor removed:
    // they stay known when another status replaces the outcome that offered them.
    QStringList addedSongs;

signals:
    // A play of the Discover list failed, with the error's description; the status line
    // says so too, but the Discover window may lie in front of the main window.
    void discoverPlayFailed(const QString &description);

private:
    explicit ModelGuruHost(AppModel &model);
    AppModel &m_model;
    std::unique_ptr<DiscoverCatalog> m_catalog;
    std::unique_ptr<SimilarTracksSource> m_similar;
};
