#include "appmodel.h"

#include "clock.h"

#include <QPointer>
#include <QRegularExpression>

// The status line: one status at a time. Every post replaces what is shown; a transient
// status clears itself after its time unless another status has replaced it meanwhile.

void AppModel::setStatus(const std::optional<AppStatus> &status)
{
    assign(m_status, status, &AppModel::statusChanged);
}

void AppModel::flash(const QString &text)
{
    static const QRegularExpression count(QStringLiteral("\\d+ of \\d+"));
    const bool working = text.contains(QChar(0x2026)) || count.match(text).hasMatch();
    const AppStatus status = AppStatus::make(working ? AppStatus::Kind::working : AppStatus::Kind::success, text);
    setStatus(status);
    clearStatus(status.id, 4.0);
}

void AppModel::flashError(const QString &text)
{
    // A failure is shown as one and waits for the user, like every other error status.
    setStatus(AppStatus::make(AppStatus::Kind::error, text));
}

QCoro::Task<> AppModel::clearStatus(QUuid id, double after)
{
    QPointer<AppModel> self(this);
    co_await m_clock->sleep(qint64(after * 1000));
    if (self && self->m_status && self->m_status->id == id)
        self->setStatus(std::nullopt);
}

void AppModel::reportSaveState()
{
    if (m_status && m_status->isBusy())
        return; // work in progress or added songs waiting for the user stay in view
    switch (m_saveState.kind) {
    case SaveState::Kind::idle:
    case SaveState::Kind::saving:
        return;
    case SaveState::Kind::saved: {
        const AppStatus status = AppStatus::make(AppStatus::Kind::success, QStringLiteral("Saved to Music"));
        setStatus(status);
        clearStatus(status.id, 2.5);
        return;
    }
    case SaveState::Kind::failed:
        setStatus(AppStatus::make(AppStatus::Kind::error, QStringLiteral("Not saved"), m_saveState.message));
        return;
    }
}
