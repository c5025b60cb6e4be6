#pragma once

#include "appmodelview.h"

#include "songidfinder.h"
#include "songidrecord.h"
#include "track.h"
#include "tracksbyid.h"

#include <QHash>
#include <QVariantList>

// The Song IDs section: how far the library is linked to the catalogue, counted over the
// library's songs only, and the finder's run controls (find, pause, its progress, its last
// failure or summary), which follow the finder live.
class SongIDSettings : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    // {label, value} per count row, in order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString phaseText READ phaseText NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(QString lastRun READ lastRun NOTIFY changed)
    Q_PROPERTY(bool atLaunch READ atLaunch WRITE setAtLaunch NOTIFY changed)

public:
    struct Counts
    {
        int apple = 0;
        int search = 0;
        int unsure = 0;
        int notFound = 0;
        int notChecked = 0;
        int isrc = 0;
        friend bool operator==(const Counts &, const Counts &) = default;
    };

    explicit SongIDSettings(QObject *parent = nullptr);

    [[nodiscard]] static Counts counts(const TracksByID &tracks, const QHash<QString, SongIDRecord> &records);
    [[nodiscard]] static QVariantList rows(const Counts &counts);
    [[nodiscard]] static QString phaseText(const SongIDFinder::Phase &phase);

    [[nodiscard]] QVariantList rows() const { return m_rows; }
    [[nodiscard]] bool running() const;
    [[nodiscard]] QString phaseText() const;
    [[nodiscard]] QString failure() const;
    [[nodiscard]] QString lastRun() const;
    [[nodiscard]] bool atLaunch() const;
    void setAtLaunch(bool on);

    // Apple's matches, then a search for the rest; asks for access when needed.
    Q_INVOKABLE void find();
    Q_INVOKABLE void pause();

signals:
    void changed();

protected:
    void attach(AppModel &model) override;
    void rebuild() override;

private:
    QVariantList m_rows;
};
