/*
 * Works through a queue of songs one at a time, asking MusicBrainz for each original year and
 * collecting those that improve on the song's own. start fills the queue and run launches loop,
 * which awaits the look-up and handleAnswer and only then drops the song, so a pause during a
 * look-up leaves it first. The queue generation, the cancellation and m_loopAlive keep a loop that
 * outlasts a pause from disturbing a newer run. Years of high confidence can be saved at once
 * through the caller's function; the others wait as items until markSaved.
 */
#include "originalyearfetcher.h"

#include "clock.h"
#include "plural.h"

#include <QDateTime>

OriginalYearFetcher::OriginalYearFetcher(QObject *parent)
    : QObject(parent)
{
}

MusicBrainz *OriginalYearFetcher::client() const { return m_client ? m_client.data() : &MusicBrainz::shared(); }

QString OriginalYearFetcher::stateRaw() const
{
    switch (m_state) {
    case State::idle: return QStringLiteral("idle");
    case State::running: return QStringLiteral("running");
    case State::paused: return QStringLiteral("paused");
    case State::finished: return QStringLiteral("finished");
    }
    return {};
}

void OriginalYearFetcher::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void OriginalYearFetcher::start(const QList<Track> &tracks, bool autoSave, SaveFunction save)
{
    // A paused run does not block a start: its remaining queue is replaced.
    if (m_state == State::running || tracks.isEmpty())
        return;
    m_autoSave = autoSave;
    m_queue = tracks;
    ++m_queueGeneration; // a loop still finishing the paused run's last song leaves this queue alone
    m_total = int(tracks.size());
    m_done = 0;
    emit progressChanged();
    m_log.clear();
    emit logChanged();
    m_save = std::move(save);
    run();
}

void OriginalYearFetcher::run()
{
    setState(State::running);
    // Copies of a cancellation share one flag, so a resumed run needs a new one; with the old one
    // its look-ups would fail as cancelled.
    m_cancel = {};
    // A loop that a pause cut short may still be handling its last answer; it carries on
    // as this run's loop, so two loops never work on one queue.
    if (!m_loopAlive)
        loop();
}

void OriginalYearFetcher::pause()
{
    if (m_state != State::running)
        return;
    setState(State::paused);
    m_cancel.cancel();
}

void OriginalYearFetcher::markSaved(const QString &id, const QString &field)
{
    // During an automatic save the song's new item is not in the list yet, so marking here could
    // hit an older item with the same id. handleAnswer records the field itself.
    if (m_autoSavingID == id)
        return;
    // Searches from the newest, so of two unsaved items for one song only the later is marked.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        Item &item = m_items[i];
        if (item.id == id && !item.savedTo) {
            item.savedTo = field;
            emit itemsChanged();
            return;
        }
    }
}

QCoro::Task<> OriginalYearFetcher::loop()
{
    QPointer<OriginalYearFetcher> self(this);
    m_loopAlive = true;
    while (m_state == State::running && !m_queue.isEmpty()) {
        // Song, generation and cancellation are copied because start or run may replace the
        // members during the awaits.
        const Track song = m_queue.first();
        const quint64 generation = m_queueGeneration;
        const MusicBrainz::Cancellation cancel = m_cancel;
        std::optional<MusicBrainz::Result> answer;
        try {
            answer = co_await client()->lookUp(song.title, song.artist, cancel);
        } catch (const MusicBrainzError &error) {
            if (!self)
                co_return;
            // Cut short by a pause: the song stays first, for the resume to look up again.
            if (cancel.isCancelled())
                continue;
            // If start has raised the generation meanwhile, the first song belongs to the new
            // queue and must not be removed.
            if (generation == m_queueGeneration) {
                appendLog(song.title + QStringLiteral(" \u00b7 ") + song.artist + QStringLiteral(": ")
                          + error.description());
                m_queue.removeFirst();
                ++m_done;
                emit progressChanged();
            }
            continue;
        }
        if (!self)
            co_return;
        // Songs answered with no match count as checked too; songs whose look-up failed do not.
        m_checked.insert(song.id);
        emit checkedChanged();
        co_await handleAnswer(song, answer);
        if (!self)
            co_return;
        if (generation == m_queueGeneration) {
            m_queue.removeFirst();
            ++m_done;
            emit progressChanged();
        }
    }
    // Cleared before finish, so a start made in response to stateChanged launches its own loop.
    m_loopAlive = false;
    finish();
}

QCoro::Task<> OriginalYearFetcher::handleAnswer(Track song, std::optional<MusicBrainz::Result> answer)
{
    QPointer<OriginalYearFetcher> self(this);
    if (!answer) {
        appendLog(QStringLiteral("No dated match: ") + song.title + QStringLiteral(" \u00b7 ") + song.artist);
        co_return;
    }
    // A song dated 1999 with an answer of 1975 goes on; an answer of 1999 or later adds no item. A
    // song without a year takes any answer.
    if (song.year && answer->year >= *song.year)
        co_return;
    Item item{song.id, song.title, song.artist, song.year, answer->year, std::nullopt, false, answer->confidence,
              answer->next};
    if (answer->confidence == MusicBrainz::Confidence::high && m_autoSave && m_save) {
        // Set before the save begins, so that markSaved ignores this song until the save has
        // ended.
        m_autoSavingID = song.id;
        std::optional<QString> field;
        // A failed save leaves field empty, and the item is then added as unsaved.
        try {
            field = co_await m_save(song, answer->year);
        } catch (const std::exception &) { // the save function words its own failures
        }
        if (!self)
            co_return;
        m_autoSavingID.reset();
        if (field) {
            item.savedTo = field;
            item.sure = true;
            item.next.reset();
        }
        // A year that could not be saved stays for review rather than being lost.
    }
    appendItem(item);
}

void OriginalYearFetcher::finish()
{
    if (!m_queue.isEmpty())
        return; // paused
    setState(State::finished);
    const auto saved = std::count_if(m_items.cbegin(), m_items.cend(), [](const Item &item) { return item.savedTo.has_value(); });
    appendLog(QStringLiteral("Done: %1 looked up, %2 saved, %3 to check.")
                  .arg(Plural::count(m_done, QStringLiteral("song")))
                  .arg(saved)
                  .arg(m_items.size() - saved));
}

void OriginalYearFetcher::appendItem(const Item &item)
{
    m_items.append(item);
    emit itemsChanged();
}

void OriginalYearFetcher::appendLog(const QString &text)
{
    const QDateTime now = m_clock ? m_clock->now() : QDateTime::currentDateTimeUtc();
    m_log.append(now.toLocalTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text);
    // Drops the oldest lines first.
    if (m_log.size() > maximumLogLines)
        m_log.remove(0, m_log.size() - maximumLogLines);
    emit logChanged();
}
