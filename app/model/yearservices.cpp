/*
 * Records where a fetched item was saved; an unknown id changes nothing.
 */
#include "yearservices.h"

void OriginalYearFetcher::markSaved(const QString &id, const QString &field)
{
    for (Item &item : m_items) {
        if (item.id == id) {
            item.savedTo = field;
            emit itemsChanged();
            return;
        }
    }
}
