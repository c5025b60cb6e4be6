#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

// The web images of the Discover window (the picks' covers) as addresses an Image shows
// without going to the network itself: the bytes are fetched here, a few at a time, with
// the artwork cache's checks and limits, and handed on as a data address. A cover that
// fails to load stays empty, so the card keeps its placeholder and nothing is logged.
class DiscoverArtwork : public QObject
{
    Q_OBJECT
public:
    static constexpr int coverSide = 400;
    static constexpr int downloadsAtOnce = 6;

    explicit DiscoverArtwork(QObject *parent = nullptr);

    // The image at `remote` as an address an Image shows; empty while it loads or when it
    // failed. The first ask starts the download.
    [[nodiscard]] QUrl cover(const QUrl &remote);

    // The bytes as an image address, scaled down to at most `side` points square; nothing
    // when they are no image.
    [[nodiscard]] static std::optional<QUrl> imageAddress(const QByteArray &data, int side);

signals:
    // Covers arrived (or failed); ask again.
    void coversChanged();

private:
    void startNext();
    QCoro::Task<> fetch(QUrl remote);

    QHash<QUrl, QUrl> m_done; // remote -> image address; empty when it failed
    QList<QUrl> m_waiting;
    int m_running = 0;
    bool m_announced = false;
};
