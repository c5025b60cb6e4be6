#pragma once

#include "appmodelview.h"

#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What the Last.fm crowd says about the shown library song, for the this-song panel:
// one row, the first that applies: fetching, an empty row that says why there is no
// crowd data and offers the action that helps, or the data row (crowd stars, sourced
// vibes, Apple's genre against the user's, the Last.fm link, the offer to fetch as songs
// play).
class CrowdRowsView : public AppModelView
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // "fetching", "empty" or "data".
    Q_PROPERTY(QString row READ row NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // "orange" or "tertiary".
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    Q_PROPERTY(QString button READ button NOTIFY changed)
    Q_PROPERTY(bool hasScore READ hasScore NOTIFY changed)
    Q_PROPERTY(double score READ score NOTIFY changed)
    // Each {text ("1. Dreamy"), help}.
    Q_PROPERTY(QVariantList vibes READ vibes NOTIFY changed)
    // GenreSuggestion::describe(), empty without a genre pair.
    Q_PROPERTY(QVariantMap genre READ genre NOTIFY changed)
    Q_PROPERTY(QUrl lastFMUrl READ lastFMUrl NOTIFY changed)
    Q_PROPERTY(bool showsOffer READ showsOffer NOTIFY changed)
    Q_PROPERTY(bool hasKey READ hasKey WRITE setHasKey NOTIFY changed)

public:
    // The state of the shown song's look-up and data, as the rows choose from it.
    struct Inputs
    {
        bool hasKey = true;
        bool inFlight = false;
        std::optional<QString> failure;
        bool lastfmChecked = false;
        bool isOn = false;
        bool queuedOrPlaying = false;
        bool hasData = false;
    };
    // {row, message, tone, button, action ("addKey"/"fetch"/"")}.
    [[nodiscard]] static QVariantMap choose(const Inputs &in);

    explicit CrowdRowsView(QObject *parent = nullptr);

    [[nodiscard]] bool shown() const { return !m_songID.isEmpty(); }
    [[nodiscard]] QString row() const { return m_state.value(QStringLiteral("row")).toString(); }
    [[nodiscard]] QString message() const { return m_state.value(QStringLiteral("message")).toString(); }
    [[nodiscard]] QString tone() const { return m_state.value(QStringLiteral("tone")).toString(); }
    [[nodiscard]] QString button() const { return m_state.value(QStringLiteral("button")).toString(); }
    [[nodiscard]] bool hasScore() const { return m_score.has_value(); }
    [[nodiscard]] double score() const { return m_score.value_or(0.0); }
    [[nodiscard]] QVariantList vibes() const { return m_vibes; }
    [[nodiscard]] QVariantMap genre() const { return m_genre; }
    [[nodiscard]] QUrl lastFMUrl() const { return m_lastFMUrl; }
    [[nodiscard]] bool showsOffer() const { return m_showsOffer; }
    [[nodiscard]] bool hasKey() const { return m_hasKey; }
    void setHasKey(bool on);

    // The row's button.
    Q_INVOKABLE void act();
    Q_INVOKABLE void openLastFM();
    Q_INVOKABLE void fetchAsSongsPlay();
    Q_INVOKABLE void changeGenre();
    Q_INVOKABLE void addGenre();

signals:
    void changed();

private:
    void attach(AppModel &model) override;
    void rebuild() override;

    QString m_songID;
    QVariantMap m_state;
    std::optional<double> m_score;
    QVariantList m_vibes;
    QVariantMap m_genre;
    QUrl m_lastFMUrl;
    bool m_showsOffer = false;
    bool m_hasKey = true;
};
