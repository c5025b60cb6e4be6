/*
 * Supplies the welcome sheet's texts and carries out its buttons. The texts are Markdown rendered
 * when the lists are read; one of them depends on the library's size and is worked out again as
 * loading proceeds. The backup runs as a coroutine that reports back through a small state string,
 * which also decides whether the sheet may be left. The other buttons set flags in the app model,
 * open windows through the scenes or pass a URL to the desktop. Without an app model the sheet
 * still shows its base texts.
 */
#include "welcomesheetmodel.h"

#include "applemusicaccess.h"
#include "applemusicoffer.h"
#include "appmodel.h"
#include "gurudiscover.h"
#include "helptext.h"
#include "librarybackup.h"
#include "plural.h"
#include "scenes.h"
#include "userdefaults.h"

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The rendered markup, its code spans in the monospaced font the app shows tags in (the
// sheet draws these texts as rich text, whose typewriter style names a font this system
// lacks).
QString withCodeFont(QString html)
{
    // Matches the exact tags HelpText::styled() writes for code spans. A "<tt>" typed in a text
    // has been escaped by then, so it is not touched.
    return html.replace(u"<tt>"_s, u"<span style=\"font-family:'DejaVu Sans Mono'\">"_s).replace(u"</tt>"_s, u"</span>"_s);
}

// The controls value tells the sheet which extra controls belong to the row, such as "backup" or
// "keys"; it is empty for a row of text alone.
QVariantMap entry(const QString &symbol, const QColor &color, const QString &title, const QString &markdown,
                  const QString &controls = {})
{
    return {{u"symbol"_s, symbol}, {u"color"_s, color}, {u"title"_s, title},
            {u"text"_s, withCodeFont(HelpText::styled(markdown))}, {u"controls"_s, controls}};
}

// Named apart from other sources' colours: the library's sources are compiled in batches.
namespace WelcomeColor {
const QColor green(48, 209, 88);
const QColor accent(10, 132, 255);
const QColor purple(191, 90, 242);
const QColor amber(255, 179, 64);
const QColor red(255, 105, 97);
} // namespace WelcomeColor

// The store the app model reads "welcomeShown" from at its construction.
QSettings appDefaults() { return QSettings(u"velstrad"_s, u"Tavorin"_s); }

} // namespace

WelcomeSheetModel::WelcomeSheetModel(QObject *parent) : AppModelView(parent)
{
    // The access object is shared and outlives this sheet; with this as the receiver, Qt drops
    // both connections when the sheet's model is destroyed.
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::canPlayCatalogChanged, this,
            &WelcomeSheetModel::appleMusicChanged);
    connect(&AppleMusicAccess::shared(), &AppleMusicAccess::canBecomeSubscriberChanged, this,
            &WelcomeSheetModel::appleMusicChanged);
    // Gives the library row its base text at once, before any app model is needed.
    rebuild();
}

int WelcomeSheetModel::sheetHeight(int availableHeight)
{
    if (availableHeight <= 0)
        return 840;
    // A height of 800 gives 740; 1000 would give 940 and is cut to 900.
    return std::min(availableHeight - 60, 900);
}

QString WelcomeSheetModel::libraryText(std::optional<int> smallLibraryCount)
{
    QString text = u"Tavorin plays the songs in your own library; no subscription needed. With **Apple Music**, "
                   u"Guru Discover can also play new songs and add the ones you like to your library."_s;
    // No count and a count of zero differ: without one nothing is said about the size, while zero
    // asks for songs to be added first. A count of 42 adds "Your library has 42 songs" and the
    // Guru Discover hint.
    if (!smallLibraryCount)
        return text;
    if (*smallLibraryCount == 0)
        return text + u" Your library is empty: add songs in Music first."_s;
    return text + u" Your library has "_s + QLocale().toString(*smallLibraryCount) + u' '
        + Plural::word(*smallLibraryCount, u"song"_s) + u": Guru Discover is the quickest way to grow it."_s;
}

QString WelcomeSheetModel::appleMusicState(std::optional<bool> canPlayCatalog, bool canBecomeSubscriber)
{
    // Not known yet, so "check" wins whatever the subscriber flag says; that flag matters only
    // once playing is known to be impossible.
    if (!canPlayCatalog)
        return u"check"_s;
    if (*canPlayCatalog)
        return u"on"_s;
    return canBecomeSubscriber ? u"offer"_s : u"none"_s;
}

