/*
 * Picks the songs whose original year is wanted, hands them to the fetcher with a save function,
 * and follows the run by polling its state once a second. The start methods note the fetcher's
 * item count before starting, and watchYearLookup uses it to tell this run's items from earlier
 * ones. A single song goes round the fetcher: lookUpOriginalYear awaits the client itself and
 * compares the answer with the song's Year. Album runs and single look-ups put unsaved findings on
 * the same question list through withQuestions; runs over a scope leave theirs in the fetcher.
 */
#include "appmodel.h"

#include "clock.h"
#include "featureusage.h"
#include "optoutsetting.h"
#include "plural.h"
#include "releasemarker.h"

#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <functional>

// Original-year look-ups: a batch of a scope or an album in the fetcher, with its progress
// and summary in the status line, and one song straight from MusicBrainz. Sure years are
// saved at once (while "yearsAutoSave" is on); the rest become year questions.

namespace {

// Kept in lower case because holdsRemasterWord lowers the title and album before it compares. They
// match inside longer words too: "remaster" finds "Remastered 2011", and "hits" also finds
// "Whitsun".
const QStringList remasterWords = {
    QStringLiteral("remaster"), QStringLiteral("deluxe"), QStringLiteral("anniversary"), QStringLiteral("best of"),
    QStringLiteral("greatest"), QStringLiteral("collection"), QStringLiteral("hits"), QStringLiteral("edition"),
    QStringLiteral("reissue"), QStringLiteral("anthology"), QStringLiteral("essential"),
};

bool holdsRemasterWord(const Track &song)
{
    const QString title = song.title.toLower();
    const QString album = song.album.toLower();
    return std::ranges::any_of(remasterWords, [&](const QString &word) { return title.contains(word) || album.contains(word); });
}

// A fixed order, so that a limit in findOriginalYears cuts the same songs each time the candidates
// are the same.
void sortByID(QList<Track> &songs)
{
    std::ranges::sort(songs, [](const Track &a, const Track &b) { return a.id < b.id; });
}

// The waiting questions with the new ones added: a song asked about again keeps its place
// and takes the newer finding, so each song is asked about once.
QList<AppModel::YearQuestion> withQuestions(QList<AppModel::YearQuestion> waiting,
                                            const QList<AppModel::YearQuestion> &added)
{
    // With A 1971 and B 1980 waiting, adding B 1979 and C 1990 gives A 1971, B 1979, C 1990.
    for (const AppModel::YearQuestion &question : added) {
        const auto same = std::ranges::find(waiting, question.id, &AppModel::YearQuestion::id);
        if (same != waiting.end())
            *same = question;
        else
            waiting.append(question);
    }
    return waiting;
}

// The save handed to the fetcher: on the model while it exists, else nothing written.
QCoro::Task<std::optional<QString>> saveYearFor(QPointer<AppModel> model, Track song, int year)
{
    if (!model)
        co_return std::nullopt;
    co_return co_await model->saveOriginalYear(year, song.id);
}

QString capitalised(QString text)
{
    // An empty text has no first character to write to, so it is returned as it is.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

} // namespace

bool AppModel::yearsAutoSave()
{
    // Read from the settings at each call. A batch is given the answer as it stood at its start,
    // while a single look-up asks once its result is in.
    return !isTurnedOff(QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).value(QStringLiteral("yearsAutoSave")));
}

// The client is kept in two places: the model's copy serves single look-ups, the fetcher's serves
// batches. Setting both here keeps the two on the same client.
void AppModel::setYearClient(MusicBrainz *client)
{
    m_yearClient = client;
    m_yearFetcher->setClient(client);
}

MusicBrainz *AppModel::yearClient() const { return m_yearClient ? m_yearClient.data() : &MusicBrainz::shared(); }

// The function holds a guarded pointer instead of this, because the fetcher may call it after the
// model is gone; saveYearFor then returns nothing.
OriginalYearFetcher::SaveFunction AppModel::yearSaveFunction()
{
    QPointer<AppModel> self(this);
    return [self](Track song, int year) { return saveYearFor(self, std::move(song), year); };
}

