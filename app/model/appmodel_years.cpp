/*
 * Writes a found year into a song and then brings the model's own copy, the engine and the fetcher
 * up to date, in that order. The answers to year questions use the same write: the answered
 * questions leave the list first, then saveQuestionsBody writes them one after another and puts
 * back those whose write failed. The list is replaced through setYearQuestions each time, not
 * changed in place.
 */
#include "appmodel.h"

#include "clock.h"
#include "error.h"
#include "musicwriter.h"
#include "songmetadata.h"

#include <QPointer>

// Original release years: into Year when it is empty, else, when earlier than Year, as a
// release marker in Comments. And the year questions waiting for the user's answer.

QCoro::Task<std::optional<QString>> AppModel::saveOriginalYear(int year, QString songID)
{
    const YearWrite written = co_await writeOriginalYear(year, songID);
    co_return written.field;
}

// A field in the result means the year was written there, and failed means the write threw an
// error. With neither, nothing was reported as written: the song is unknown, the year was turned
// down, or the model went away during the write.
QCoro::Task<AppModel::YearWrite> AppModel::writeOriginalYear(int year, QString songID)
{
    QPointer<AppModel> self(this);
    const auto song = m_tracks.constFind(songID);
    if (song == m_tracks.constEnd())
        co_return YearWrite{};
    // Copied before the first wait, since the iterator may not outlive a change to m_tracks.
    Track changed = *song;
    // A year from outside is taken only when it can be a release year.
    if (year < 1000 || year > now().toLocalTime().date().year())
        co_return YearWrite{};
    const bool intoYear = !changed.year;
    // With Year 1999, a found 1999 or 2003 changes nothing, while 1971 goes on to the marker in
    // Comments.
    if (!intoYear && year >= *changed.year)
        co_return YearWrite{};
    try {
        if (intoYear) {
            // The two edits differ in the year alone, so the year is the one change handed to
            // save.
            SongMetadata::SongEdit original;
            SongMetadata::SongEdit edited;
            edited.year = QString::number(year);
            co_await SongMetadata::save(edited, original, songID);
            changed.year = year;
        } else {
            // The call returns the new comment text, which goes into the copy so that the model
            // shows the same marker.
            changed.comment = co_await MusicWriter::setReleaseYear(year, songID);
        }
    } catch (const Error &error) {
        if (self)
            flashError(QStringLiteral("Couldn't save the year for ") + changed.title + QStringLiteral(": ")
                       + error.description());
        co_return YearWrite{std::nullopt, true};
    }
    if (!self)
        co_return YearWrite{};
    const QString field = intoYear ? QStringLiteral("Year") : QStringLiteral("Comments");
    yearSaved(changed, field);
    co_return YearWrite{field, false};
}

// Called after the write has gone through, so a failed write leaves the library's copy as it was.
void AppModel::yearSaved(const Track &changed, const QString &field)
{
    replaceTrack(changed);
    handOriginalYearsToEngine();
    recountYears();
    m_yearFetcher->markSaved(changed.id, field);
}

void AppModel::saveYearQuestions(const QSet<QString> &ids)
{
    QList<YearQuestion> taken;
    QList<YearQuestion> kept;
    for (const YearQuestion &question : std::as_const(m_yearQuestions))
        (ids.contains(question.id) ? taken : kept).append(question);
    // The list is set before the saving starts. The other way round, a question put back after a
    // failed write could be overwritten by kept.
    setYearQuestions(kept);
    saveQuestionsBody(taken);
}

QCoro::Task<> AppModel::saveQuestionsBody(QList<YearQuestion> questions)
{
    QPointer<AppModel> self(this);
    for (const YearQuestion &question : std::as_const(questions)) {
        if (!self)
            co_return;
        const YearWrite written = co_await writeOriginalYear(question.year, question.id);
        // A question whose year could not be written goes back to the list, so it can be
        // answered again.
        if (self && written.failed) {
            // The list is read again here because it may have changed during the write; the
            // question goes to its end.
            QList<YearQuestion> waiting = m_yearQuestions;
            waiting.append(question);
            setYearQuestions(waiting);
        }
    }
}

void AppModel::dismissYearQuestions(const QSet<QString> &ids)
{
    QList<YearQuestion> kept;
    for (const YearQuestion &question : std::as_const(m_yearQuestions)) {
        if (!ids.contains(question.id))
            kept.append(question);
    }
    setYearQuestions(kept);
}

// Takes the first question or all of them off the list, and writes their years only when save is
// true. From A, B, C a single answer takes A and leaves B, C.
void AppModel::answerYearQuestions(bool save, bool all)
{
    if (m_yearQuestions.isEmpty())
        return;
    QList<YearQuestion> taken;
    if (all) {
        taken = m_yearQuestions;
        setYearQuestions({});
    } else {
        taken.append(m_yearQuestions.first());
        setYearQuestions(m_yearQuestions.mid(1));
    }
    if (save)
        saveQuestionsBody(taken);
}

void AppModel::saveYearQuestionsNow(const QStringList &ids) { saveYearQuestions(QSet<QString>(ids.cbegin(), ids.cend())); }

void AppModel::dismissYearQuestionsNow(const QStringList &ids)
{
    dismissYearQuestions(QSet<QString>(ids.cbegin(), ids.cend()));
}
