/*
 * Follows the model's playing song for the backdrop: signals hooked up in attach() schedule a
 * refresh, and rebuild() compares the new values with the last ones shown, so QML is notified only
 * of real changes. The getters read the model directly and give empty values without one. The
 * running timer is itself the "looking up" state, so starting or stopping it has to be paired with
 * lookingUpChanged().
 */
#include "backdrop.h"

#include "appmodel.h"
#include "artworkcolours.h"
#include "releasemarker.h"

namespace {
// The model's original-year look-up of one song, taken when the model offers it.
constexpr const char *lookUpSignature = "lookUpOriginalYearNow(QString)";
} // namespace

Backdrop::Backdrop(QObject *parent) : AppModelView(parent)
{
    m_lookingUp.setSingleShot(true);
    m_lookingUp.setTimerType(Qt::PreciseTimer);
    m_lookingUp.setInterval(lookingUpMs);
    // A single-shot timer is already inactive when it fires, so listeners read lookingUp() as
    // false here.
    connect(&m_lookingUp, &QTimer::timeout, this, &Backdrop::lookingUpChanged);
}

std::optional<int> Backdrop::yearShown(const std::optional<Track> &song)
{
    if (!song)
        return std::nullopt;
    if (const auto marker = ReleaseMarker::year(song->comment))
        return marker;
    return song->year;
}

bool Backdrop::canFindYear(const std::optional<Track> &song, bool inLibrary)
{
    return song && inLibrary && !ReleaseMarker::year(song->comment) && !song->year;
}

QVariantList Backdrop::colourList() const
{
    QVariantList list;
    for (const QColor &c : m_colours)
        list << c;
    return list;
}

QColor Backdrop::colourAt(int index) const
{
    return index >= 0 && index < m_colours.size() ? m_colours.at(index) : QColor(Qt::transparent);
}

QString Backdrop::key() const
{
    return m_model && m_model->nowPlaying() ? m_model->nowPlaying()->id : QString();
}

QString Backdrop::title() const
{
    return m_model && m_model->nowPlaying() ? m_model->nowPlaying()->title : QString();
}

QString Backdrop::artist() const
{
    return m_model && m_model->nowPlaying() ? m_model->nowPlaying()->artist : QString();
}

QString Backdrop::yearText() const
{
    const auto year = m_model ? yearShown(m_model->nowPlaying()) : std::nullopt;
    return year ? QString::number(*year) : QString();
}

bool Backdrop::modelCanLookUp() const
{
    // The signature must stay in Qt's normalised form, or indexOfMethod() returns -1 and the year
    // look-up is never offered.
    return m_model && m_model->metaObject()->indexOfMethod(lookUpSignature) >= 0;
}

bool Backdrop::findYearOffered() const
{
    if (!m_model)
        return false;
    const auto &song = m_model->nowPlaying();
    return modelCanLookUp() && canFindYear(song, song && m_model->tracks().contains(song->id));
}

bool Backdrop::playing() const { return m_model && m_model->isPlaying(); }

void Backdrop::findYear()
{
    if (lookingUp() || !findYearOffered())
        return;
    // Started before the signal and the call, so listeners already see the waiting state and a
    // second click is turned away.
    m_lookingUp.start();
    emit lookingUpChanged();
    QMetaObject::invokeMethod(m_model, "lookUpOriginalYearNow", Q_ARG(QString, key()));
}

void Backdrop::attach(AppModel &model)
{
    for (auto signal : {&AppModel::nowPlayingValueChanged, &AppModel::artworkChanged, &AppModel::isPlayingChanged,
                        &AppModel::tracksChanged})
        connect(&model, signal, this, &Backdrop::scheduleRefresh);
}

void Backdrop::rebuild()
{
    const std::optional<QImage> &artwork = m_model ? m_model->artwork() : std::nullopt;
    const qint64 artworkKey = artwork ? artwork->cacheKey() : 0;
    // The cache key stands for the picture's content, so the palette is not worked out again when
    // just the title or play state changed. No artwork counts as 0, which is also the starting
    // value.
    if (artworkKey != m_artworkKey) {
        m_artworkKey = artworkKey;
        m_colours = artwork ? ArtworkColours::backdropColours(*artwork) : QList<QColor>();
        emit coloursChanged();
    }
    // The key has to stay first: the test below uses it to tell a new song from a changed one, and
    // must run before m_shown is overwritten.
    const QVariantList shown{key(), title(), artist(), yearText(), findYearOffered(), playing()};
    // Another song: its own "Find Year" (or year) at once.
    if (lookingUp() && (m_shown.isEmpty() || shown.first() != m_shown.first())) {
        // Stopping a timer does not fire its timeout, so the signal is sent by hand.
        m_lookingUp.stop();
        emit lookingUpChanged();
    }
    if (shown != m_shown) {
        m_shown = shown;
        emit songChanged();
    }
}
