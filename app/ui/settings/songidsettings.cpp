/*
 * Counts how far the library's songs are matched and passes on the finder's state. Track and
 * record changes ask for a refresh, and rebuild() then recounts and keeps the finished rows.
 * Finder changes skip the recount and emit changed directly, because the run texts are read from
 * the finder on each call. Without a model the rows and texts are empty and find() and pause() do
 * nothing.
 */
#include "songidsettings.h"

#include "appmodel.h"
#include "preferences.h"
#include "songidstore.h"

#include <QLocale>

namespace {

const QString atLaunchKey = QStringLiteral("songIDsAtLaunch");

QVariantMap row(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QString number(int n) { return QLocale().toString(n); }

} // namespace

SongIDSettings::SongIDSettings(QObject *parent) : AppModelView(parent)
{
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString &key) {
        if (key == atLaunchKey)
            emit changed();
    });
}

// Walks the tracks, not the records, so a record whose song has left the library counts nowhere.
// Each track lands in exactly one of apple, search, unsure, notFound and notChecked, which
// therefore add up to the number of tracks. The isrc count overlaps the first three: a library
// match with an ISRC adds one to apple and one to isrc.
SongIDSettings::Counts SongIDSettings::counts(const TracksByID &tracks,
                                              const QHash<QString, SongIDRecord> &records)
{
    Counts c;
    for (auto it = tracks.cbegin(); it != tracks.cend(); ++it) {
        const auto found = records.constFind(it.key());
        if (found == records.cend()) {
            ++c.notChecked;
            continue;
        }
        const SongIDRecord &record = *found;
        // Tested before the ISRC, so a record marked not found never adds to isrc.
        if (record.notFound) {
            ++c.notFound;
            continue;
        }
        if (record.isrc)
            ++c.isrc;
        // The source is tested before the confidence: a library match counts as apple even when it
        // is unverified.
        if (record.source == SongIDRecord::Source::library)
            ++c.apple;
        else if (record.confidence == MatchConfidence::unverified)
            ++c.unsure;
        else
            ++c.search;
    }
    return c;
}

QVariantList SongIDSettings::rows(const Counts &c)
{
    QString search = number(c.search);
    // Unsure songs are named beside the search count, not included in it: 40 and 3 read "40 · 3
    // unsure", which is 43 songs in all.
    if (c.unsure > 0)
        search += QStringLiteral(" \u00B7 ") + number(c.unsure) + QStringLiteral(" unsure");
    return {row(QStringLiteral("Matched by Apple"), number(c.apple)), row(QStringLiteral("Found by search"), search),
            row(QStringLiteral("Not in Apple Music"), number(c.notFound)),
            row(QStringLiteral("Not checked yet"), number(c.notChecked)),
            row(QStringLiteral("With ISRC"), number(c.isrc))};
}

QString SongIDSettings::phaseText(const SongIDFinder::Phase &phase)
{
    using Kind = SongIDFinder::Phase::Kind;
    switch (phase.kind) {
    case Kind::readingLibrary:
        return QStringLiteral("Reading your library\u2026 ") + number(phase.done);
    case Kind::fetchingDetails:
        return QStringLiteral("Fetching details\u2026 ") + number(phase.done) + QStringLiteral(" of ") + number(phase.of);
    case Kind::searching:
        return QStringLiteral("Searching\u2026 ") + number(phase.done) + QStringLiteral(" of ") + number(phase.of);
    // No progress to tell in these two: failure() speaks for the first and lastRun() for the
    // second, so at most one of the three texts is filled.
    case Kind::failed:
    case Kind::idle:
        break;
    }
    return {};
}

void SongIDSettings::attach(AppModel &model)
{
    connect(&model, &AppModel::tracksChanged, this, &SongIDSettings::scheduleRefresh);
    connect(model.songIDs(), &SongIDStore::recordsChanged, this, &SongIDSettings::scheduleRefresh);
    for (auto signal : {&SongIDFinder::phaseChanged, &SongIDFinder::lastRunChanged})
        connect(model.idFinder(), signal, this, &SongIDSettings::changed);
}

void SongIDSettings::rebuild()
{
    const QVariantList built = m_model ? rows(counts(m_model->tracks(), m_model->songIDs()->records())) : QVariantList();
    // Many refreshes leave the counts as they were; comparing first spares QML a needless update.
    if (built != m_rows) {
        m_rows = built;
        emit changed();
    }
}

bool SongIDSettings::running() const
{
    using Kind = SongIDFinder::Phase::Kind;
    if (!m_model)
        return false;
    const Kind kind = m_model->idFinder()->phase().kind;
    // A failed run counts as ended, so find() can start a new one after it.
    return kind != Kind::idle && kind != Kind::failed;
}

QString SongIDSettings::phaseText() const { return m_model ? phaseText(m_model->idFinder()->phase()) : QString(); }

QString SongIDSettings::failure() const
{
    if (!m_model || m_model->idFinder()->phase().kind != SongIDFinder::Phase::Kind::failed)
        return {};
    return m_model->idFinder()->phase().message;
}

QString SongIDSettings::lastRun() const
{
    if (!m_model || m_model->idFinder()->phase().kind != SongIDFinder::Phase::Kind::idle)
        return {};
    return m_model->idFinder()->lastRun().value_or(QString());
}

bool SongIDSettings::atLaunch() const { return Preferences::flag(atLaunchKey, true); }
void SongIDSettings::setAtLaunch(bool on) { Preferences::setValue(atLaunchKey, on); }

void SongIDSettings::find()
{
    if (!m_model || running())
        return;
    // The run belongs to the finder: it goes on when the window closes.
    QCoro::connect(m_model->idFinder()->run(*m_model->songIDs(), true, true), m_model.data(), [] {});
}

void SongIDSettings::pause()
{
    // This only leaves a request with the finder; running() goes on following the finder's phase.
    if (m_model && !m_model->idFinder()->pauseRequested())
        m_model->idFinder()->setPauseRequested(true);
}