QVariantList WelcomeSheetModel::steps()
{
    return {
        entry(u"line.3.horizontal.decrease.circle.fill"_s, WelcomeColor::green, u"Choose"_s,
              u"Click pills in **What to play**: genres, vibes, origins, stars, years. Green includes, red excludes."_s),
        entry(u"play.circle.fill"_s, WelcomeColor::accent, u"Play"_s,
              u"Press **\u25B6 Start**. Music plays matching songs in the background; you control it all from Tavorin. "
              u"Changes apply from the next song."_s),
        entry(u"sparkles"_s, WelcomeColor::purple, u"Discover"_s,
              u"Click the **sparkle** on the playing song's artwork (Ctrl+G). **Guru Discover** finds songs like it, "
              u"new or forgotten, from Apple Music and your library."_s),
        entry(u"star.circle.fill"_s, WelcomeColor::amber, u"Improve"_s,
              u"Rate and tag the song that's playing in **This song**. It's saved in Music, so your filters get better "
              u"every day."_s),
    };
}

QVariantList WelcomeSheetModel::rows() const
{
    // Built anew on each read. Only the last row can change, through m_libraryText, which is why
    // the property can share libraryTextChanged.
    return {
        entry(u"hand.raised.fill"_s, WelcomeColor::amber, u"Allow Tavorin to control Music"_s,
              u"Tavorin controls Music through the desktop session; nothing needs to be allowed on this computer. "
              u"Tavorin plays through two playlists it makes in Music, **Tavorin "
              u"1** and **Tavorin 2**: leave them as they are."_s),
        entry(u"externaldrive.fill"_s, WelcomeColor::accent, u"Back up, if you like"_s,
              u"Tavorin only changes your **stars**, **favourite / dislike** and a small `[tags: \u2026]` block at the end "
              u"of Comments; your own comment text stays. Song details are never changed on their own, and **Ctrl+Z** "
              u"undoes everything. A backup of every song's rating, favourite and Comments takes seconds (also in the "
              u"Library menu)."_s,
              u"backup"_s),
        entry(u"slider.horizontal.3"_s, WelcomeColor::green, u"Make the filters yours"_s,
              u"Libraries collect many genres over the years. Click **Edit** next to *What to play* to choose which "
              u"genres, vibes and origins show, put them in order, or move one to another column (e.g. *Latin* to "
              u"Origin). Add your own names too."_s),
        entry(u"key.fill"_s, WelcomeColor::purple, u"Optional: crowd data and Claude"_s,
              u"A free **Last.fm** key adds crowd ratings, Last.fm vibes and more Guru Discover picks. Your own "
              u"**Anthropic** key lets Claude suggest vibes. Everything else works without them."_s,
              u"keys"_s),
        entry(u"music.note"_s, WelcomeColor::red, u"Optional: Apple Music"_s, m_libraryText, u"appleMusic"_s),
    };
}

QString WelcomeSheetModel::libraryText() const { return m_libraryText; }

void WelcomeSheetModel::rebuild()
{
    std::optional<int> count;
    // Loading state, load error and track count go in together, so an unfinished or failed load
    // can be told apart from an empty library.
    if (m_model)
        count = GuruDiscover::smallLibraryCount(m_model->isLoading(), m_model->loadError().has_value(),
                                                m_model->trackCount());
    const QString text = libraryText(count);
    // The signal makes the views read all the rows again, so it is sent only when the text really
    // differs.
    if (text == m_libraryText)
        return;
    m_libraryText = text;
    emit libraryTextChanged();
}

void WelcomeSheetModel::attach(AppModel &model)
{
    // These three signals match the three values rebuild() passes to smallLibraryCount(); a
    // further input there needs its signal here. The list deduces one type, so the signals must
    // share a signature.
    for (auto signal : {&AppModel::isLoadingChanged, &AppModel::loadErrorChanged, &AppModel::tracksChanged})
        connect(&model, signal, this, &WelcomeSheetModel::scheduleRefresh);
}

QString WelcomeSheetModel::appleMusic() const
{
    // Read afresh each time; the two connections made in the constructor tell the views when to
    // ask again.
    const AppleMusicAccess &access = AppleMusicAccess::shared();
    return appleMusicState(access.canPlayCatalog(), access.canBecomeSubscriber());
}

