/*
 * Shares a song's title, artist and link through the clipboard or a mail draft. QML sets the model
 * and the song ID, then calls copy() or email(), which both end in share(). That finds the song,
 * waits for the model's link and emits shared with the text; until the link look-up ends, busy is
 * on and further calls are ignored.
 */
#include "sharesong.h"

#include "appmodel.h"
#include "desktopopener.h"
#include "featureusage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrlQuery>

ShareSong::ShareSong(QObject *parent) : QObject(parent) {}

QObject *ShareSong::appModelObject() const
{
    return m_model.data();
}

void ShareSong::setAppModel(QObject *model)
{
    // The cast gives null for an object of another type, so passing one clears the model just as
    // null does.
    auto *typed = qobject_cast<AppModel *>(model);
    if (typed == m_model)
        return;
    m_model = typed;
    emit appModelChanged();
}

void ShareSong::setSongID(const QString &id)
{
    if (id == m_songID)
        return;
    m_songID = id;
    emit songIDChanged();
}

void ShareSong::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    emit busyChanged();
}

QString ShareSong::text(const QString &title, const QString &artist, const QUrl &link)
{
    QString result = title + QStringLiteral(" \u2014 ") + artist;
    if (link.isValid() && !link.isEmpty())
        result += QLatin1Char('\n') + link.toString();
    return result;
}

QUrl ShareSong::mailAddress(const QString &title, const QString &artist, const QUrl &link)
{
    QUrl url(QStringLiteral("mailto:"));
    QUrlQuery query;
    // Fully encoded, so nothing in a title can add a field or a recipient.
    query.addQueryItem(QStringLiteral("subject"),
                       QString::fromLatin1(QUrl::toPercentEncoding(title + QStringLiteral(" \u2014 ") + artist)));
    // The line break before the link becomes %0A, which keeps the link on its own line in the
    // body.
    query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(text(title, artist, link))));
    url.setQuery(query);
    return url;
}

void ShareSong::copy()
{
    share(false);
}

void ShareSong::email()
{
    share(true);
}

void ShareSong::share(bool byMail)
{
    if (!m_model || m_busy)
        return;
    std::optional<Track> song;
    // The library is searched first, then the playing song, so a streamed song can be shared too.
    // An unknown ID stops before the use is recorded or busy is set.
    if (const auto found = m_model->tracks().constFind(m_songID); found != m_model->tracks().cend())
        song = *found;
    else if (m_model->nowPlaying() && m_model->nowPlaying()->id == m_songID)
        song = m_model->nowPlaying();
    if (!song)
        return;
    FeatureUsage::shared().record(FeatureID::share);
    setBusy(true);
    QPointer<ShareSong> self(this);
    const Track track = *song;
    auto task = [](QPointer<ShareSong> self, QPointer<AppModel> model, Track track, bool byMail) -> QCoro::Task<> {
        std::optional<QUrl> link;
        if (model)
            link = co_await model->shareLink(track);
        // If this object was destroyed during the wait, nothing is copied or mailed.
        if (!self)
            co_return;
        self->setBusy(false);
        // No link becomes an empty address, which text() leaves out.
        const QUrl url = link.value_or(QUrl());
        const QString body = text(track.title, track.artist, url);
        if (byMail) {
            DesktopOpener::open(mailAddress(track.title, track.artist, url));
        } else if (QClipboard *clipboard = QGuiApplication::clipboard()) {
            clipboard->setText(body);
        }
        emit self->shared(body);
    };
    QCoro::connect(task(self, m_model, track, byMail), this, [] {});
}
