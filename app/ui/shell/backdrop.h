#pragma once

#include "appmodelview.h"
#include "track.h"

#include <QColor>
#include <QList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the animated backdrop draws of the playing song: the nine mesh colours of its
// artwork (worked out once per picture), its key, title and artist, the year to show
// and whether "Find Year" is offered. After a click on "Find Year" the backdrop reads
// "Looking up…" for 8 seconds of wall-clock time (not animation time, which runs fast
// on a display refreshed more often than the scene graph assumes); meanwhile further
// clicks start nothing, and a change of song ends the wait at once.
class Backdrop : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList colours READ colourList NOTIFY coloursChanged)
    Q_PROPERTY(bool hasArtwork READ hasArtwork NOTIFY coloursChanged)
    Q_PROPERTY(QString key READ key NOTIFY songChanged)
    Q_PROPERTY(QString title READ title NOTIFY songChanged)
    Q_PROPERTY(QString artist READ artist NOTIFY songChanged)
    Q_PROPERTY(QString yearText READ yearText NOTIFY songChanged)
    Q_PROPERTY(bool findYearOffered READ findYearOffered NOTIFY songChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY songChanged)
    Q_PROPERTY(bool lookingUp READ lookingUp NOTIFY lookingUpChanged)

public:
    explicit Backdrop(QObject *parent = nullptr);

    // The year of the song's release marker, else its Year, else nothing.
    [[nodiscard]] static std::optional<int> yearShown(const std::optional<Track> &song);
    // A song plays, it is a library song, and it has neither a marker nor a Year.
    [[nodiscard]] static bool canFindYear(const std::optional<Track> &song, bool inLibrary);

    [[nodiscard]] QVariantList colourList() const;
    // One of the nine colours, for the shader's uniforms (transparent past the end). QML
    // reads them through this call: a list element handed to a colour property through
    // `??` arrives black once the binding is compiled ahead of time.
    Q_INVOKABLE [[nodiscard]] QColor colourAt(int index) const;
    [[nodiscard]] const QList<QColor> &colours() const { return m_colours; }
    [[nodiscard]] bool hasArtwork() const { return !m_colours.isEmpty(); }
    [[nodiscard]] QString key() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString artist() const;
    [[nodiscard]] QString yearText() const;
    // The find-year action exists and the model can look a year up.
    [[nodiscard]] bool findYearOffered() const;
    [[nodiscard]] bool playing() const;

    // Starts the original-year look-up of the playing song, unless one was started in
    // the last 8 seconds.
    Q_INVOKABLE void findYear();
    [[nodiscard]] bool lookingUp() const { return m_lookingUp.isActive(); }
    static constexpr int lookingUpMs = 8000;

signals:
    void coloursChanged();
    void songChanged();
    void lookingUpChanged();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    [[nodiscard]] bool modelCanLookUp() const;

    QList<QColor> m_colours;
    qint64 m_artworkKey = 0;
    QVariantList m_shown;
    QTimer m_lookingUp;
};
