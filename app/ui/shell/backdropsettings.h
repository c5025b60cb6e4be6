#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The seven view settings of the animated backdrop, kept in the user defaults, with the
// values derived from them and the backdrop's menu. One shared instance, so the backdrop,
// its menu and the View menu's toggle always agree. The steps are read clamped to −1...1,
// since the stored file can be edited by hand.
class BackdropSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool animate READ animate WRITE setAnimate NOTIFY changed)
    Q_PROPERTY(bool showsYear READ showsYear WRITE setShowsYear NOTIFY changed)
    Q_PROPERTY(bool showsTitle READ showsTitle WRITE setShowsTitle NOTIFY changed)
    Q_PROPERTY(bool showsColours READ showsColours WRITE setShowsColours NOTIFY changed)
    Q_PROPERTY(int speedStep READ speedStep WRITE setSpeedStep NOTIFY changed)
    Q_PROPERTY(int strengthStep READ strengthStep WRITE setStrengthStep NOTIFY changed)
    Q_PROPERTY(int sizeStep READ sizeStep WRITE setSizeStep NOTIFY changed)
    // The steps as stored, for the settings pickers: a value other than −1, 0 or 1 (or not a
    // whole number) selects no segment there, while the backdrop reads it clamped.
    Q_PROPERTY(QVariant speedChoice READ speedChoice NOTIFY changed)
    Q_PROPERTY(QVariant strengthChoice READ strengthChoice NOTIFY changed)
    Q_PROPERTY(QVariant sizeChoice READ sizeChoice NOTIFY changed)
    Q_PROPERTY(double speed READ speed NOTIFY changed)
    Q_PROPERTY(double textOpacity READ textOpacity NOTIFY changed)
    Q_PROPERTY(double colourOpacity READ colourOpacity NOTIFY changed)
    Q_PROPERTY(double scale READ scale NOTIFY changed)
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY changed)
    // The backdrop menu: maps of title and action ("" for a divider), in order.
    Q_PROPERTY(QVariantList menu READ menu NOTIFY changed)

public:
    [[nodiscard]] static BackdropSettings &shared();
    static BackdropSettings *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool animate() const;
    [[nodiscard]] bool showsYear() const;
    [[nodiscard]] bool showsTitle() const;
    [[nodiscard]] bool showsColours() const;
    [[nodiscard]] int speedStep() const;
    [[nodiscard]] int strengthStep() const;
    [[nodiscard]] int sizeStep() const;
    [[nodiscard]] QVariant speedChoice() const;
    [[nodiscard]] QVariant strengthChoice() const;
    [[nodiscard]] QVariant sizeChoice() const;
    void setAnimate(bool on);
    void setShowsYear(bool on);
    void setShowsTitle(bool on);
    void setShowsColours(bool on);
    void setSpeedStep(int step);
    void setStrengthStep(int step);
    void setSizeStep(int step);

    [[nodiscard]] double speed() const;
    [[nodiscard]] double textOpacity() const;
    [[nodiscard]] double colourOpacity() const;
    [[nodiscard]] double scale() const;
    [[nodiscard]] bool isDefault() const;
    [[nodiscard]] QVariantList menu() const;
    // Runs a menu action by its name (see menu()).
    Q_INVOKABLE void perform(const QString &action);
    Q_INVOKABLE void resetToDefault();

    // A stored step as the backdrop uses it: −1, 0 or 1 (anything else is clamped; not a
    // number reads 0).
    [[nodiscard]] static int clampedStep(const QVariant &stored);
    // The nine mesh points at time t, row by row, in the unit square.
    [[nodiscard]] static QList<QPointF> meshPoints(double t);
    Q_INVOKABLE [[nodiscard]] QVariantList meshPointList(double t) const;
    // Back and forth between 0 and r.
    Q_INVOKABLE [[nodiscard]] static double bounce(double v, double r);
    // The title's base size for a width: 0.8·width / (0.58·characters), or a tenth of
    // the width for short titles, kept within 22...64.
    Q_INVOKABLE [[nodiscard]] static double titleBase(const QString &title, double width);

signals:
    void changed();

private:
    explicit BackdropSettings(QObject *parent = nullptr);
    [[nodiscard]] bool flag(const char *key) const;
    void setFlag(const char *key, bool on);
    [[nodiscard]] int step(const char *key) const;
    [[nodiscard]] static QVariant storedStep(const char *key);
    void setStep(const char *key, int step);
};
