#include "queuelogview.h"

#include "appmodel.h"
#include "queueengine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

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

void QueueLogView::appeared()
{
    if (!m_check && !checking())
        QCoro::connect(runCheck(), this, [] {});
}

void QueueLogView::checkAgain()
{
    if (!checking())
        QCoro::connect(runCheck(), this, [] {});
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
    m_running = std::max(0, m_running - 1);
    emit checkChanged();
}

QCoro::Task<> QueueLogView::runCheck()
{
    QPointer<QueueLogView> self(this);
    started();
    const SoundCheck result = co_await m_probe();
    if (!self)
        co_return;
    // The log line first, so the log already holds it when the result card changes.
    if (m_model)
        m_model->engine()->log(QStringLiteral("Sound check: ") + result.reportLines());
    ended(result);
}

QCoro::Task<> QueueLogView::runFix()
{
    QPointer<QueueLogView> self(this);
    QPointer<AppModel> model = m_model;
    started();
    const SoundCheck result = co_await model->fixSound();
    if (self)
        ended(result);
}

void QueueLogView::copy() const
{
    QGuiApplication::clipboard()->setText(m_lines.join(QLatin1Char('\n')));
}