bool WelcomeSheetModel::canOpenAccounts() { return Scenes::has(u"settings"_s); }

QString WelcomeSheetModel::accountsTip()
{
    return canOpenAccounts() ? u"Settings \u203A Accounts: the Last.fm and Anthropic keys"_s
                             : u"The Settings window is not in this version yet"_s;
}

bool WelcomeSheetModel::canSetUpKey() { return Scenes::hostsSheet(u"lastFMKey"_s); }

// Nothing is cached, so the box shows what the store holds; a missing key reads as off.
bool WelcomeSheetModel::dontShowAgain() const { return appDefaults().value(shownKey, false).toBool(); }

void WelcomeSheetModel::setDontShowAgain(bool on)
{
    // A missing key and a stored false look alike to dontShowAgain(). The second test makes a
    // first "off" get written all the same, so the choice is on record.
    if (on == dontShowAgain() && appDefaults().contains(shownKey))
        return;
    UserDefaults::set(appDefaults(), shownKey, on);
    emit dontShowAgainChanged();
}

void WelcomeSheetModel::setBackup(const QString &state, const QString &text)
{
    if (state == m_backup && text == m_backupText)
        return;
    m_backup = state;
    m_backupText = text;
    emit backupChanged();
}

void WelcomeSheetModel::backUp()
{
    // Ignores a second press while the file is being written, and any press after success. After
    // "failed" the backup can be tried again.
    if (m_backup == u"running" || m_backup == u"done")
        return;
    // Must come before the coroutine starts: it runs at once up to its first wait, and if it
    // finished there, "running" would overwrite the result. It also turns canGetStarted off.
    setBackup(u"running"_s, {});
    // The task outlives the sheet: the file is written even when the sheet closes first.
    auto run = [](QPointer<WelcomeSheetModel> self, Clock *clock) -> QCoro::Task<> {
        // Held by the coroutine's own frame, so the raw pointer given to the backup stays valid
        // across the wait, even when the sheet is gone.
        auto count = std::make_shared<qsizetype>(0);
        QString failure;
        try {
            co_await LibraryBackup::make(clock, count.get());
        } catch (const std::exception &error) {
            // An empty failure stands for success below, so an exception without a message has to
            // be given one.
            failure = QString::fromUtf8(error.what());
            if (failure.isEmpty())
                failure = u"The backup could not be written."_s;
        }
        // The sheet may have been destroyed during the wait, which leaves this pointer null. The
        // test has to stay after the wait and ahead of any use of self.
        if (!self)
            co_return;
        if (failure.isEmpty())
            self->setBackup(u"done"_s, u"Saved "_s + QLocale().toString(qint64(*count)) + u' ' + Plural::word(*count, u"song"_s));
        else
            self->setBackup(u"failed"_s, failure);
    };
    // The model and clock are passed as parameters because those are copied into the coroutine.
    // Captures would live in the lambda, which ends with this method while the backup may still be
    // running.
    run(QPointer(this), m_model ? m_model->clock() : nullptr);
}

void WelcomeSheetModel::showBackups()
{
    // A folder gives a file URL, which openLink() would refuse, so it takes the path for the app's
    // own addresses.
    HelpText::openOwn(QUrl::fromLocalFile(LibraryBackup::backupsFolder()));
}

void WelcomeSheetModel::setUpLastFmKey()
{
    if (m_model && canSetUpKey())
        m_model->setShowingLastFMKey(true);
}

void WelcomeSheetModel::openAccounts()
{
    if (!canOpenAccounts())
        return;
    // Stored before the window opens, so the tab is already chosen when Settings appears.
    UserDefaults::set(QSettings(), u"settingsTab"_s, u"Accounts"_s);
    Scenes::shared().open(u"settings"_s);
}

void WelcomeSheetModel::checkAppleMusic()
{
    AppleMusicAccess::shared().refresh(true);
}

void WelcomeSheetModel::tryAppleMusic()
{
    HelpText::openOwn(AppleMusicOffer::webPage(AppleMusicOffer::Place::welcome));
}

void WelcomeSheetModel::openHelp()
{
    if (!m_model)
        return;
    // Leaves the request in the app model, where HelpWindowModel::takeRequest() picks it up and
    // clears it. The id has to be one HelpTopic::find() knows, otherwise Help stays on its last
    // page.
    m_model->setHelpTopic(u"start"_s);
    Scenes::shared().open(u"help"_s);
}
