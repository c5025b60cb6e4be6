#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The application's one dark palette: six surfaces and outlines, three text greys and six
// accents, fixed sRGB values that do not follow the desktop's colour scheme.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor panel READ panel CONSTANT)
    Q_PROPERTY(QColor panelRaised READ panelRaised CONSTANT)
    Q_PROPERTY(QColor control READ control CONSTANT)
    Q_PROPERTY(QColor controlBorder READ controlBorder CONSTANT)
    Q_PROPERTY(QColor panelBorder READ panelBorder CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor textTertiary READ textTertiary CONSTANT)
    Q_PROPERTY(QColor blue READ blue CONSTANT)
    Q_PROPERTY(QColor green READ green CONSTANT)
    Q_PROPERTY(QColor red READ red CONSTANT)
    Q_PROPERTY(QColor orange READ orange CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)
    Q_PROPERTY(QColor purple READ purple CONSTANT)

public:
    using QObject::QObject;

    // Window and sheet backgrounds, filled to every edge.
    [[nodiscard]] static QColor background() { return QColor(22, 22, 24); }
    // Cards and panels on the background.
    [[nodiscard]] static QColor panel() { return QColor(29, 30, 33); }
    // Cards inside a panel.
    [[nodiscard]] static QColor panelRaised() { return QColor(32, 33, 37); }
    // Small controls and chips; a pill that is off.
    [[nodiscard]] static QColor control() { return QColor(38, 39, 43); }
    // Outline of a pill that is off and of similar small controls.
    [[nodiscard]] static QColor controlBorder() { return QColor(52, 53, 58); }
    // Outline of cards and panels, and dividers.
    [[nodiscard]] static QColor panelBorder() { return QColor(42, 43, 47); }
    [[nodiscard]] static QColor text() { return QColor(245, 245, 247); }
    [[nodiscard]] static QColor textSecondary() { return QColor(161, 161, 168); }
    [[nodiscard]] static QColor textTertiary() { return QColor(142, 142, 150); }
    [[nodiscard]] static QColor blue() { return QColor(10, 132, 255); }
    [[nodiscard]] static QColor green() { return QColor(48, 209, 88); }
    [[nodiscard]] static QColor red() { return QColor(255, 105, 97); }
    [[nodiscard]] static QColor orange() { return QColor(255, 179, 64); }
    [[nodiscard]] static QColor yellow() { return QColor(255, 214, 10); }
    [[nodiscard]] static QColor purple() { return QColor(191, 90, 242); }

    // A palette colour at the given opacity: the one way views soften a colour.
    Q_INVOKABLE [[nodiscard]] static QColor alpha(const QColor &color, double opacity);
};
