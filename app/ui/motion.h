#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The springs of the window, given as a response time and a damping fraction and turned
// into the stiffness and damping of Qt Quick's SpringAnimation, which steps
// v += spring·Δx − damping·v every 16 ms (so spring = ω²·0.016 and damping = 2ζω·0.016
// with ω = 2π / response).
class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Pill lists: folding, hiding and showing, the all-genres switch, the sort cycler.
    Q_PROPERTY(double listSpring READ listSpring CONSTANT)
    Q_PROPERTY(double listDamping READ listDamping CONSTANT)
    // The sliding highlight of segmented pills: no overshoot.
    Q_PROPERTY(double segmentSpring READ segmentSpring CONSTANT)
    Q_PROPERTY(double segmentDamping READ segmentDamping CONSTANT)
    // A fade in milliseconds (the focus dimming layer, sections entering).
    Q_PROPERTY(int fade READ fade CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static double stiffness(double response);
    [[nodiscard]] static double damping(double response, double dampingFraction);

    [[nodiscard]] static double listSpring() { return stiffness(0.25); }
    [[nodiscard]] static double listDamping() { return damping(0.25, 0.85); }
    [[nodiscard]] static double segmentSpring() { return stiffness(0.3); }
    [[nodiscard]] static double segmentDamping() { return damping(0.3, 1.0); }
    [[nodiscard]] static int fade() { return 200; }
};
