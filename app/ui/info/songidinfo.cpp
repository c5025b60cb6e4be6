/*
 * Presents a song's catalogue match and lets the user repeat the lookup. It keeps no copy of the
 * record: the getters read the model's store afresh, and rebuild just announces that they should
 * be read again. rematch runs the finder in a coroutine that may outlive the panel, with m_working
 * holding the button off meanwhile.
 */
#include "songidinfo.h"

#include "appmodel.h"
#include "desktopopener.h"
#include "songidfinder.h"
#include "songidstore.h"

#include <QCoro/QCoroTask>
#include <QPointer>

SongIDInfo::SongIDInfo(QObject *parent) : AppModelView(parent) {}

SongIDInfo::~SongIDInfo() { disconnect(m_storeConnection); }

void SongIDInfo::setSongID(const QString &songID)
{
    if (songID == m_songID)
        return;
    m_songID = songID;
    emit songIDChanged();
    refresh();
}

void SongIDInfo::attach(AppModel &model)
{
    // Dropping the earlier connection first keeps a repeated attach from leaving the panel tied to
    // a previous store.
    disconnect(m_storeConnection);
    m_storeConnection = connect(model.songIDs(), &SongIDStore::recordsChanged, this, &SongIDInfo::scheduleRefresh);
    connect(&model, &AppModel::tracksChanged, this, &SongIDInfo::scheduleRefresh);
}

void SongIDInfo::rebuild() { emit changed(); }

QString SongIDInfo::statusText(const std::optional<SongIDRecord> &record)
{
    if (!record)
        return QStringLiteral("Not checked yet");
    // This comes before the match details, so a record marked as not found never shows a title.
    if (record->notFound)
        return QStringLiteral("Not in Apple Music");
    QString kind;
    if (record->source == SongIDRecord::Source::library)
        kind = QStringLiteral("matched by Apple");
    else if (record->confidence == MatchConfidence::sure)
        kind = QStringLiteral("found by search (sure)");
    else if (record->confidence == MatchConfidence::likely)
        kind = QStringLiteral("found by search (likely)");
    else
        kind = QStringLiteral("found by search (unsure)");
    // A sure search match gives, for example, "Title – Artist (Album) · found by search (sure)".
    // Without a matched title the kind stands alone, and its first letter is raised: "Found by
    // search (sure)".
    if (record->matchedTitle && !record->matchedTitle->isEmpty()) {
        QString text = *record->matchedTitle + QStringLiteral(" \u2013 ") + record->matchedArtist.value_or(QString());
        // A match without an album (the catalogue may give an empty one) shows no brackets.
        if (record->matchedAlbum && !record->matchedAlbum->trimmed().isEmpty())
            text += QStringLiteral(" (") + *record->matchedAlbum + QLatin1Char(')');
        return text + QStringLiteral(" \u00b7 ") + kind;
    }
    return kind.left(1).toUpper() + kind.mid(1);
}

QUrl SongIDInfo::songLink(const QString &catalogID)
{
    if (catalogID.isEmpty())
        return {};
    for (const QChar c : catalogID) {
        // The range is compared directly because QChar::isDigit would also accept digits of other
        // scripts. "123" gives the path "/song/123"; "12a" gives an empty address.
        if (c < u'0' || c > u'9')
            return {};
    }
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QStringLiteral("music.apple.com"));
    url.setPath(QStringLiteral("/song/") + catalogID);
    return url.isValid() ? url : QUrl();
}

std::optional<SongIDRecord> SongIDInfo::record() const
{
    return m_model ? m_model->songIDs()->record(m_songID) : std::nullopt;
}

QString SongIDInfo::isrc() const
{
    const auto r = record();
    return r && r->isrc ? *r->isrc : QString();
}

QString SongIDInfo::catalogID() const
{
    const auto r = record();
    return r && r->catalogID ? *r->catalogID : QString();
}

QUrl SongIDInfo::link() const { return songLink(catalogID()); }

QString SongIDInfo::buttonTitle() const
{
    if (m_working)
        return QStringLiteral("Looking up…");
    // A record that says the song was not found counts too, so the button then offers "Re-match".
    return record() ? QStringLiteral("Re-match") : QStringLiteral("Look Up");
}

bool SongIDInfo::buttonEnabled() const
{
    return !m_working && m_model && m_model->tracks().contains(m_songID);
}

void SongIDInfo::rematch()
{
    // This check also ensures that the model exists and holds the song, which the lines below rely
    // on.
    if (!buttonEnabled())
        return;
    // A copy is taken because the model's tracks may change while the finder works.
    const Track track = m_model->tracks().value(m_songID);
    m_working = true;
    emit changed();
    // The re-match is not the panel's: a panel closed meanwhile just goes away.
    auto body = [](QPointer<AppModel> model, QPointer<SongIDInfo> panel, Track song) -> QCoro::Task<> {
        if (model)
            co_await model->idFinder()->rematch(song, *model->songIDs());
        // A panel destroyed during the lookup leaves a null pointer here, and finished is not
        // called.
        if (panel)
            panel->finished();
    };
    // The values are passed as parameters so that the coroutine owns them after this method
    // returns.
    body(m_model, this, track);
}

void SongIDInfo::finished()
{
    m_working = false;
    emit changed();
}

void SongIDInfo::openLink()
{
    const QUrl url = link();
    if (!url.isEmpty())
        DesktopOpener::open(url);
}
