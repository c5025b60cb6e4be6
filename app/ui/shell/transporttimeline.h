#pragma once

#include "appmodelview.h"

#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The transport bar's timeline: the displayed position (the dragged one while the
// scrubber is held, else the model's extrapolated position, re-read as it passes each
// whole second, on the next step of the moving decorations' pace), its
// two time texts and the played fraction. The player's position changes only when the
// drag ends.
class TransportTimeline : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double position READ position NOTIFY changed)
    Q_PROPERTY(double duration READ duration NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
    Q_PROPERTY(QString lengthText READ lengthText NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY changed)

public:
    explicit TransportTimeline(QObject *parent = nullptr);

    // Whole seconds rounded down as "m:ss"; minutes are not wrapped into hours.
    [[nodiscard]] static QString timeText(double seconds);
    // The scrub position for a pointer at x in a strip of the width: x / width clamped to
    // 0...1 (not a number counts as 0), times the length; nothing while the length is 0.
    [[nodiscard]] static std::optional<double> scrubPosition(double x, double width, double duration);

    [[nodiscard]] double position() const;
    [[nodiscard]] double duration() const;
    [[nodiscard]] QString elapsedText() const { return timeText(position()); }
    [[nodiscard]] QString lengthText() const { return timeText(duration()); }
    [[nodiscard]] double fraction() const;
    [[nodiscard]] bool scrubbing() const { return m_scrub.has_value(); }

    // A change of the drag at x in the strip's own coordinates.
    Q_INVOKABLE void drag(double x, double width);
    // The end of the drag: seeks once to the held position, then lets go.
    Q_INVOKABLE void release();

signals:
    void changed();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    void scheduleTick();

    std::optional<double> m_scrub;
    QTimer m_tick;
};
