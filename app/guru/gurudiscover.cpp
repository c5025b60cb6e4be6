#include "gurudiscover.h"

void GuruDiscover::mergeCatalogIDs(const QMap<QString, QString> &catalogIDs)
{
    bool changed = false;
    for (auto entry = catalogIDs.cbegin(); entry != catalogIDs.cend(); ++entry) {
        auto existing = m_catalogByPID.find(entry.key());
        if (existing == m_catalogByPID.end()) {
            m_catalogByPID.insert(entry.key(), entry.value());
            changed = true;
        } else if (*existing != entry.value()) {
            *existing = entry.value();
            changed = true;
        }
    }
    if (changed)
        emit catalogByPIDChanged();
}