// Collects the songs of the scope, then drops those that need no look-up. A filled Year does not
// rule a song out, since it may be the year of a later release.
QList<Track> AppModel::yearCandidates(YearScope scope) const
{
    QList<Track> songs;
    switch (scope) {
    case YearScope::likely:
        for (const Track &song : m_tracks) {
            if (song.isCompilation || holdsRemasterWord(song))
                songs.append(song);
        }
        sortByID(songs);
        break;
    case YearScope::upNext:
        // Up Next keeps its playing order instead of being sorted, so a limit takes the songs that
        // play soonest. Each song is taken from the library by ID, and one that is not there is
        // left out.
        for (const Track &waiting : m_engine->upcoming()) {
            if (const auto song = m_tracks.constFind(waiting.id); song != m_tracks.constEnd())
                songs.append(*song);
        }
        break;
    case YearScope::filters:
        songs = m_engine->matchingTracks();
        sortByID(songs);
        break;
    case YearScope::library:
        songs = m_tracks.values();
        sortByID(songs);
        break;
    }
    const QSet<QString> &checked = m_yearFetcher->checked();
    // Dropped are songs that can't be played, songs the fetcher has already checked, and songs
    // whose comment already carries a release marker.
    songs.removeIf([&checked](const Track &song) {
        return !song.isPlayable || checked.contains(song.id) || ReleaseMarker::year(song.comment);
    });
    return songs;
}

void AppModel::findOriginalYears(YearScope scope, int limit)
{
    FeatureUsage::shared().record(FeatureID::originalYears);
    // mid reads a length of -1 as "up to the end", so a negative limit is raised to 0 and gives no
    // songs instead of all of them.
    const QList<Track> songs = yearCandidates(scope).mid(0, std::max(limit, 0));
    // Must be read before start: with 40 items from earlier runs, this run's items begin at index
    // 40.
    const qsizetype firstItem = m_yearFetcher->items().size();
    m_yearFetcher->start(songs, yearsAutoSave(), yearSaveFunction());
    detach(watchYearLookup(QStringLiteral("original years"), firstItem, false));
}

void AppModel::resumeOriginalYears()
{
    // Counting from the present end makes the progress and the summary cover what is found after
    // the resume, not what was found before the pause.
    const qsizetype firstItem = m_yearFetcher->items().size();
    if (m_yearFetcher->state() == OriginalYearFetcher::State::paused)
        m_yearFetcher->run();
    detach(watchYearLookup(QStringLiteral("original years"), firstItem, false));
}

void AppModel::findOriginalYearsInAlbumOf(const std::optional<QString> &songID)
{
    FeatureUsage::shared().record(FeatureID::originalYears);
    if (!songID || !m_tracks.contains(*songID))
        return;
    const OriginalYearFetcher::State state = m_yearFetcher->state();
    // A paused run counts as busy too, so an album look-up does not take the place of a run that
    // can still be resumed.
    if (state == OriginalYearFetcher::State::running || state == OriginalYearFetcher::State::paused) {
        flash(QStringLiteral("A year lookup is already running (Library \u203a Find Original Years\u2026)"));
        return;
    }
    const Track song = m_tracks.value(*songID);
    QList<Track> songs = songsInAlbumOf(*songID);
    // Unlike yearCandidates, this keeps songs the fetcher has checked before, so an album can be
    // looked up again.
    songs.removeIf([](const Track &other) { return !other.isPlayable || ReleaseMarker::year(other.comment); });
    if (songs.isEmpty()) {
        flash(QStringLiteral("Every song of ") + song.album + QStringLiteral(" already has its original year"));
        return;
    }
    const qsizetype firstItem = m_yearFetcher->items().size();
    m_yearFetcher->start(songs, yearsAutoSave(), yearSaveFunction());
    // The label falls back to the song's title when the album has no name. True asks for questions
    // about the years that were not saved.
    detach(watchYearLookup(song.album.isEmpty() ? song.title : song.album, firstItem, true));
}

