/*
 * Loads one song's details, keeps the form's text in m_edit and saves it through the model.
 * setSongID clears the state and starts a new generation, rebuild starts the load once the song is
 * in the library, and loaded fills m_details and m_edit. From then on m_details holds the original
 * that save compares and sends along with the edit. Ratings take a separate path: rate writes them
 * at once, without Save.
 */
#include "songinfoview.h"

#include "appmodel.h"
#include "featureusage.h"
#include "fieldtext.h"
#include "textrules.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <algorithm>
#include <array>

namespace {

using SongEdit = SongMetadata::SongEdit;

// The text fields by the names QML uses.
struct TextField
{
    const char *name;
    QString SongEdit::*member;
};
// fields and setField both walk this table, so a row added here makes a text field readable and
// writable under its QML name. The two flags, favorited and disliked, are handled apart from it.
const std::array textFields{
    TextField{"title", &SongEdit::title},           TextField{"artist", &SongEdit::artist},
    TextField{"album", &SongEdit::album},           TextField{"albumArtist", &SongEdit::albumArtist},
    TextField{"composer", &SongEdit::composer},     TextField{"genre", &SongEdit::genre},
    TextField{"year", &SongEdit::year},             TextField{"trackNumber", &SongEdit::trackNumber},
    TextField{"trackCount", &SongEdit::trackCount}, TextField{"discNumber", &SongEdit::discNumber},
    TextField{"discCount", &SongEdit::discCount},   TextField{"bpm", &SongEdit::bpm},
    TextField{"commentText", &SongEdit::commentText},
};

// The parameters are taken by value because the coroutine goes on after its caller has returned.
// The generation comes back unchanged with the answer, so that the view can tell which song it
// belongs to.
QCoro::Task<> loadBody(QPointer<SongInfoView> view, quint64 generation, QString id,
                       void (SongInfoView::*done)(quint64, const std::optional<SongMetadata::SongDetails> &, const QString &))
{
    std::optional<SongMetadata::SongDetails> details;
    QString error;
    // A failed load leaves details empty and fills error, which loaded takes as its failure case.
    try {
        details = co_await SongMetadata::load(id);
    } catch (const std::exception &caught) {
        error = QString::fromUtf8(caught.what());
    }
    if (view)
        (view.data()->*done)(generation, details, error);
}

} // namespace

SongInfoView::SongInfoView(QObject *parent) : AppModelView(parent) {}

void SongInfoView::setSongID(const QString &songID)
{
    if (songID == m_songID)
        return;
    m_songID = songID;
    ++m_generation; // an answer for the previous song is dropped
    m_loadStarted = false;
    m_details.reset();
    // The form is emptied at once, so the previous song's texts do not stay visible under the new
    // ID.
    m_edit = {};
    m_loadError.reset();
    m_saveError.reset();
    emit songIDChanged();
    emit fieldsChanged();
    refresh();
}

void SongInfoView::attach(AppModel &model)
{
    connect(&model, &AppModel::tracksChanged, this, &SongInfoView::scheduleRefresh);
    connect(&model, &AppModel::namesChanged, this, &SongInfoView::scheduleRefresh);
}

void SongInfoView::rebuild()
{
    // A song missing from the library is not loaded until a refresh finds it there. The flag
    // allows one load per song ID, so later track changes do not overwrite what was typed.
    if (inLibrary() && !m_loadStarted)
        load();
    emit changed();
}

void SongInfoView::load()
{
    m_loadStarted = true;
    loadBody(QPointer<SongInfoView>(this), m_generation, m_songID, &SongInfoView::loaded);
}

void SongInfoView::loaded(quint64 generation, const std::optional<SongMetadata::SongDetails> &details,
                          const QString &error)
{
    // If song A was requested in generation 1 and the view moved on to B in generation 2, A's late
    // answer still carries 1 and ends here, leaving B's form alone.
    if (generation != m_generation)
        return;
    if (details) {
        m_details = details;
        m_edit = details->edit; // the form starts with the player's values: Save is off
        emit fieldsChanged();
    } else {
        m_loadError = error;
    }
    emit changed();
}

bool SongInfoView::inLibrary() const { return m_model && m_model->tracks().contains(m_songID); }

QString SongInfoView::state() const
{
    // This is tested first, so a song removed from the library while its form is open shows as
    // missing even though its details are loaded.
    if (!inLibrary())
        return QStringLiteral("notInLibrary");
    if (m_details)
        return QStringLiteral("editing");
    return m_loadError ? QStringLiteral("loadFailed") : QStringLiteral("loading");
}

