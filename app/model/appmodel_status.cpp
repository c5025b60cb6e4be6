#include "appmodel.h"

#include "clock.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

// The status line: one status at a time. Every post replaces what is shown; a transient
// status clears itself after its time unless another status has replaced it meanwhile.
// Beside it, the lasting notices of what could not be saved, which no status replaces.

void AppModel::setStatus(const std::optional<AppStatus> &status)
{
    assign(m_status, status, &AppModel::statusChanged);
}

QList<AppStatus> AppModel::notices() const
{
    QList<AppStatus> shown;
    for (const auto &[topic, notice] : m_notices)
        shown.append(notice);
    return shown;
}

QVariantList AppModel::noticesList() const
{
    QVariantList shown;
    for (const auto &[topic, notice] : m_notices)
        shown.append(notice.toVariant());
    return shown;
}

void AppModel::setNotice(const QString &topic, const std::optional<AppStatus> &notice)
{
    auto found = std::find_if(m_notices.begin(), m_notices.end(), [&topic](const auto &entry) { return entry.first == topic; });
    if (found == m_notices.end()) {
        if (!notice)
            return;
        m_notices.append({topic, *notice});
    } else if (notice) {
        if (found->second == *notice)
            return;
        found->second = *notice;
    } else {
        m_notices.erase(found);
    }
    emit noticesChanged();
}

void AppModel::dismissNotice(const QString &id)
{
    const qsizetype removed = m_notices.removeIf([&id](const auto &entry) {
        return entry.second.id.toString(QUuid::WithoutBraces) == id;
    });
    if (removed > 0)
        emit noticesChanged();
}

QCoro::Task<> AppModel::clearNotice(QUuid id, double after)
{
    QPointer<AppModel> self(this);
    co_await m_clock->sleep(qint64(after * 1000));
    if (self)
        self->dismissNotice(id.toString(QUuid::WithoutBraces));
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
