/*
 * Keeps the song records and tells listeners when they change; the finder, the access refresh and
 * the link look-up end at once without a result.
 */
#include "catalogservices.h"

void SongIDStore::setRecords(const QHash<QString, SongIDRecord> &records)
{
    // Setting equal records sends no signal.
    if (m_records == records)
        return;
    m_records = records;
    emit recordsChanged();
}

QCoro::Task<> SongIDFinder::run(SongIDStore &store)
{
    Q_UNUSED(store)
    co_return;
}

AppleMusicAccess &AppleMusicAccess::shared()
{
    static AppleMusicAccess access;
    return access;
}

QCoro::Task<> AppleMusicAccess::refresh(bool request)
{
    Q_UNUSED(request)
    co_return;
}

QCoro::Task<std::optional<QUrl>> AppleCatalog::songLink(QString title, QString artist)
{
    Q_UNUSED(title)
    Q_UNUSED(artist)
    co_return std::nullopt;
}
