/*
 * Edits four details across all songs of one album. rebuild reads the songs from the model and,
 * once per song ID, load records what they share in m_original and copies it to m_text. setField
 * changes m_text alone; changes compares the two arrays, and canSave and save both rely on that
 * result. save hands the edit to the model in a coroutine that may outlive the sheet and reports
 * back through saved.
 */
#include "albuminfoview.h"

#include "appmodel.h"
#include "artworkcache.h"
#include "fieldtext.h"
#include "songmetadata.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>

namespace {

// The order must match the Field enum, because one index serves names, m_text and m_original:
// "genre" stands at 2, which is also the value of genre.
const std::array<QString, 4> names{QStringLiteral("album"), QStringLiteral("albumArtist"), QStringLiteral("genre"),
                                   QStringLiteral("year")};

// Spaces and tabs off both ends; line breaks are not white space here.
QString trimmedOfBlanks(const QString &text)
{
    // For two blanks, "1999" and a tab, start stops at 2 and end at 6, so four characters remain.
    // A text of blanks alone moves start up to end and gives an empty text.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(start, end - start);
}

QString fieldOf(const Track &song, int field)
{
    switch (field) {
    case AlbumInfoView::album:
        return song.album;
    case AlbumInfoView::albumArtist:
        return song.albumArtist;
    case AlbumInfoView::genre:
        return song.genre;
    default:
        // A song without a year gives an empty text, which shared counts as a value of its own.
        return song.year ? QString::number(*song.year) : QString();
    }
}

} // namespace

AlbumInfoView::AlbumInfoView(QObject *parent) : AppModelView(parent) {}

void AlbumInfoView::setSongID(const QString &songID)
{
    if (songID == m_songID)
        return;
    m_songID = songID;
    // The next rebuild takes the fields from the new album, replacing what was typed for the
    // previous one.
    m_loaded = false;
    emit songIDChanged();
    refresh();
}

void AlbumInfoView::attach(AppModel &model)
{
    connect(&model, &AppModel::tracksChanged, this, &AlbumInfoView::scheduleRefresh);
    connect(&model, &AppModel::namesChanged, this, &AlbumInfoView::scheduleRefresh);
    connect(model.artworkCache(), &ArtworkCache::imagesChanged, this, &AlbumInfoView::scheduleRefresh);
}

void AlbumInfoView::rebuild()
{
    // The songs must be read before load runs, since load works out the shared values from
    // m_songs.
    m_songs = m_model ? m_model->songsInAlbumOf(m_songID) : QList<Track>();
    if (m_model && !m_loaded && !m_songID.isEmpty())
        load();
    emit changed();
}

std::array<std::optional<QString>, 4> AlbumInfoView::shared(const QList<Track> &songs)
{
    std::array<std::optional<QString>, 4> result;
    for (int field = 0; field < 4; ++field) {
        // The set collapses equal values, so exactly one entry means agreement. "Rock", "Rock",
        // "Pop" leave two entries and no result; a genre empty on all songs leaves one entry, a
        // shared empty text; no songs leave none.
        QSet<QString> values;
        for (const Track &song : songs)
            values.insert(fieldOf(song, field));
        if (values.size() == 1)
            result[field] = *values.begin();
    }
    return result;
}

void AlbumInfoView::load()
{
    // Later rebuilds, such as one after a track change, skip load because of this flag and so keep
    // the user's typing.
    m_loaded = true;
    const QList<Track> album = songs();
    m_original = shared(album);
    for (int field = 0; field < 4; ++field)
        m_text[field] = m_original[field].value_or(QString());
    // The cover may arrive later; imagesChanged then schedules a refresh, and cover is read again.
    if (!album.isEmpty())
        m_model->artworkCache()->request(album.first());
    emit fieldsChanged();
}

std::optional<AlbumChanges> AlbumInfoView::changes() const
{
    const auto changedText = [this](int field) -> std::optional<QString> {
        const QString &text = m_text[field];
        // A field the songs differ in starts empty, and left empty it equals the fallback here, so
        // the differing values are kept. Clearing a shared "Rock" does differ and yields an empty
        // text as the change.
        const bool differs = text != m_original[field].value_or(QString());
        if (differs && (m_original[field] || !text.isEmpty()))
            return text;
        return std::nullopt;
    };
    AlbumChanges edit;
    edit.album = changedText(album);
    edit.albumArtist = changedText(albumArtist);
    edit.genre = changedText(genre);
    // An emptied year becomes 0, meaning no year. A refused one, such as 10000, voids the whole
    // edit, so a valid new genre typed beside it cannot be saved either.
    if (const auto typed = changedText(year)) {
        const auto number = FieldText::typedYear(trimmedOfBlanks(*typed));
        if (!number)
            return std::nullopt;
        edit.year = *number;
    }
    return edit;
}

