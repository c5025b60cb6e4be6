#pragma once

#include <QObject>
#include <QString>

#include <optional>

// Original release years from the recordings database: the look-up's confidence and the
// batch fetcher behind the Original Years window. The client and the window come with
// the library-care features; until then the fetcher is idle and holds no items.

enum class YearConfidence { low, medium, high }; // MusicBrainz.Confidence

class OriginalYearFetcher : public QObject
{
    Q_OBJECT
public:
    // One song the fetcher looked up, and where its year was saved.
    struct Item
    {
        QString id;
        int year = 0;
        std::optional<QString> savedTo; // "Year" or "Comments"
        friend bool operator==(const Item &, const Item &) = default;
    };

    using QObject::QObject;

    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    [[nodiscard]] bool autoSave() const { return m_autoSave; }
    // Records where the year of the item with this ID went; nothing without such an item.
    void markSaved(const QString &id, const QString &field);

signals:
    void itemsChanged();

protected:
    QList<Item> m_items;
    bool m_autoSave = true;
};