QVariant SongInfoView::stars() const
{
    // An invalid value, not 0, tells a missing model or song apart from a song without stars.
    if (!m_model)
        return {};
    const auto song = m_model->tracks().constFind(m_songID);
    if (song == m_model->tracks().cend())
        return {};
    return toRaw(song->stars());
}

QVariantMap SongInfoView::fields() const
{
    QVariantMap map;
    for (const TextField &field : textFields)
        map.insert(QLatin1String(field.name), m_edit.*field.member);
    map.insert(QStringLiteral("favorited"), m_edit.favorited);
    map.insert(QStringLiteral("disliked"), m_edit.disliked);
    return map;
}

QString SongInfoView::saveTitle() const
{
    return m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save");
}

QVariantList SongInfoView::facts() const
{
    QVariantList list;
    if (!m_details)
        return list;
    for (const auto &[label, value] : m_details->facts)
        list << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    return list;
}

QStringList SongInfoView::genreMenu() const
{
    return m_model ? m_model->genreNames().mid(0, genreMenuSize) : QStringList();
}

void SongInfoView::setField(const QString &name, const QVariant &value)
{
    // The change is made on a copy, so that the comparison below can tell whether anything differs
    // before signals go out.
    SongEdit next = m_edit;
    if (name == QLatin1String("favorited")) {
        next.favorited = value.toBool();
    } else if (name == QLatin1String("disliked")) {
        next.disliked = value.toBool();
    } else {
        bool known = false;
        for (const TextField &field : textFields) {
            if (name == QLatin1String(field.name)) {
                const QString text = value.toString();
                // The comment may span several lines and keeps its breaks; the other text fields
                // are reduced to one line.
                next.*field.member = field.member == &SongEdit::commentText ? text : FieldText::singleLine(text);
                known = true;
            }
        }
        // An unknown name changes nothing and sends no signal.
        if (!known)
            return;
    }
    if (next == m_edit)
        return;
    m_edit = next;
    emit fieldsChanged();
    emit changed();
}

void SongInfoView::rate(int clicked)
{
    FeatureUsage::shared().record(FeatureID::starRating);
    if (!m_model)
        return;
    const auto song = m_model->tracks().constFind(m_songID);
    if (song == m_model->tracks().cend())
        return;
    const int current = toRaw(song->stars());
    // Clicking the star already set clears the rating: 4 on a song with 4 stars gives 0, while 4
    // on one with 2 gives 4. Numbers outside 0 to 5 are brought to the nearer end.
    const int next = clicked == current ? 0 : std::clamp(clicked, 0, 5);
    // The model takes 20 points a star, so 4 stars are written as 80. A computed rating is written
    // even when the number stays the same.
    if (next != current || song->ratingIsComputed)
        m_model->writeRating(m_songID, qint64(next) * 20, false, QStringLiteral("Rating"));
}

void SongInfoView::save()
{
    if (!m_model || !m_details || !canSave())
        return;
    // A year the year rule refuses is refused here, before anything is written, in the
    // words Album Info uses too.
    if (m_edit.year != m_details->edit.year) {
        const auto year = FieldText::typedYear(TextRules::trimmedHorizontalSpace(m_edit.year));
        if (!year) {
            // Returning before m_saving is set keeps the form open for a correction. A changed
            // year of 10000 ends here, while an emptied one passes as no year.
            m_saveError = year.error();
            emit changed();
            return;
        }
    }
    m_saving = true;
    m_saveError.reset();
    emit changed();
    // The save is not the view's: it runs to its end even when the popover closes.
    auto body = [](QPointer<AppModel> model, QPointer<SongInfoView> view, SongEdit edited, SongEdit original,
                   QString id) -> QCoro::Task<> {
        std::optional<QString> error;
        // Nothing waits for this task, so an exception has to become text here to reach the view.
        try {
            if (model)
                co_await model->saveSongInfo(edited, original, id);
        } catch (const std::exception &caught) {
            error = QString::fromUtf8(caught.what());
        }
        if (view)
            view->saved(error);
    };
    // The coroutine gets its own copies of the edit and the original, so typing during the save
    // does not alter what is written.
    body(m_model, this, m_edit, m_details->edit, m_songID);
}

void SongInfoView::saved(const std::optional<QString> &error)
{
    // Only success asks to close. After a failure the popover stays with m_edit untouched, and the
    // user can try again.
    if (!error)
        emit dismissRequested();
    m_saveError = error;
    m_saving = false;
    emit changed();
}

void SongInfoView::cancel() { emit dismissRequested(); }
