#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QSizeF>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Places its children left to right at their own sizes and wraps them into further rows.
// The width it is given is the row width; left without a width it takes the width of
// one unwrapped row. Rows are rebuilt on every pass; nothing is cached.
//
// With `animated` on, a child that is already placed springs to its new place (the pill
// lists' spring); a child placed for the first time appears where it belongs.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(qreal lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
    Q_PROPERTY(bool centered READ centered WRITE setCentered NOTIFY centeredChanged)
    Q_PROPERTY(bool animated READ animated WRITE setAnimated NOTIFY animatedChanged)
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)

public:
    struct Row
    {
        QList<int> items;
        qreal y = 0;
        qreal width = 0;
        qreal height = 0;
        friend bool operator==(const Row &, const Row &) = default;
    };

    // The row builder: sizes in order, the widest a row may be (a negative width means
    // unbounded), the gap between neighbours and between rows. A size wider than the row
    // still gets a row of its own; rows are never empty.
    [[nodiscard]] static QList<Row> rows(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing,
                                         qreal lineSpacing);
    // The size the rows need: the last row's bottom, and the widest row.
    [[nodiscard]] static QSizeF extent(const QList<Row> &rows);

    explicit FlowLayout(QQuickItem *parent = nullptr);

    [[nodiscard]] qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    [[nodiscard]] qreal lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(qreal spacing);
    [[nodiscard]] bool centered() const { return m_centered; }
    void setCentered(bool centered);
    [[nodiscard]] bool animated() const { return m_animated; }
    void setAnimated(bool animated);
    [[nodiscard]] int rowCount() const { return m_rowCount; }

    // Lays out now instead of before the next frame.
    Q_INVOKABLE void forceLayout();

signals:
    void spacingChanged();
    void lineSpacingChanged();
    void centeredChanged();
    void animatedChanged();
    void rowCountChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    struct Spring
    {
        QPointF target;
        QPointF velocity;
    };

    [[nodiscard]] QList<QQuickItem *> placedChildren() const;
    void watch(QQuickItem *child);
    void layout();
    void place(QQuickItem *child, QPointF position);
    void step();

    qreal m_spacing = 0;
    qreal m_lineSpacing = 0;
    bool m_centered = false;
    bool m_animated = false;
    int m_rowCount = 0;
    QHash<QQuickItem *, Spring> m_moving;
    QHash<QQuickItem *, bool> m_placed;
    QTimer m_stepTimer;
    QElapsedTimer m_clock;
    qint64 m_lastStep = 0;
};
