#include "appmodel.h"

#include "featureusage.h"
#include "plural.h"

#include <QLocale>
#include <QPointer>

// Reading the library again on request, and review lists: songs a look-up just changed,
// played in a given order.

QCoro::Task<> AppModel::rescanLibrary()
{
    FeatureUsage::shared().record(FeatureID::rescan);
    if (m_isLoading)
        co_return;
    const qsizetype before = m_tracks.size();
    QPointer<AppModel> self(this);
    // Clicks still waiting for their write go to the player first, so the reload reads
    // the song as the user left it.
    if (isTagWriteWaiting()) {
        co_await writePendingTagWrites();
        if (!self)
            co_return;
    }
    co_await loadLibrary();
    if (!self)
        co_return;
    if (m_loadError) {
        flashError(QStringLiteral("Rescan failed: ") + *m_loadError);
        co_return;
    }
    if (m_nowPlaying) {
        if (const auto reloaded = m_tracks.constFind(m_nowPlaying->id); reloaded != m_tracks.constEnd()) {
            setNowPlaying(*reloaded);
            if (!m_selectedID)
                reloadSongMarks();
        }
    }
    const qsizetype after = m_tracks.size();
    const QString change = after == before ? QStringLiteral("no change in size")
        : after > before                   ? QString::number(after - before) + QStringLiteral(" new")
                                           : QString::number(before - after) + QStringLiteral(" fewer");
    flash(QStringLiteral("Library rescanned: ") + QLocale().toString(qint64(after)) + u' ' + Plural::word(qint64(after), QStringLiteral("song")) + QStringLiteral(" (")
          + change + QStringLiteral(")."));
}

void AppModel::playReviewList(const QStringList &songIDs, const QString &label)
{
    FeatureUsage::shared().record(FeatureID::reviewLists);
    QList<Track> songs;
    for (const QString &id : songIDs) {
        if (const auto song = m_tracks.constFind(id); song != m_tracks.constEnd())
            songs.append(*song);
    }
    // Also when none was found: what an empty review list does is the engine's business.
    m_engine->startReviewList(label, songs);
}

// ---- For QML.

void AppModel::rescanNow()
{
    detach(rescanLibrary());
}
