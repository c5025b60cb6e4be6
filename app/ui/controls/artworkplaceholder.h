#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Stands in for missing cover art: a rounded tile in a diagonal gradient of the text's
// hue, with the text's initials.
class ArtworkPlaceholder : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)

public:
    explicit ArtworkPlaceholder(QQuickItem *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    [[nodiscard]] QString initials() const;

    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QString m_text;
    qreal m_cornerRadius = 6;
};
