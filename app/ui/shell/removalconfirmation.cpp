/*
 * Takes a copy of the deletable song ids from the model's status, puts the question about them,
 * and runs the deletion once it is confirmed. ask() fills m_ids, from which title() and the count
 * are read, and both answers go through close(), which empties it. The deletion then runs as a
 * coroutine on its own copy and reports through the model's status.
 */
#include "removalconfirmation.h"

#include "appmodel.h"
#include "error.h"
#include "musicwriter.h"
#include "plural.h"

#include <QCoro/QCoroTask>

RemovalConfirmation::RemovalConfirmation(QObject *parent) : QObject(parent) {}

QObject *RemovalConfirmation::appModelObject() const { return m_model.data(); }

void RemovalConfirmation::setAppModel(QObject *model)
{
    // An object that is not an AppModel casts to null, so setting one clears the model.
    auto *appModel = qobject_cast<AppModel *>(model);
    if (m_model == appModel)
        return;
    m_model = appModel;
    emit appModelChanged();
}

QString RemovalConfirmation::title() const
{
    return QStringLiteral("Remove ") + Plural::count(count(), QStringLiteral("song")) + QStringLiteral(" from your library?");
}

QString RemovalConfirmation::message()
{
    return QStringLiteral("Only the songs Guru Discover just added. With Add & Delete Playlist Songs on, this also "
                          "takes them out of the playlist.");
}

void RemovalConfirmation::ask()
{
    m_ids.clear();
    if (m_model && m_model->status()) {
        // Repeated ids are skipped, so the title counts each song once.
        for (const QString &id : m_model->status()->addedToLibrary) {
            if (MusicWriter::isPersistentID(id) && !m_ids.contains(id))
                m_ids << id;
        }
    }
    // Opens even when no id was kept: the title then counts 0 songs and confirm() merely closes.
    m_open = true;
    emit openChanged();
}

void RemovalConfirmation::cancel() { close(); }

void RemovalConfirmation::close()
{
    if (!m_open && m_ids.isEmpty())
        return;
    m_open = false;
    m_ids.clear();
    emit openChanged();
}

void RemovalConfirmation::confirm()
{
    // Copied first, because close() empties m_ids.
    const QStringList ids = m_ids;
    close();
    if (!m_model || ids.isEmpty())
        return;
    // The lambda captures nothing: model and ids are parameters, which the coroutine keeps in its
    // own frame after confirm() has returned.
    auto remove = [](QPointer<AppModel> model, QStringList ids) -> QCoro::Task<> {
        const QString n = Plural::count(ids.size(), QStringLiteral("song"));
        model->setStatus(AppStatus::make(AppStatus::Kind::working,
                                         QStringLiteral("Removing ") + n + QStringLiteral(" from your library…")));
        // The handler just records the text, since co_await is not allowed inside a catch block
        // and clearStatus() is awaited below.
        std::optional<QString> failure;
        try {
            co_await MusicWriter::deleteTracks(ids);
        } catch (const Error &error) {
            failure = error.description();
        }
        // The model may have been destroyed while the deletion was awaited; the QPointer is null
        // then.
        if (!model)
            co_return;
        const AppStatus done = failure
            ? AppStatus::make(AppStatus::Kind::error, QStringLiteral("Couldn't remove them"), failure)
            : AppStatus::make(AppStatus::Kind::success,
                              QStringLiteral("Removed ") + n + QStringLiteral(" from your library"));
        model->setStatus(done);
        co_await model->clearStatus(done.id, failure ? 12 : 5);
    };
    QCoro::connect(remove(m_model, ids), this, [] {});
}
