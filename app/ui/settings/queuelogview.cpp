/*
 * Shows the engine's log and runs the sound check and the repair whose results share one card.
 * rebuild copies the log into m_lines and signals only when it differs. A check goes from runCheck
 * to the probe or the time-out, then through finishCheck to ended; a repair goes from runFix to
 * ended. started and ended bracket both and must stay paired, since m_running counts what is under
 * way.
 */
#include "queuelogview.h"

#include "appmodel.h"
#include "queueengine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QCoro/QCoroFuture>
#include <QtConcurrent>

#include "systemvolume.h"

#include <memory>
#include <utility>

namespace {

// The computer's side alone, for a check whose player did not answer in time: the player's
// side keeps the values of a player that did not answer.
QCoro::Task<SoundCheck> computerSideOnly()
{
    SoundCheck check;
    // Runs on a pool thread, so the interface is not held up while the name is looked up.
    const std::optional<QString> output = co_await QtConcurrent::run(&SystemVolume::outputDeviceName);
    check.output = output.value_or(QString());
    if (const std::optional<SystemVolume::Level> level = co_await SystemVolume::read()) {
        check.systemVolume = level->volume;
        check.systemMuted = level->muted;
    }
    co_return check;
}

} // namespace

QueueLogView::QueueLogView(QObject *parent) : AppModelView(parent), m_probe([] { return SoundCheck::run(); }) {}

void QueueLogView::attach(AppModel &model)
{
    connect(model.engine(), &QueueEngine::logChanged, this, &QueueLogView::scheduleRefresh);
}

void QueueLogView::rebuild()
{
    const QStringList lines = m_model ? m_model->engine()->log() : QStringList();
    if (lines != m_lines) {
        m_lines = lines;
        emit linesChanged();
    }
}

QString QueueLogView::logText() const
{
    return m_lines.isEmpty() ? QStringLiteral("Nothing logged yet.") : m_lines.join(QLatin1Char('\n'));
}

QVariantList QueueLogView::findings(bool mac) const
{
    QVariantList list;
    if (!m_check)
        return list;
    // Calls with true and false split one check into two lists, each in the order of the findings.
    for (const SoundCheck::Finding &f : m_check->findings()) {
        if (f.mac == mac)
            list << QVariantMap{{QStringLiteral("ok"), f.ok}, {QStringLiteral("text"), f.text}};
    }
    return list;
}

QString QueueLogView::fixHelp(const std::optional<SoundCheck> &check)
{
    if (!check)
        return {};
    const QStringList plan = check->fixPlan();
    // An empty plan is put into words here, while planText stays empty for it.
    return plan.isEmpty() ? QStringLiteral("Nothing looks wrong") : QStringLiteral("Will: ") + plan.join(QStringLiteral("; "));
}

QString QueueLogView::planText(const std::optional<SoundCheck> &check)
{
    if (!check || check->fixPlan().isEmpty())
        return {};
    return QStringLiteral("Fix Sound will: ") + check->fixPlan().join(QStringLiteral("; "));
}

QString QueueLogView::fixHelp() const { return fixHelp(m_check); }
QString QueueLogView::planText() const { return planText(m_check); }

QString QueueLogView::gaveUpText(std::chrono::milliseconds waited)
{
    // Whole seconds, cut and not rounded: 2500 ms reads as 2.
    return QStringLiteral("Music did not answer within %1 seconds, so the check stopped waiting. "
                          "Check that Music is running and not showing a dialog, then Check Again.")
        .arg(std::chrono::duration_cast<std::chrono::seconds>(waited).count());
}

QString QueueLogView::gaveUpText() const { return m_gaveUp && m_check ? gaveUpText(m_timeout) : QString(); }

void QueueLogView::appeared()
{
    // A result already held is kept, so coming back to the page starts no new check.
    if (!m_check && !checking())
        runCheck();
}

void QueueLogView::checkAgain()
{
    if (!checking())
        runCheck();
}

void QueueLogView::fixSound()
{
    // Never while a check runs: the repair would act on a state the check is still reading.
    if (!checking() && m_model)
        QCoro::connect(runFix(), this, [] {});
}

void QueueLogView::started()
{
    ++m_running;
    emit checkChanged();
}

void QueueLogView::ended(const SoundCheck &result)
{
    m_check = result;
    m_gaveUp = false;
    m_running = std::max(0, m_running - 1);
    emit checkChanged();
}

// The probe races its time-out: whichever ends first ends the check. A probe that answers
// after the time-out is dropped (the player may be stuck for good, so nothing waits for it).
void QueueLogView::runCheck()
{
    started();
    // Shared by callbacks that run after this function has returned. std::exchange hands back the
    // former value, so the first to finish sees false and reports, and a later one sees true and
    // stops; without it one started could meet two ended calls.
    auto settled = std::make_shared<bool>(false);
    QCoro::connect(m_probe(), this, [this, settled](const SoundCheck &result) {
        if (!std::exchange(*settled, true))
            finishCheck(result, false);
    });
    QTimer::singleShot(m_timeout, this, [this, settled] {
        if (*settled)
            return;
        // settled is still false while the computer's side is being read, so a probe that answers
        // in that gap wins with its full result.
        QCoro::connect(computerSideOnly(), this, [this, settled](const SoundCheck &result) {
            if (!std::exchange(*settled, true))
                finishCheck(result, true);
        });
    });
}

void QueueLogView::finishCheck(const SoundCheck &result, bool gaveUp)
{
    // The log line first, so the log already holds it when the result card changes.
    if (m_model) {
        const QString waited = gaveUp ? QStringLiteral("no answer from Music after %1 s; ")
                                            .arg(std::chrono::duration_cast<std::chrono::seconds>(m_timeout).count())
                                      : QString();
        m_model->engine()->log(QStringLiteral("Sound check: ") + waited + result.reportLines());
    }
    ended(result);
    if (gaveUp) {
        // Set after ended, which clears it, and therefore signalled once more.
        m_gaveUp = true;
        emit checkChanged();
    }
}

QCoro::Task<> QueueLogView::runFix()
{
    // The page may close while the repair runs, so self is checked before ended touches members.
    // fixSound has checked m_model and the task starts at once, so model is set when it is used.
    QPointer<QueueLogView> self(this);
    QPointer<AppModel> model = m_model;
    started();
    const SoundCheck result = co_await model->fixSound();
    if (self)
        ended(result);
}

void QueueLogView::copy() const
{
    // Joins the lines itself instead of using logText, so an empty log does not put the
    // placeholder sentence on the clipboard.
    QGuiApplication::clipboard()->setText(m_lines.join(QLatin1Char('\n')));
}
