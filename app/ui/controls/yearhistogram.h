#pragma once

#include <QMap>
#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Songs per year as a row of bars over the years lower…upper, the selected years lit
// with the blue gradient. A drawing only: hidden from accessibility.
class YearHistogram : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // Year (as text, as QML object keys are) → number of songs.
    Q_PROPERTY(QVariantMap counts READ counts WRITE setCounts NOTIFY countsChanged)
    Q_PROPERTY(int lower READ lower WRITE setLower NOTIFY boundsChanged)
    Q_PROPERTY(int upper READ upper WRITE setUpper NOTIFY boundsChanged)
    Q_PROPERTY(int selectionLower READ selectionLower WRITE setSelectionLower NOTIFY selectionChanged)
    Q_PROPERTY(int selectionUpper READ selectionUpper WRITE setSelectionUpper NOTIFY selectionChanged)
    Q_PROPERTY(int barCount READ barCount NOTIFY barsChanged)

public:
    explicit YearHistogram(QQuickItem *parent = nullptr);

    [[nodiscard]] QVariantMap counts() const { return m_countsVariant; }
    void setCounts(const QVariantMap &counts);
    [[nodiscard]] int lower() const { return m_lower; }
    void setLower(int year);
    [[nodiscard]] int upper() const { return m_upper; }
    void setUpper(int year);
    [[nodiscard]] int selectionLower() const { return m_selectionLower; }
    void setSelectionLower(int year);
    [[nodiscard]] int selectionUpper() const { return m_selectionUpper; }
    void setSelectionUpper(int year);
    [[nodiscard]] int barCount() const;

    // Height of a year's bar as drawn now; 0 when it has none (for tests).
    Q_INVOKABLE [[nodiscard]] qreal barHeight(int year) const;
    Q_INVOKABLE [[nodiscard]] bool barSelected(int year) const;
    Q_INVOKABLE [[nodiscard]] qreal barWidth(int year) const;

    void paint(QPainter *painter) override;

signals:
    void countsChanged();
    void boundsChanged();
    void selectionChanged();
    void barsChanged();

private:
    void changed();

    QVariantMap m_countsVariant;
    QMap<int, int> m_counts;
    int m_lower = 1950;
    int m_upper = 2026;
    int m_selectionLower = 1950;
    int m_selectionUpper = 2026;
};