// Follows a run from its start to its end or pause, then posts the summary. The firstItem index
// marks where the run's items begin, and makeQuestions turns the unsaved ones into year questions.
QCoro::Task<> AppModel::watchYearLookup(QString label, qsizetype firstItem, bool makeQuestions)
{
    QPointer<AppModel> self(this);
    QPointer<Clock> clock(m_clock);
    // Reads through self without a check, so it may be called only where self has just been found
    // alive. The index is clamped to the list's size, so a list that has become shorter gives an
    // empty result.
    const std::function<QList<OriginalYearFetcher::Item>()> runItems = [&]() {
        const QList<OriginalYearFetcher::Item> &items = self->m_yearFetcher->items();
        return items.mid(std::min(firstItem, items.size()));
    };
    // Model and clock are tested again after each sleep, as either may have gone meanwhile.
    while (self && clock && self->m_yearFetcher->state() == OriginalYearFetcher::State::running) {
        const OriginalYearFetcher &fetcher = *self->m_yearFetcher;
        const QList<OriginalYearFetcher::Item> items = runItems();
        const auto saved = std::ranges::count_if(items, [](const auto &item) { return item.savedTo.has_value(); });
        self->setStatus(AppStatus::make(AppStatus::Kind::working,
                                        QStringLiteral("Looking up %1: %2 of %3 \u00b7 %4 saved")
                                            .arg(label)
                                            .arg(fetcher.done())
                                            .arg(fetcher.total())
                                            .arg(saved)));
        co_await clock->sleep(1000);
    }
    if (!self)
        co_return;
    QList<OriginalYearFetcher::Item> unsaved = runItems();
    // removeIf returns how many it removed, so one pass gives both numbers: of 12 items with 9
    // saved, saved is 9 and 3 stay in unsaved "to check".
    const auto saved = unsaved.removeIf([](const auto &item) { return item.savedTo.has_value(); });
    const bool paused = m_yearFetcher->state() == OriginalYearFetcher::State::paused;
    QString summary = capitalised(label) + (paused ? QStringLiteral(" paused: ") : QStringLiteral(" done: "))
        + Plural::count(saved, QStringLiteral("year")) + QStringLiteral(" saved");
    if (!unsaved.isEmpty())
        summary += QStringLiteral(", ") + QString::number(unsaved.size()) + QStringLiteral(" to check");
    flash(summary);
    // A paused run still has songs ahead of it, so it stops at the summary and asks nothing yet.
    if (!makeQuestions || paused)
        co_return;
    QList<YearQuestion> questions;
    for (const OriginalYearFetcher::Item &item : std::as_const(unsaved))
        questions.append({item.id, item.title, item.original, item.year, item.confidence, item.next});
    // Larger confidence values come first, and equal ones keep the order in which they were found.
    // This orders the new questions among themselves; withQuestions leaves those already waiting
    // in their places.
    std::ranges::stable_sort(questions, std::ranges::greater{}, &YearQuestion::confidence);
    if (!questions.isEmpty())
        setYearQuestions(withQuestions(m_yearQuestions, questions));
}

QCoro::Task<> AppModel::lookUpOriginalYear(std::optional<QString> songID)
{
    FeatureUsage::shared().record(FeatureID::originalYears);
    if (!songID || !m_tracks.contains(*songID))
        co_return;
    // A copy, because the song is still read after the waits below, when the library may have
    // changed.
    const Track song = m_tracks.value(*songID);
    flash(QStringLiteral("Looking up ") + song.title + QStringLiteral(" on MusicBrainz\u2026"));
    QPointer<AppModel> self(this);
    std::optional<MusicBrainz::Result> answer;
    try {
        answer = co_await yearClient()->lookUp(song.title, song.artist);
    } catch (const Error &error) {
        if (self)
            flash(QStringLiteral("MusicBrainz lookup failed: ") + error.description());
        co_return;
    }
    if (!self)
        co_return;
    if (!answer) {
        flash(QStringLiteral("MusicBrainz has no release date for ") + song.title);
        co_return;
    }
    const QString year = QString::number(answer->year);
    if (song.year && answer->year == *song.year) {
        flash(song.title + QStringLiteral(": first released ") + year + QStringLiteral(", same as its Year"));
        co_return;
    }
    // An original release can't be later than the Year the song already has: with Year 1975, an
    // answer of 1987 is reported and dropped. A song without a Year skips this test and the one
    // above.
    if (song.year && answer->year > *song.year) {
        flash(song.title + QStringLiteral(": MusicBrainz dates it ") + year + QStringLiteral(", after its Year ")
              + QString::number(*song.year) + QStringLiteral("; nothing changed"));
        co_return;
    }
    if (answer->confidence == MusicBrainz::Confidence::high && yearsAutoSave()) {
        // No field comes back when the write failed, and also when writeOriginalYear turned the
        // year down.
        const std::optional<QString> field = co_await saveOriginalYear(answer->year, song.id);
        if (self)
            flash(song.title + QStringLiteral(": first released ") + year + QStringLiteral(" \u00b7 ")
                  + (field ? QStringLiteral("saved to ") + *field : QStringLiteral("couldn't save")));
        co_return;
    }
    // Reached by answers below high confidence, and by high ones while automatic saving is off.
    setYearQuestions(withQuestions(m_yearQuestions, {{song.id, song.title, answer->year, song.year,
                                                      answer->confidence, answer->next}}));
}
