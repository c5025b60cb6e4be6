#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The arithmetic of the year controls: histogram bars, slider positions and drags, the
// axis under the slider and the decade picks.
class YearMath : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    struct Bar
    {
        int year = 0;
        QRectF rect;      // in the canvas, standing on its bottom edge
        qreal radius = 0; // of the two top corners
        bool selected = false;
    };

    struct Decade
    {
        QString label; // "60s" … "20s"
        int lower = 0;
        int upper = 0;
    };

    using QObject::QObject;

    // Bars of the years lower…upper on a canvas of the given size: square-root heights of
    // at least 2, slots of width / years, a gap of 1.5 (0.5 in slots of 4 or less).
    [[nodiscard]] static QList<Bar> bars(const QMap<int, int> &counts, int lower, int upper, int selectionLower,
                                         int selectionUpper, qreal width, qreal height);

    // Left edge of the knob of a year on a slider of the given width.
    [[nodiscard]] static qreal knobPosition(double year, int lower, int upper, qreal width, qreal knob);
    // The year under the pointer while a knob is dragged, within the bounds; nothing when the track has no
    // width (a slider narrower than a knob) or a value is not a finite number.
    [[nodiscard]] static std::optional<int> yearAt(double pointerX, int lower, int upper, qreal width, qreal knob);

    // The five axis years; the first reads "≤" + year in the Released box.
    [[nodiscard]] static QList<int> axisYears(int lower, int upper);
    [[nodiscard]] static QStringList axisLabels(int lower, int upper, bool released);

    // 1960s … 2020s, the last one ending at the cap.
    [[nodiscard]] static QList<Decade> decades(int cap);

    Q_INVOKABLE [[nodiscard]] qreal position(double year, int lower, int upper, qreal width, qreal knob) const;
    // The year, or undefined when a drag should do nothing.
    Q_INVOKABLE [[nodiscard]] QVariant yearFor(double pointerX, int lower, int upper, qreal width, qreal knob) const;
    Q_INVOKABLE [[nodiscard]] QStringList axis(int lower, int upper, bool released) const;
};