QString AlbumInfoView::reason() const
{
    const QString &typed = m_text[year];
    // The year is checked only once it differs from the loaded one, so a value the songs already
    // had raises no complaint. A refused year hides the last save's error until it is corrected.
    if (typed != m_original[year].value_or(QString())) {
        if (const auto number = FieldText::typedYear(trimmedOfBlanks(typed)); !number)
            return number.error();
    }
    return error();
}

QVariantMap AlbumInfoView::fields() const
{
    QVariantMap map;
    for (int field = 0; field < 4; ++field)
        map.insert(names[field], m_text[field]);
    return map;
}

QVariantMap AlbumInfoView::placeholders() const
{
    QVariantMap map;
    // The test is whether a shared value exists, not whether it has text: a genre empty on all
    // songs shows no "Mixed".
    for (int field = 0; field < 4; ++field)
        map.insert(names[field], m_original[field] ? QString() : QStringLiteral("Mixed"));
    return map;
}

QString AlbumInfoView::countText() const
{
    const qsizetype n = songs().size();
    return QString::number(n) + (n == 1 ? QStringLiteral(" song in your library") : QStringLiteral(" songs in your library"));
}

QVariantList AlbumInfoView::songList() const
{
    QVariantList list;
    for (const Track &song : songs()) {
        list << QVariantMap{
            {QStringLiteral("number"), song.trackNumber >= 1 ? QString(QString::number(song.trackNumber) + QLatin1Char('.'))
                                                             : QStringLiteral("\u2013")},
            {QStringLiteral("title"), song.title},
            {QStringLiteral("genre"), song.genre},
        };
    }
    return list;
}

QString AlbumInfoView::saveTitle() const
{
    if (m_saving)
        return QStringLiteral("Saving…");
    const qsizetype n = songs().size();
    return QStringLiteral("Save to ") + QString::number(n) + (n == 1 ? QStringLiteral(" song") : QStringLiteral(" songs"));
}

bool AlbumInfoView::canSave() const
{
    const auto edit = changes();
    // No edit means a refused year and an empty edit means nothing differs; both keep Save off.
    return edit && !edit->isEmpty() && !m_saving;
}

QStringList AlbumInfoView::genreMenu() const
{
    return m_model ? m_model->genreNames().mid(0, 60) : QStringList();
}

QString AlbumInfoView::cover() const
{
    const QList<Track> album = songs();
    const auto data = m_model && !album.isEmpty() ? m_model->artworkCache()->imageData(album.first().id) : std::nullopt;
    if (!data || data->isEmpty())
        return {};
    // The image bytes travel inside the address itself as base64, so the Image needs no file.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(data->toBase64());
}

QString AlbumInfoView::coverText() const
{
    const QList<Track> album = songs();
    return album.isEmpty() ? QStringLiteral("Album") : album.first().album;
}

void AlbumInfoView::setField(const QString &name, const QString &text)
{
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end())
        return;
    const QString value = FieldText::singleLine(text);
    QString &slot = m_text[std::distance(names.begin(), at)];
    // When line breaks were replaced, the signals go out even if the stored text stays the same.
    // With "A B" stored, pasting "A", a line break and "B" gives "A B" again, but the control
    // still shows the break and has to read the field back.
    if (slot == value && value == text)
        return;
    slot = value;
    emit fieldsChanged();
    emit changed();
}

void AlbumInfoView::save()
{
    const auto edit = changes();
    if (!m_model || !edit || edit->isEmpty() || m_saving)
        return;
    QStringList ids;
    for (const Track &song : songs())
        ids << song.id;
    // Set before the coroutine starts, this makes canSave false and turns a second save away while
    // the write runs.
    m_saving = true;
    m_error.reset();
    emit changed();
    // Not the sheet's: closing it does not stop the write.
    auto body = [](QPointer<AppModel> model, QPointer<AlbumInfoView> view, QStringList songIDs,
                   AlbumChanges changes) -> QCoro::Task<> {
        std::optional<QString> error;
        // Nobody awaits the task, so a failure has to be caught here and passed on as text.
        try {
            if (model)
                co_await model->applyAlbumChanges(songIDs, changes);
        } catch (const std::exception &caught) { // an Error's text is its description
            error = QString::fromUtf8(caught.what());
        }
        // The pointer is null once the sheet has been destroyed; the result is then dropped.
        if (view)
            view->saved(error);
    };
    // Everything goes in as a by-value parameter, which the coroutine keeps across its suspension.
    // Captures would live in the lambda, which is gone when save returns.
    body(m_model, this, ids, *edit);
}

void AlbumInfoView::saved(const std::optional<QString> &error)
{
    // A failed save leaves the sheet open with the typed text in place, and reason then shows the
    // error. Success stores no error, which clears an earlier one.
    if (!error)
        emit dismissRequested();
    m_error = error;
    m_saving = false;
    emit changed();
}

void AlbumInfoView::cancel() { emit dismissRequested(); }
