// The view models of the song and album info views, the catalogue identity panel and the
// library care sheets and window, on the real app model with the player stand-in in
// process (and the web stand-in's MusicBrainz for the years): what each shows, which
// rules enable what, and what reaches the player.
#include "desktopopener.h"
#include "../uimodelfixture.h"
#include "scriptspy.h"
#include "versionsfixture.h"

#include "addversionswarning.h"
#include "albuminfoview.h"
#include "deleteonestarsheet.h"
#include "fieldtext.h"
#include "infoviews.h"
#include "jsonfile.h"
#include "librarybackup.h"
#include "musicbrainz.h"
#include "musicbrainzmodule.h"
#include "originalyearsview.h"
#include "releasemarker.h"
#include "serviceendpoints.h"
#include "songidinfo.h"
#include "songidstore.h"
#include "songinfoview.h"
#include "unavailablesongssheet.h"
#include "versionslistview.h"
#include "webstandin.h"

#include <QCollator>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

// The size handed to the one library that all tests here share. Songs and albums are handed out
// once and never given back, and each data row takes its own, so a new test or a new row uses up
// part of this number. yearsEstimate fetches a column also called songs, which hides this constant
// there.
constexpr int songs = 400;
// An ID that the library does not hold. The Song Info and identity tests use it for a song that is
// outside the library; a test that stores something under it has to remove it again, as
// identityPanelStates does.
const QString streamedID = QStringLiteral("ABCDEF0123456789");
// The streamed song of the versions tests, a different one from streamedID above. The model's
// libraryCopy() map is read with this ID as the key and, when the key is absent, with the same ID
// as the answer.
const QString &foreverID = VersionsFixture::streamedID;
const QString &foreverArtist = VersionsFixture::artist;

// MusicBrainz on the web stand-in as the model's year client, with found years waiting for
// Save Selected rather than saved at once; both undone when it goes. The model reads the
// app's own settings file.
struct YearsService
{
    explicit YearsService(AppModel &model)
        : model(model)
    {
        web.addModule(brainz);
        brainz->setRateLimited(false);
        if (web.listen() == 0)
            return;
        // This must follow listen(): the client's address is built from the base URL of the server
        // that is now running. The model gets a plain pointer to the client, while this struct
        // keeps the ownership.
        client = std::make_unique<MusicBrainz>(ServiceEndpoints::forStandIn(web.baseUrl()).musicbrainz());
        model.setYearClient(client.get());
        // The organisation and application are named outright because main() gives this program
        // another application name. A default-constructed QSettings would write to the test's own
        // file, and the model would not see the value.
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("yearsAutoSave"), false);
    }
    ~YearsService()
    {
        // The destructor's body runs before the members are destroyed, so the model lets go of the
        // client while the client still exists. Without this line the model would keep a pointer
        // to a destroyed object for all the tests that follow.
        model.setYearClient(nullptr);
        // The key is removed rather than set to true, so that later reads get the default for an
        // absent key again.
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).remove(QStringLiteral("yearsAutoSave"));
    }
    // True only when the constructor ran to its end, since the client is the first thing it makes
    // after the server has started.
    [[nodiscard]] bool listening() const { return client != nullptr; }

    // Held by reference, so the service must go before the model does. The tests make it on the
    // stack, and the model lives until cleanupTestCase.
    AppModel &model;
    WebStandIn web;
    MusicBrainzModule *brainz = new MusicBrainzModule;
    std::unique_ptr<MusicBrainz> client;
};

} // namespace

// A file manager on the session bus that shows items, or takes the call and never answers.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Read at the moment a call comes in, so it has to be set before the sheet asks for its list
    // to be shown.
    bool answers = true;
    QStringList shown;
    // The calls that got no reply, kept for as long as this object lives.
    QList<QDBusMessage> unanswered;

public slots:
    // Only scriptable slots are exported, because the test registers the object with
    // ExportScriptableSlots. The last parameter is not part of the D-Bus signature: Qt fills it
    // with the incoming call, which is how the slot can withhold its reply.
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &, const QDBusMessage &message)
    {
        // Recorded before the choice between answering and silence, so a test can prove that the
        // call arrived in both cases.
        shown << uris;
        if (!answers) {
            // Without this, Qt would send an empty reply as soon as the slot returns, and the
            // caller would take the call as done. With it the caller hears nothing and has to run
            // into its own timeout.
            message.setDelayedReply(true);
            unanswered << message;
        }
    }
};

// Catches what the app asks the desktop to open.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

class TestInfoViews : public QObject
{
    Q_OBJECT

private:
    AppModel &model() const { return *m_base->model; }
    // The player's copy of a song, read under its lock.
    MusicTrack playerTrack(const QString &id) const
    {
        // The result is a copy, so it stays as it was when the player changes later; tests use
        // that to keep the values from before a save. The ID must be one the player holds, because
        // the pointer that libraryTrack() returns is used without a check.
        return m_base->standIn->withModel([&id](PlayerModel &p) { return *p.libraryTrack(id); });
    }
    // Changes the player's copy alone, as if the user had edited the song in the player itself.
    // The app model keeps its old values until reload(), which some tests rely on to let the two
    // disagree. The song must still be in the player, so a test that may have deleted it has to
    // look first.
    void changeInPlayer(const QString &id, const std::function<void(MusicTrack &)> &change)
    {
        m_base->standIn->withModel([&](PlayerModel &p) { change(*p.libraryTrack(id)); });
    }
    // A failed QVERIFY returns from this helper, not from the test that called it: the test is
    // marked as failed, but its next lines still run.
    void reload() { QVERIFY(m_base->load()); }
    // Songs of the library by position in ID order, skipping those already handed out,
    // so that the tests never share a song.
    QString freshSong(const std::function<bool(const Track &)> &fits = {})
    {
        // Sorted so that the same library gives the same songs in the same order, whatever order
        // the container returns its keys in. A failure can then be repeated with the same song.
        QStringList ids = model().tracks().keys();
        std::sort(ids.begin(), ids.end());
        for (const QString &id : ids) {
            const Track &t = model().tracks()[id];
            // Songs without a title are passed over, since the tests compare titles and look songs
            // up by them. The filter is asked last, and an empty function accepts any song.
            if (!m_used.contains(id) && !t.title.isEmpty() && (!fits || fits(t))) {
                m_used.insert(id);
                return id;
            }
        }
        // No song is left that fits. The callers with a narrow filter for the year look-up check
        // for the empty ID, so that they fail there and not at a later, unrelated line.
        return {};
    }
    // A song the album look-up of original years takes: of a recent year, on an album,
    // playable, and with no original year saved yet.
    QString freshSongTheAlbumLookUpTakes()
    {
        // The bound is exclusive: 1990 is refused and 1991 is taken. Every song handed out is thus
        // later than the 1975 that the tests let MusicBrainz answer, so that answer is an earlier
        // year. A comment that already carries a release marker rules a song out, because its
        // original year counts as saved.
        return freshSong([](const Track &t) {
            return t.year && *t.year > 1990 && !t.album.isEmpty() && t.isPlayable && !ReleaseMarker::year(t.comment);
        });
    }
    // A song whose album (not a compilation) has at least `n` songs, none handed out.
    QString albumSong(int n)
    {
        // Compilations and songs without an album are skipped first, as neither can give an album
        // to edit. The walk follows the model's own order rather than sorted IDs, so tests should
        // ask the result for its songs and not expect a certain album.
        for (const Track &t : model().tracks()) {
            if (t.isCompilation || t.album.isEmpty() || m_used.contains(t.id))
                continue;
            const QList<Track> album = model().songsInAlbumOf(t.id);
            if (album.size() < n)
                continue;
            // One song already handed out rules out the whole album: an album save writes to all
            // its songs and would change a song that another test has in use.
            bool free = true;
            for (const Track &s : album)
                free = free && !m_used.contains(s.id);
            if (!free)
                continue;
            // The whole album is reserved, not just the song returned. Otherwise freshSong() could
            // hand out one of its songs to a later test after an album test has changed or deleted
            // it.
            for (const Track &s : album)
                m_used.insert(s.id);
            return t.id;
        }
        return {};
    }
    // Three fresh library songs made versions of the streamed "Forever" (once), which
    // plays. They are its only versions: a library copy of the stream that an Add Anyway
    // made goes from the player and the library first.
    QStringList makeVersions()
    {
        // The versions are made by the first call and remembered. If making them fails, m_versions
        // stays empty, and the callers notice because they check for three IDs before anything
        // else.
        if (m_versions.isEmpty()) {
            // A braced list is evaluated from left to right, so the three calls hand out songs in
            // ascending ID order. The position matters: versionsListRows expects a certain
            // version, with its album, year and marker, at each index.
            const QStringList ids{freshSong(), freshSong(), freshSong()};
            if (VersionsFixture::make(*m_base, ids))
                m_versions = ids;
            return m_versions;
        }
        // The fallback is the stream's own ID, so a result that differs from it means that the
        // library holds a copy of the stream.
        const QString copy = model().libraryCopy().value(foreverID, foreverID);
        if (copy != foreverID) {
            m_base->standIn->withModel([&copy](PlayerModel &p) {
                if (const MusicTrack *t = p.libraryTrack(copy))
                    p.deleteTrack(t->databaseID);
            });
            // An empty list makes the caller's check for three IDs fail, so a library that cannot
            // be read does not pass for one that is ready.
            if (!m_base->load())
                return {};
            // The map would otherwise still lead from the stream to the copy just deleted. An
            // entry that points to itself reads the same as no entry at all in the look-up above.
            model().setLibraryCopy(foreverID, foreverID); // the stream is itself again
        }
        VersionsFixture::playStreamed(*m_base);
        return m_versions;
    }
    void playForever() { VersionsFixture::playStreamed(*m_base); }
    void stopPlaying() { VersionsFixture::stop(*m_base); }

    // The model is set before the song, so that setting the ID can find the song and start its
    // load. The caller gets the view right after that: for a library song the state is still
    // "loading", and the load ends only once the event loop runs.
    std::unique_ptr<SongInfoView> openSongInfo(const QString &id)
    {
        auto view = std::make_unique<SongInfoView>();
        view->setAppModel(&model());
        view->setSongID(id);
        return view;
    }

private slots:
    void initTestCase()
    {
        m_base = std::make_unique<UiModelFixture>(songs);
        m_spy = std::make_shared<ScriptSpy>(*m_base->standIn);
        AppleScriptRunner::shared().setHost(m_spy);
        QVERIFY(m_base->load());
    }

    void cleanupTestCase()
    {
        AppleScriptRunner::shared().setHost(nullptr);
        m_base.reset();
    }

    // Qt Test calls this after every test function and every data row, also when a check failed
    // half-way, so a text set to fail or to be counted does not leak into the next test. An empty
    // text switches both off. A text held with holdScriptsWith() is not released here; a test that
    // uses it must call letGo() itself.
    void cleanup()
    {
        m_spy->failScriptsWith({});
        m_spy->count({});
    }

    // ---- Song info.

    // A song outside the library reads nothing from the player; a library song loads
    // the player's values into the form, with Save off.
    void songInfoLoads()
    {
        // Set before the view opens, so that a read sent while the song ID is being set would be
        // counted too.
        m_spy->count(QStringLiteral("persistent ID is \"") + streamedID);
        auto streamed = openSongInfo(streamedID);
        QCOMPARE(streamed->state(), QStringLiteral("notInLibrary"));
        // An invalid variant means that there are no stars to show, which is not the same as an
        // unrated song with its zero.
        QVERIFY(!streamed->stars().isValid());
        // Reads run on a worker, so a count of zero right after opening would prove nothing. The
        // wait gives a read that should not happen the time to show itself.
        QTest::qWait(100);
        QCOMPARE(m_spy->counted(), 0);
        QCOMPARE(streamed->state(), QStringLiteral("notInLibrary"));

        const QString id = freshSong();
        auto view = openSongInfo(id);
        QCOMPARE(view->state(), QStringLiteral("loading"));
        QTRY_COMPARE(view->state(), QStringLiteral("editing"));
        // A second load, made without the view, gives the values to compare against; the view has
        // to show the same edit and the same number of facts.
        const SongMetadata::SongDetails details = QCoro::waitFor(SongMetadata::load(id));
        QCOMPARE(view->edit(), details.edit);
        QCOMPARE(view->fields().value(QStringLiteral("title")).toString(), model().tracks()[id].title);
        QCOMPARE(view->facts().size(), details.facts.size());
        QVERIFY(!view->edited());
        QVERIFY(!view->canSave());
        QCOMPARE(view->saveTitle(), QStringLiteral("Save"));
        QVERIFY(view->genreMenu().size() <= SongInfoView::genreMenuSize);
        QCOMPARE(view->genreMenu(), model().genreNames().mid(0, SongInfoView::genreMenuSize));

        // One typed character enables Save; taking it back disables it again.
        const QString title = view->fields().value(QStringLiteral("title")).toString();
        view->setField(QStringLiteral("title"), QString(title + QLatin1Char('x')));
        QVERIFY(view->canSave());
        // Save depends on how the form differs from what was loaded, not on whether a field was
        // touched: typing the old title back makes the two equal again.
        view->setField(QStringLiteral("title"), title);
        QVERIFY(!view->canSave());
        view->setField(QStringLiteral("favorited"), !view->edit().favorited);
        QVERIFY(view->canSave());
    }

    // The player's one-line fields never get a line break; the Comments keep theirs.
    void fieldsKeepLineBreaksOut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("title LF") << "title" << "One\nTwo" << "One Two";
        // CR and LF together are one line break and give one space, not two.
        QTest::newRow("artist CR LF") << "artist" << "One\r\nTwo" << "One Two";
        QTest::newRow("album CR") << "album" << "One\rTwo" << "One Two";
        QTest::newRow("genre line separator") << "genre" << QStringLiteral("One\u2028Two") << "One Two";
        // The escape takes exactly four hexadecimal digits, so the text is 19, the paragraph
        // separator, then 99. The field does not check here whether that is a year; it only turns
        // the break into a space.
        QTest::newRow("year paragraph separator") << "year" << QStringLiteral("19\u202999") << "19 99";
        QTest::newRow("comments keep lines") << "commentText" << "line one\nline two" << "line one\nline two";
    }
    void fieldsKeepLineBreaksOut()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        // No model and no song are set, which shows that the line breaks are taken out when the
        // field is set and not when the song is saved.
        SongInfoView view;
        view.setField(field, typed);
        QCOMPARE(view.fields().value(field).toString(), kept);
    }

    // The save's checks come before any write: the message is shown, the typed values
    // stay, Save works again, and the player is untouched.
    void saveRefusesBadValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("year") << "year" << "abc" << "Year must be a whole number (or empty).";
        // Only the year rule refuses these: the player would take all but the first.
        QTest::newRow("year of five digits") << "year" << "99999" << "Year must be between 1000 and 9999 (or empty).";
        // The leading blank is deliberate. The message is the one about the range, so the blank
        // did not make the text count as something other than a whole number.
        QTest::newRow("year below 1000") << "year" << " 999" << "Year must be between 1000 and 9999 (or empty).";
        QTest::newRow("year negative") << "year" << "-2001" << "Year must be between 1000 and 9999 (or empty).";
        QTest::newRow("track") << "trackNumber" << "1.5" << "Track must be a whole number (or empty).";
        QTest::newRow("track count") << "trackCount" << "x" << "Track count must be a whole number (or empty).";
        QTest::newRow("disc") << "discNumber" << "2 3" << "Disc must be a whole number (or empty).";
        QTest::newRow("disc count") << "discCount" << "one" << "Disc count must be a whole number (or empty).";
        QTest::newRow("bpm") << "bpm" << "120bpm" << "BPM must be a whole number (or empty).";
        // The 240 characters alone would fit into 255. The song's tag block has 24 characters and
        // goes back behind the text with one character between them, which makes 240 + 1 + 24 =
        // 265. The 255+ in the message is a placeholder that the test replaces with the real
        // length.
        QTest::newRow("comment with the tag block put back")
            << "commentText" << QString(240, QLatin1Char('c')) << "Comments would be 255+ characters; Music allows 255.";
    }
    void saveRefusesBadValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        const QString id = freshSong();
        // Given to the song in every row, although only the row about Comments needs it. The
        // reload lets the model see the block before the view opens.
        const QString block = QStringLiteral("[tags: +Pop; +Synthpop;]");
        changeInPlayer(id, [&block](MusicTrack &t) { t.comment = block; });
        reload();
        const MusicTrack before = playerTrack(id);
        auto view = openSongInfo(id);
        QTRY_COMPARE(view->state(), QStringLiteral("editing"));
        view->setField(field, value);
        QSignalSpy dismissed(view.get(), &SongInfoView::dismissRequested);
        view->save(); // the checks fail before anything is sent
        // Waits for the saving to be over rather than for an error text, so a save that wrongly
        // went through would end the wait as well and then fail the comparisons below.
        QTRY_VERIFY(!view->saving());
        // Of the messages in the table only the one about Comments has a plus sign. Its length is
        // worked out from the view's own tag block, and the check against 255 makes sure that the
        // row really exceeds the limit.
        if (message.contains(u'+')) {
            const qsizetype length = value.size() + 1 + view->tagBlock().size();
            QVERIFY(length > 255);
            message.replace(QStringLiteral("255+"), QString::number(length));
        }
        QCOMPARE(view->saveError(), message);
        QCOMPARE(dismissed.count(), 0);
        QCOMPARE(view->fields().value(field).toString(), value);
        // The refused value is still in the field, so the form still differs from the loaded song
        // and Save can be tried again.
        QVERIFY(view->canSave());
        QCOMPARE(playerTrack(id).comment, before.comment);
        QCOMPARE(playerTrack(id).year, before.year);
    }

    // An empty number field is a value (none); texts with quotes, backslashes and script
    // words reach the player as typed; the save closes the view and Undo puts every
    // value back.
    void saveWritesWhatChangedAndUndoes()
    {
        // A song that has a year, because clearing the field would be no change on a song without
        // one.
        const QString id = freshSong([](const Track &t) { return t.year.has_value(); });
        const MusicTrack before = playerTrack(id);
        auto view = openSongInfo(id);
        QTRY_COMPARE(view->state(), QStringLiteral("editing"));
        // Put into a script without escaping, the first quote would end the string literal, and
        // the rest would be read as script: a concatenation and an end of the tell block. The
        // backslash has to survive as well, since it is the escape character itself.
        const QString title = QStringLiteral("He said \"hi\" \\ \" & return \"x\" end tell");
        view->setField(QStringLiteral("title"), title);
        QVERIFY(view->canSave());
        view->setField(QStringLiteral("year"), QString());
        view->setField(QStringLiteral("commentText"), QStringLiteral("first line\nsecond \"line\""));
        QSignalSpy dismissed(view.get(), &SongInfoView::dismissRequested);
        view->save();
        // Checked without running the event loop: the view has to be busy as soon as save()
        // returns, so that a second click finds the button off.
        QVERIFY(view->saving());
        QCOMPARE(view->saveTitle(), QStringLiteral("Saving…"));
        QVERIFY(!view->canSave());
        QTRY_COMPARE(dismissed.count(), 1);
        QVERIFY(view->saveError().isEmpty());
        QCOMPARE(playerTrack(id).name, title);
        // The player stores a missing year as 0, while the model holds an empty optional; both
        // sides are checked in their own form.
        QCOMPARE(playerTrack(id).year, 0);
        // Only the start is compared, because a tag block that belongs to the song may follow the
        // typed text in the player's comment.
        QVERIFY(playerTrack(id).comment.startsWith(QStringLiteral("first line\nsecond \"line\"")));
        QCOMPARE(model().tracks()[id].title, title);
        QVERIFY(!model().tracks()[id].year);
        QCOMPARE(model().undoManager()->undoText(), QStringLiteral("Song Info"));

        model().undoManager()->undo();
        // Undo writes to the player asynchronously, so the restored values are waited for. The
        // copy taken before the save supplies what they should be.
        QTRY_COMPARE(playerTrack(id).name, before.name);
        QTRY_COMPARE(playerTrack(id).year, before.year);
        QTRY_COMPARE(model().tracks()[id].title, before.name);
        QCOMPARE(playerTrack(id).comment, before.comment);
    }

    // A click on the current stars clears them, another click sets them; a computed
    // rating is replaced by the user's own; nothing of it waits for Save.
    void rateWritesAtOnce_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("writtenComputed");
        // The player counts 20 points to a star. The third star is clicked on a song with three
        // stars of its own, so the click clears the rating: 60 becomes 0, where the next row's
        // click on the fourth writes 4 × 20 = 80.
        QTest::newRow("three stars, third clicked: cleared") << 60 << false << 3 << 0 << false;
        QTest::newRow("three stars, fourth clicked") << 60 << false << 4 << 80 << false;
        // The same click as in the first row with the opposite result. A computed 60 shows as no
        // stars, so the third star is not the current one: the click sets 60 as the user's own
        // rating instead of clearing it.
        QTest::newRow("computed three, three clicked: the user's own") << 60 << true << 3 << 60 << false;
        QTest::newRow("unrated, one clicked") << 0 << false << 1 << 20 << false;
    }
    void rateWritesAtOnce()
    {
        QFETCH(int, rating);
        QFETCH(bool, computed);
        QFETCH(int, clicked);
        QFETCH(int, written);
        QFETCH(bool, writtenComputed);
        const QString id = freshSong();
        changeInPlayer(id, [&](MusicTrack &t) {
            t.rating = rating;
            t.ratingComputed = computed;
        });
        reload();
        auto view = openSongInfo(id);
        // A rating of 60 gives 60 / 20 = 3 stars, but a computed one gives 0, since the view shows
        // only stars the user gave.
        QCOMPARE(view->stars().toInt(), computed ? 0 : rating / 20);
        view->rate(clicked);
        // The model has the new rating as soon as rate() returns, and the player follows when the
        // script has run; that is why only the next line waits.
        QCOMPARE(model().tracks()[id].rating, written);
        QTRY_COMPARE(playerTrack(id).rating, written);
        QCOMPARE(model().tracks()[id].ratingIsComputed, writtenComputed);
        // The rating is written on its own path and does not become part of the form's edit, so it
        // must not switch Save on.
        QVERIFY(!view->edited());
        QCOMPARE(model().undoManager()->undoText(), QStringLiteral("Rating"));
    }

    // ---- The catalogue identity panel.

    void identityStatusText_data()
    {
        QTest::addColumn<std::optional<SongIDRecord>>("record");
        QTest::addColumn<QString>("text");
        // Builds a found record whose catalogue ID is the same in each row, as the status text
        // does not show it. The result is wrapped in an optional because that is the column's
        // type, and QFETCH needs the type to match exactly.
        const auto record = [](std::optional<SongIDRecord::Source> source, std::optional<MatchConfidence> confidence,
                               std::optional<QString> title, std::optional<QString> artist, std::optional<QString> album) {
            SongIDRecord r;
            r.catalogID = QStringLiteral("1440857781");
            r.source = source;
            r.confidence = confidence;
            r.matchedTitle = title;
            r.matchedArtist = artist;
            r.matchedAlbum = album;
            return std::optional<SongIDRecord>(r);
        };
        // A record that says the song was looked up and not found. It is different from no record
        // at all, which means that nobody has looked yet; the first two rows keep the two apart.
        SongIDRecord notFound;
        notFound.notFound = true;
        QTest::newRow("never looked up") << std::optional<SongIDRecord>() << "Not checked yet";
        QTest::newRow("not in the catalogue") << std::optional<SongIDRecord>(notFound) << "Not in Apple Music";
        QTest::newRow("Apple's link, full")
            << record(SongIDRecord::Source::library, std::nullopt, "Song A", "Artist B", "Album C")
            << QStringLiteral("Song A \u2013 Artist B (Album C) \u00b7 matched by Apple");
        QTest::newRow("search, likely, full")
            << record(SongIDRecord::Source::search, MatchConfidence::likely, "Song A", "Artist B", "Album C")
            << QStringLiteral("Song A \u2013 Artist B (Album C) \u00b7 found by search (likely)");
        QTest::newRow("search, sure, no album")
            << record(SongIDRecord::Source::search, MatchConfidence::sure, "Song A", "Artist B", std::nullopt)
            << QStringLiteral("Song A \u2013 Artist B \u00b7 found by search (sure)");
        // An empty album, and a blank one in the next row, read like a missing one: no pair of
        // brackets with nothing in it.
        QTest::newRow("search, sure, empty album")
            << record(SongIDRecord::Source::search, MatchConfidence::sure, "Song A", "Artist B", "")
            << QStringLiteral("Song A \u2013 Artist B \u00b7 found by search (sure)");
        QTest::newRow("Apple's link, blank album")
            << record(SongIDRecord::Source::library, std::nullopt, "Song A", "Artist B", " ")
            << QStringLiteral("Song A \u2013 Artist B \u00b7 matched by Apple");
        // The artist is not dropped together with its dash. An empty name stands between the dash
        // and the dot, which is where the two spaces in the expected text come from.
        QTest::newRow("search, unverified, no artist")
            << record(SongIDRecord::Source::search, MatchConfidence::unverified, "Song A", std::nullopt, std::nullopt)
            << QStringLiteral("Song A \u2013  \u00b7 found by search (unsure)");
        // Without a title there is nothing to name, so the artist is left out too and the way the
        // match was made becomes the whole text, with a capital letter.
        QTest::newRow("search, likely, no title")
            << record(SongIDRecord::Source::search, MatchConfidence::likely, std::nullopt, "Artist B", std::nullopt)
            << "Found by search (likely)";
        // An empty title counts as none, and a search without a recorded confidence is shown as
        // unsure.
        QTest::newRow("search, no confidence, empty title")
            << record(SongIDRecord::Source::search, std::nullopt, "", std::nullopt, std::nullopt)
            << "Found by search (unsure)";
        QTest::newRow("Apple's link, no title") << record(SongIDRecord::Source::library, std::nullopt, std::nullopt,
                                                          std::nullopt, std::nullopt)
                                                << "Matched by Apple";
    }
    void identityStatusText()
    {
        QFETCH(std::optional<SongIDRecord>, record);
        QFETCH(QString, text);
        QCOMPARE(SongIDInfo::statusText(record), text);
    }

    // Only an all-digit catalogue ID forms the link, so no other text reaches an address.
    void identityLink_data()
    {
        QTest::addColumn<QString>("catalogID");
        QTest::addColumn<QString>("link");
        QTest::newRow("digits") << "1440857781" << "https://music.apple.com/song/1440857781";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("a path") << "12/../../x" << "";
        QTest::newRow("a query") << "12?x=1" << "";
        QTest::newRow("letters") << "l.1440857781" << "";
    }
    void identityLink()
    {
        QFETCH(QString, catalogID);
        QFETCH(QString, link);
        // A refused ID gives an empty QUrl, which turns into the empty text that the table
        // expects.
        QCOMPARE(SongIDInfo::songLink(catalogID).toString(), link);
    }

    // The rows follow the store; the button follows the record and the library.
    void identityPanelStates()
    {
        const QString id = freshSong();
        SongIDInfo panel;
        panel.setAppModel(&model());
        panel.setSongID(id);
        // Storing no record removes the one the song may have, so that the panel starts from a
        // song never looked up.
        model().songIDs()->setRecord(std::nullopt, id);
        // Reads the store now instead of waiting for it to report the change, so the comparisons
        // below need no wait. Further down the panel is not refreshed by hand, which shows that it
        // follows the store by itself.
        panel.refresh();
        QCOMPARE(panel.statusText(), QStringLiteral("Not checked yet"));
        QCOMPARE(panel.isrc(), QString());
        QCOMPARE(panel.catalogID(), QString());
        QVERIFY(panel.link().isEmpty());
        QCOMPARE(panel.buttonTitle(), QStringLiteral("Look Up"));
        QVERIFY(panel.buttonEnabled());

        SongIDRecord record;
        record.catalogID = QStringLiteral("1440857781");
        record.isrc = QStringLiteral("USUM71703861");
        record.source = SongIDRecord::Source::library;
        record.matchedTitle = QStringLiteral("Song A");
        record.matchedArtist = QStringLiteral("Artist B");
        record.checkedAt = QDateTime::currentDateTimeUtc();
        model().songIDs()->setRecord(record, id);
        QTRY_COMPARE(panel.statusText(), QStringLiteral("Song A \u2013 Artist B \u00b7 matched by Apple"));
        QCOMPARE(panel.isrc(), QStringLiteral("USUM71703861"));
        QCOMPARE(panel.catalogID(), QStringLiteral("1440857781"));
        QCOMPARE(panel.buttonTitle(), QStringLiteral("Re-match"));
        // The launcher records the address, so no browser opens. It is put back before the
        // comparison, because a failed QCOMPARE returns at once and would leave behind a launcher
        // that refers to a list that no longer exists.
        QList<QUrl> opened;
        DesktopOpener::setLauncher([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        panel.openLink();
        DesktopOpener::setLauncher({});
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://music.apple.com/song/1440857781"))});

        // A song that left the library keeps its record on show; it cannot be re-matched.
        SongIDInfo gone;
        // Its own panel for an ID outside the library, with a record in the store. The identifiers
        // still show, the button is off, and rematch() called directly starts nothing either.
        gone.setAppModel(&model());
        model().songIDs()->setRecord(record, streamedID);
        gone.setSongID(streamedID);
        QCOMPARE(gone.catalogID(), QStringLiteral("1440857781"));
        QVERIFY(!gone.buttonEnabled());
        gone.rematch();
        QVERIFY(!gone.working());
        // The record was stored under an ID that other tests use too, so it is taken out again.
        model().songIDs()->setRecord(std::nullopt, streamedID);
    }

    // The re-match turns the button off at once and back on when the finder returns;
    // without catalogue access the record stays as it was.
    void identityRematch()
    {
        const QString id = freshSong();
        SongIDInfo panel;
        panel.setAppModel(&model());
        panel.setSongID(id);
        panel.rematch();
        QVERIFY(panel.working());
        QCOMPARE(panel.buttonTitle(), QStringLiteral("Looking up…"));
        QVERIFY(!panel.buttonEnabled());
        // How long the finder takes is not up to the panel, hence the longer limit. The test
        // expects no particular outcome: the title on the last line depends on whether the song
        // has a record afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!panel.working(), 15000);
        QVERIFY(panel.buttonEnabled());
        QCOMPARE(panel.buttonTitle(), panel.record() ? QStringLiteral("Re-match") : QStringLiteral("Look Up"));
    }

    // ---- Album info.

    void albumShares_data()
    {
        QTest::addColumn<QStringList>("genres");
        QTest::addColumn<QList<int>>("years");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("genreMixed");
        QTest::addColumn<bool>("yearMixed");
        QTest::newRow("all alike") << QStringList{"Pop", "Pop"} << QList<int>{1999, 1999} << "Pop" << "1999" << false << false;
        QTest::newRow("genres differ") << QStringList{"Pop", "Rock"} << QList<int>{1999, 1999} << "" << "1999" << true << false;
        // In the tables a year of 0 stands for a song without one. When no song has a year they
        // all agree, so the field is empty but not mixed.
        QTest::newRow("no year anywhere") << QStringList{"Pop", "Pop"} << QList<int>{0, 0} << "Pop" << "" << false << false;
        // One song with a year and one without do not agree, so the year is mixed; the genres,
        // empty in both songs, count as shared.
        QTest::newRow("one year missing") << QStringList{"", ""} << QList<int>{0, 2001} << "" << "" << false << true;
    }
    void albumShares()
    {
        QFETCH(QStringList, genres);
        QFETCH(QList<int>, years);
        QFETCH(QString, genre);
        QFETCH(QString, year);
        QFETCH(bool, genreMixed);
        QFETCH(bool, yearMixed);
        QList<Track> album;
        for (qsizetype i = 0; i < genres.size(); ++i) {
            Track t;
            t.album = QStringLiteral("Album");
            t.genre = genres[i];
            if (years[i] > 0)
                t.year = years[i];
            album << t;
        }
        // There is one optional for each field: no value means that the songs differ, and an empty
        // text means that they agree on having nothing.
        const auto shared = AlbumInfoView::shared(album);
        // Checked apart from the text, because value_or() gives an empty text for a mixed field as
        // well as for a shared empty one.
        QCOMPARE(shared[AlbumInfoView::genre].has_value(), !genreMixed);
        QCOMPARE(shared[AlbumInfoView::genre].value_or(QString()), genre);
        QCOMPARE(shared[AlbumInfoView::year].has_value(), !yearMixed);
        QCOMPARE(shared[AlbumInfoView::year].value_or(QString()), year);
        QCOMPARE(shared[AlbumInfoView::album], std::optional<QString>(QStringLiteral("Album")));
    }

    // What the fields make of the edit: a mixed field left empty writes nothing, a shared
    // one cleared writes the empty text, the year is trimmed of blanks and must be a year.
    // A refused year says why, in Song Info's words.
    void albumChanges_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // True when the fields give an edit at all; false when a value is refused. The next column
        // tells whether that edit would write nothing, and it plays no part in the rows that are
        // refused.
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("reason");
        const QString range = QStringLiteral("Year must be between 1000 and 9999 (or empty).");
        const QString whole = QStringLiteral("Year must be a whole number (or empty).");
        QTest::newRow("nothing typed") << "" << "" << true << true << "";
        QTest::newRow("album typed") << "album" << "New Album" << true << false << "";
        // Clearing counts as a change because albumSong() returns only albums that have a name.
        QTest::newRow("album cleared") << "album" << "" << true << false << "";
        QTest::newRow("year with blanks") << "year" << " 1983\t" << true << false << "";
        QTest::newRow("year cleared") << "year" << "" << true << false << "";
        QTest::newRow("year with letters") << "year" << "19a3" << false << false << whole;
        // The text has a numeric value, but it is not written as a whole number. The message is
        // therefore the one about whole numbers and not the one about the range.
        QTest::newRow("year in exponent form") << "year" << "1e5" << false << false << whole;
        QTest::newRow("year signed") << "year" << "+1983" << true << false << "";
        // Zero lies outside 1000 to 9999 and is still accepted, because 0 is how a missing year is
        // written. Minus one, in the last row, has no such meaning and is refused by the range.
        QTest::newRow("year zero: none") << "year" << "0" << true << false << "";
        QTest::newRow("year of five digits") << "year" << "99999" << false << false << range;
        QTest::newRow("year below 1000") << "year" << "999" << false << false << range;
        QTest::newRow("year negative") << "year" << "-1983" << false << false << range;
        QTest::newRow("year minus one") << "year" << "-1" << false << false << range;
    }
    void albumChanges()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(bool, empty);
        QFETCH(QString, reason);
        // Each row uses up a whole album, since albumSong() reserves all its songs.
        const QString id = albumSong(2);
        QVERIFY(!id.isEmpty());
        // The album's own year, so that clearing it is a change.
        for (const Track &song : model().songsInAlbumOf(id))
            changeInPlayer(song.id, [](MusicTrack &t) { t.year = 1990; });
        reload();
        // Makes sure that the reload brought the new year into the model. Were the year missing
        // there, clearing the field would change nothing and the row would test something else.
        QCOMPARE(model().tracks().value(id).year, std::optional<int>(1990));
        AlbumInfoView view;
        view.setAppModel(&model());
        view.setSongID(id);
        if (!field.isEmpty())
            view.setField(field, typed);
        // No value means that a field was refused; a value that is empty means that all is in
        // order and there is nothing to write. Save needs a value that is not empty.
        const auto edit = view.changes();
        QCOMPARE(edit.has_value(), valid);
        if (edit)
            QCOMPARE(edit->isEmpty(), empty);
        QCOMPARE(view.canSave(), valid && !empty);
        QCOMPARE(view.reason(), reason);
        if (field == u"year" && valid && !typed.trimmed().isEmpty())
            QCOMPARE(edit->year, SongMetadata::wholeNumber(typed.trimmed()));
        // A cleared year is written as 0 and not left out of the edit. An absent value would mean
        // that the year is to be left alone.
        if (field == u"year" && valid && typed.isEmpty())
            QCOMPARE(edit->year, std::optional<qint64>(0));
    }

    // A new year reaches every song of the album in the player and the model; Undo puts
    // each song's year back.
    void albumSaveAndUndo()
    {
        const QString id = albumSong(3);
        QVERIFY(!id.isEmpty());
        AlbumInfoView view;
        view.setAppModel(&model());
        view.setSongID(id);
        // A copy from before the save. It tells which songs to check and keeps each song's old
        // year for the comparison after Undo.
        const QList<Track> album = view.songs();
        QCOMPARE(view.countText(), QString::number(album.size()) + QStringLiteral(" songs in your library"));
        QCOMPARE(view.saveTitle(), QStringLiteral("Save to ") + QString::number(album.size()) + QStringLiteral(" songs"));
        QCOMPARE(view.songList().size(), album.size());
        view.setField(QStringLiteral("year"), QStringLiteral("1971"));
        QSignalSpy dismissed(&view, &AlbumInfoView::dismissRequested);
        view.save();
        QVERIFY(view.saving());
        QTRY_COMPARE(dismissed.count(), 1);
        for (const Track &song : album) {
            QCOMPARE(playerTrack(song.id).year, 1971);
            QCOMPARE(model().tracks()[song.id].year, std::optional<int>(1971));
        }
        QCOMPARE(model().undoManager()->undoText(), QStringLiteral("Album Info"));
        model().undoManager()->undo();
        for (const Track &song : album)
            QTRY_COMPARE(playerTrack(song.id).year, song.year.value_or(0));
    }

    // The player stops at a song it cannot change; the songs before keep the new value,
    // the model reads the album back to show what the player holds, and the sheet shows
    // the error and stays open with the edit.
    void albumScriptFailingPartWay()
    {
        const QString id = albumSong(3);
        QVERIFY(!id.isEmpty());
        AlbumInfoView view;
        view.setAppModel(&model());
        view.setSongID(id);
        // Taken while the model still lists the song deleted below, so the indexes keep their
        // meaning: the first song is written, the second stops the script, and the third is not
        // reached.
        const QList<Track> album = view.songs();
        // The second song went from the player behind the model's back.
        m_base->standIn->withModel([&album](PlayerModel &p) { p.deleteTrack(album[1].databaseID); });
        view.setField(QStringLiteral("genre"), QStringLiteral("Zydeco"));
        QSignalSpy dismissed(&view, &AlbumInfoView::dismissRequested);
        view.save();
        QTRY_VERIFY(!view.saving());
        QCOMPARE(dismissed.count(), 0);
        // The first song took the genre before the player stopped, and the error says so.
        QVERIFY2(view.error().startsWith(QStringLiteral("Saved to 1 of ") + QString::number(album.size())
                                         + QStringLiteral(" songs, then stopped: ")),
                 qPrintable(view.error()));
        QCOMPARE(view.fields().value(QStringLiteral("genre")).toString(), QStringLiteral("Zydeco"));
        QCOMPARE(playerTrack(album[0].id).genre, QStringLiteral("Zydeco"));
        QTRY_COMPARE(model().tracks()[album[0].id].genre, QStringLiteral("Zydeco"));
        // The song after the gap keeps its genre in the player and in the model. The second song
        // must not be asked for, as playerTrack() needs a song that the player holds.
        QCOMPARE(playerTrack(album[2].id).genre, album[2].genre);
        QCOMPARE(model().tracks()[album[2].id].genre, album[2].genre);
        // A save that stopped part-way must not leave its step on top of the undo stack.
        QVERIFY(model().undoManager()->undoText() != QStringLiteral("Album Info"));
        // Brings the model in line with the player, which no longer has the second song.
        reload();
    }

    // ---- Delete 1★ songs.

    void oneStarListing_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("listed");
        QTest::newRow("one star") << 20 << false << true << true;
        QTest::newRow("one star, computed") << 20 << true << true << false;
        // Ratings round to the nearest star: 29 / 20 = 1.45 gives one, and 30 / 20 = 1.5 in the
        // next row gives two. These are the two values on either side of the border.
        QTest::newRow("rating 29 rounds to one") << 29 << false << true << true;
        QTest::newRow("rating 30 is two") << 30 << false << true << false;
        QTest::newRow("disabled one star") << 20 << false << false << true;
        QTest::newRow("unrated") << 0 << false << true << false;
    }
    void oneStarListing()
    {
        QFETCH(int, rating);
        QFETCH(bool, computed);
        QFETCH(bool, enabled);
        QFETCH(bool, listed);
        const QString id = freshSong();
        changeInPlayer(id, [&](MusicTrack &t) {
            t.rating = rating;
            t.ratingComputed = computed;
            t.enabled = enabled;
        });
        reload();
        DeleteOneStarSheet sheet;
        sheet.setAppModel(&model());
        QCOMPARE(sheet.ids().contains(id), listed);
        // A newly opened sheet has every listed song ticked. That holds here because nothing is
        // playing; a playing song would start unticked.
        QCOMPARE(sheet.tickedCount(), sheet.count());
        QCOMPARE(sheet.chipText(), QLocale().toString(sheet.count()) + QStringLiteral(" of ")
                                       + QLocale().toString(sheet.count()) + QStringLiteral(" ticked"));
    }

    // The list file: its name from the UTC time, pretty JSON with sorted keys, absent
    // year and date left out.
    void oneStarListFile()
    {
        const QDateTime at(QDate(2025, 1, 31), QTime(9, 45, 12), Qt::UTC);
        // The time is passed with an offset of one hour, where the clock reads 10:45:12. The name
        // still says 094512, so it is made from UTC and not from the hour as given.
        QCOMPARE(DeleteOneStarSheet::listFileName(at.toOffsetFromUtc(3600)), QStringLiteral("deleted-1star-2025-01-31T094512.json"));
        Track dated;
        dated.id = QStringLiteral("0123456789ABCDEF");
        dated.title = QStringLiteral("A \"quoted\" title");
        dated.year = 1984;
        dated.dateAdded = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
        dated.comment = QStringLiteral("mine [tags: +Pop;]");
        // A song with neither a year nor a date, for the two keys that must then be missing rather
        // than empty.
        Track bare;
        bare.id = QStringLiteral("FEDCBA9876543210");
        const QString path = DeleteOneStarSheet::saveList({dated, bare}, at);
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("deleted-1star-2025-01-31T094512.json"));
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(LibraryBackup::backupsFolder()).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Compact JSON has no line breaks, and a break inside a text would be escaped, so a
        // newline in the bytes shows that the file is written indented.
        QVERIFY(bytes.contains('\n'));
        const QJsonArray items = QJsonDocument::fromJson(bytes).array();
        QCOMPARE(items.size(), 2);
        const QJsonObject first = items[0].toObject();
        QCOMPARE(first.keys(), (QStringList{"album", "albumArtist", "artist", "comment", "dateAdded", "genre",
                                            "persistentID", "title", "year"}));
        QCOMPARE(first[QStringLiteral("dateAdded")].toString(), QStringLiteral("2020-05-06T07:08:09Z"));
        QCOMPARE(first[QStringLiteral("year")].toInt(), 1984);
        QCOMPARE(first[QStringLiteral("title")].toString(), dated.title);
        QVERIFY(!items[1].toObject().contains(QStringLiteral("year")));
        QVERIFY(!items[1].toObject().contains(QStringLiteral("dateAdded")));
    }

    // Three songs ticked, one re-rated while the sheet is open, through the app or in the
    // player itself: the list file and the delete take the two still rated one star; the
    // summary and the log count them; the re-rated song stays in the player and the library.
    void oneStarDeleteKeepsReRatedSong_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("logLine");
        // The model learns of this change, so the song is out before the player is asked: two
        // asked for and nothing to report as kept. In the two rows below only the player knows,
        // and the summary has to name the song it kept.
        QTest::newRow("through the app") << "app" << "Deleted 2 songs" << "asked 2, deleted 2";
        QTest::newRow("in the player") << "player" << "Deleted 2 songs; kept 1 no longer rated 1\u2605 in Music"
                                       << "asked 2, deleted 2, kept 1 re-rated in Music";
        // The rating stays at 20 points and only its origin changes. That is enough to keep the
        // song, because a computed star is not one the user gave.
        QTest::newRow("computed in the player") << "computed" << "Deleted 2 songs; kept 1 no longer rated 1\u2605 in Music"
                                                << "asked 2, deleted 2, kept 1 re-rated in Music";
    }
    void oneStarDeleteKeepsReRatedSong()
    {
        QFETCH(QString, where);
        QFETCH(QString, status);
        QFETCH(QString, logLine);
        const QStringList ids{freshSong(), freshSong(), freshSong()};
        for (const QString &id : ids)
            changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        reload();
        DeleteOneStarSheet sheet;
        sheet.setAppModel(&model());
        // Other one-star songs may be in the library, some of them left by earlier tests. They are
        // unticked so that the delete takes none of them and the counts below are exact.
        sheet.untickAll();
        for (const QString &id : ids)
            sheet.setTicked(id, true);
        QCOMPARE(sheet.tickedCount(), 3);
        QCOMPARE(sheet.deleteTitle(), QStringLiteral("Delete 3 Songs…"));
        QCOMPARE(sheet.confirmTitle(), QStringLiteral("Delete 3 songs from your library?"));
        // Re-rated meanwhile; in the player the app does not hear of it before the delete.
        if (where == u"app")
            model().writeRating(ids[1], 60, false, QStringLiteral("Rating"));
        else
            changeInPlayer(ids[1], [&](MusicTrack &t) {
                if (where == u"computed")
                    t.ratingComputed = true;
                else
                    t.rating = 60;
            });
        QSignalSpy finished(&sheet, &DeleteOneStarSheet::deleteFinished);
        sheet.startDelete();
        QVERIFY(sheet.busy());
        // The title counts the three ticked songs in all rows, also when one of them has been
        // re-rated by then; the song drops out later, during the delete.
        QCOMPARE(sheet.busyTitle(), QStringLiteral("Deleting 3 songs…"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(sheet.statusText(), status);
        QCOMPARE(sheet.statusKind(), QStringLiteral("success"));
        QVERIFY(!sheet.busy());
        QVERIFY(!model().tracks().contains(ids[0]));
        QVERIFY(!model().tracks().contains(ids[2]));
        QVERIFY(model().tracks().contains(ids[1]));
        QVERIFY(!sheet.ids().contains(ids[1])); // no longer one star, so no longer listed
        // Only the end of the line is compared, so whatever the log puts before the message does
        // not matter.
        QVERIFY(model().engine()->log().last().endsWith(QStringLiteral("Delete 1\u2605 Songs: ") + logLine));
        QFile list(sheet.savedList());
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QJsonArray items = QJsonDocument::fromJson(list.readAll()).array();
        QCOMPARE(items.size(), 2);
        QStringList listed;
        for (const QJsonValue &item : items)
            listed << item.toObject()[QStringLiteral("persistentID")].toString();
        // Compared as sets, because the order of the songs in the file is not what is tested here.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()), (QSet<QString>{ids[0], ids[2]}));
        // After a delete every remaining song is ticked again.
        QCOMPARE(sheet.tickedCount(), sheet.count());
    }

    // The playing song starts unticked and cannot be ticked; alone ticked, it makes
    // confirming do nothing at all.
    void oneStarPlayingSongIsLeftOut()
    {
        const QString id = freshSong();
        changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        reload();
        // Playback is reported before the sheet is made, so the sheet has to leave the song
        // unticked from the start. The call is waited for, so the model knows the song by the next
        // line.
        QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{id, {}, {}, {}, QStringLiteral("Playing")}));
        DeleteOneStarSheet sheet;
        sheet.setAppModel(&model());
        // keep() holds the songs that are not ticked, the ones a delete leaves alone. Ticking the
        // playing song by itself or with all the others must not take it out of there.
        QVERIFY(sheet.keep().contains(id));
        sheet.setTicked(id, true);
        QVERIFY(sheet.keep().contains(id));
        sheet.tickAll();
        QVERIFY(sheet.keep().contains(id));
        sheet.untickAll();
        sheet.startDelete();
        QVERIFY(!sheet.busy());
        QVERIFY(model().tracks().contains(id));
        // Later tests share this model and would find the song still playing.
        QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{std::nullopt, {}, {}, {}, QStringLiteral("Stopped")}));
    }

    // A ticked song that is playing when the delete starts is skipped, and the summary
    // names it and says why; alone, that is all there is to say.
    void oneStarPlayingSongIsSaidSkipped_data()
    {
        QTest::addColumn<bool>("withAnother");
        QTest::addColumn<QString>("status"); // %1: the playing song's title
        QTest::addColumn<QString>("kind");
        QTest::newRow("alone") << false << "Skipped \u201c%1\u201d: it is playing." << "info";
        QTest::newRow("with another") << true << "Deleted 1 song. Skipped \u201c%1\u201d: it is playing." << "success";
    }
    void oneStarPlayingSongIsSaidSkipped()
    {
        QFETCH(bool, withAnother);
        QFETCH(QString, status);
        QFETCH(QString, kind);
        const QString playing = freshSong();
        const QString other = freshSong();
        for (const QString &id : {playing, other})
            changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        reload();
        DeleteOneStarSheet sheet;
        sheet.setAppModel(&model());
        sheet.untickAll();
        sheet.setTicked(playing, true);
        if (withAnother)
            sheet.setTicked(other, true);
        // It starts playing after it was ticked.
        QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{playing, {}, {}, {}, QStringLiteral("Playing")}));
        // Runs however the test ends, also after a failed check. The other song is looked up
        // first, because it is gone after a successful delete and changeInPlayer() needs a song
        // that exists.
        const auto stop = qScopeGuard([this, &other] {
            QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{std::nullopt, {}, {}, {}, QStringLiteral("Stopped")}));
            if (model().tracks().contains(other))
                changeInPlayer(other, [](MusicTrack &t) { t.rating = 0; });
            reload();
        });
        QTRY_COMPARE(sheet.playingID(), playing);
        // A song that starts playing after it was ticked stays ticked; it is left out only when
        // the delete runs. That is why the count still includes it.
        QCOMPARE(sheet.tickedCount(), withAnother ? 2 : 1);
        const QString title = model().tracks()[playing].title;
        sheet.startDelete();
        // Waits for a text as well as for the end of the work. With the playing song alone nothing
        // is deleted, so the sheet not being busy would not show that startDelete() has had its
        // say.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.busy() && !sheet.statusText().isEmpty(), 15000);
        QCOMPARE(sheet.statusText(), status.arg(title));
        QCOMPARE(sheet.statusKind(), kind);
        QVERIFY(model().tracks().contains(playing));
        QCOMPARE(model().tracks().contains(other), !withAnother);
        // Still listed; unticked again when a delete ran and the list was read afresh, and
        // left as the user ticked it when nothing ran.
        QVERIFY(sheet.ids().contains(playing));
        QCOMPARE(sheet.keep().contains(playing), withAnother);
    }

    // A delete the player refuses keeps its error line (no summary replaces it) and the
    // song stays; when the library cannot be read again, the summary says the delete
    // could not be checked instead of counting every song as kept.
    void oneStarDeleteFailures_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<bool>("songStays");
        // The first column is a piece of script text, and the spy refuses each script that
        // contains it. Here the delete itself is refused, so the song stays and nothing counts as
        // deleted.
        QTest::newRow("delete refused") << "set kept to {}" << "Couldn't delete: " << "asked 1, deleted 0" << true;
        // Here the delete goes through and the read of the library after it fails. The song is
        // therefore gone at the end, although the sheet could not confirm it.
        QTest::newRow("library unread") << "to return {" << "Couldn't check what Music deleted: the library could not be read again"
                                        << "asked 1, not verified" << false;
    }
    void oneStarDeleteFailures()
    {
        QFETCH(QString, failing);
        QFETCH(QString, status);
        QFETCH(QString, logLine);
        QFETCH(bool, songStays);
        const QString id = freshSong();
        changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        reload();
        DeleteOneStarSheet sheet;
        sheet.setAppModel(&model());
        sheet.untickAll();
        sheet.setTicked(id, true);
        m_spy->failScriptsWith(failing, -10006, QStringLiteral("Music refused."));
        QSignalSpy finished(&sheet, &DeleteOneStarSheet::deleteFinished);
        sheet.startDelete();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QVERIFY2(sheet.statusText().startsWith(status), qPrintable(sheet.statusText()));
        QVERIFY(!sheet.statusText().contains(QStringLiteral("kept")));
        QCOMPARE(sheet.statusKind(), QStringLiteral("error"));
        // The list is written before the delete is tried, so its path is there in both rows.
        QVERIFY(!sheet.savedList().isEmpty());
        QVERIFY2(model().engine()->log().last().contains(logLine), qPrintable(model().engine()->log().last()));
        // Must come before the reload, which sends its scripts through the same spy and would be
        // refused in the second row.
        m_spy->failScriptsWith({});
        reload();
        QCOMPARE(model().tracks().contains(id), songStays);
    }

    // A list that cannot be saved calls the delete off, and the list goes with it: it
    // waits for no retry, so once the folder can be written again a retry writes no list
    // of songs that are still in the library.
    void oneStarListNotSavedIsNotSavedLater()
    {
        const QString id = freshSong();
        changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        reload();
        // The failure set below applies to the whole process and would make later tests fail to
        // save their lists. The song can be changed without a check, as this test expects that
        // nothing is deleted.
        const auto unrate = qScopeGuard([this, &id] {
            JsonFile::setFailureForTests({});
            changeInPlayer(id, [](MusicTrack &t) { t.rating = 0; });
            reload();
        });
        const auto lists = [] {
            return QDir(LibraryBackup::backupsFolder()).entryList({QStringLiteral("deleted-1star-*")}, QDir::Files);
        };
        // Earlier tests may have left lists in the folder, so the test compares the names before
        // and after instead of expecting none.
        const QStringList before = lists();
        DeleteOneStarSheet sheet;
        sheet.setAppModel(&model());
        sheet.untickAll();
        sheet.setTicked(id, true);
        // The function gives the error number for a write to a path, and 0 lets it pass. Only the
        // list of deleted songs fails; other JSON files are saved as usual.
        JsonFile::setFailureForTests([](const QString &path) { return path.contains(u"deleted-1star-") ? EACCES : 0; });
        QSignalSpy finished(&sheet, &DeleteOneStarSheet::deleteFinished);
        sheet.startDelete();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QVERIFY2(sheet.statusText().startsWith(QStringLiteral("Couldn't save the list first, so nothing was deleted: ")),
                 qPrintable(sheet.statusText()));
        QVERIFY(sheet.savedList().isEmpty());
        QVERIFY(model().tracks().contains(id));
        JsonFile::setFailureForTests({});
        // With writing possible again, this saves whatever is still waiting. A list that had been
        // left in the queue would now appear in the folder, and the next line would see it.
        JsonFile::retryUnsaved();
        QCOMPARE(lists(), before);
        for (const JsonFile::Unsaved &waiting : JsonFile::unsaved())
            QVERIFY2(!waiting.path.contains(QStringLiteral("deleted-1star-")), qPrintable(waiting.path));
    }

    // Show List: the file manager shows the saved file; when none takes the call, or one
    // takes it and never answers, the folder opens instead.
    void oneStarShowList_data()
    {
        QTest::addColumn<QString>("fileManager"); // "none", "answers", "silent"
        QTest::addColumn<bool>("folderOpened");
        QTest::newRow("no file manager") << "none" << true;
        QTest::newRow("a file manager shows it") << "answers" << false;
        QTest::newRow("a file manager that never answers") << "silent" << true;
    }
    void oneStarShowList()
    {
        QFETCH(QString, fileManager);
        QFETCH(bool, folderOpened);
        // A connection under its own name, so that closing it at the end leaves the process's
        // shared session bus connection alone.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fileManager"));
        if (fileManager != u"none" && !bus.isConnected()) {
            // Where the environment says that a session is required, a missing bus is a failure;
            // elsewhere the row is skipped. The row without a file manager runs in either case.
            if (qEnvironmentVariableIsSet("REQUIRE_SESSION"))
                QFAIL("needs the session bus");
            QSKIP("needs the session bus");
        }
        FakeFileManager manager;
        manager.answers = fileManager == u"answers";
        const QString service = QStringLiteral("org.freedesktop.FileManager1");
        if (fileManager != u"none") {
            // The object is registered before the service name, so a caller who finds the name
            // also finds the object behind it.
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportScriptableSlots));
            QVERIFY(bus.registerService(service));
        }
        // Declared after the fake file manager and therefore run before it is destroyed, so that
        // the bus does not keep a path to an object that is gone. It also runs when a check fails,
        // so the next row starts without the name being taken.
        const auto unregister = qScopeGuard([&bus, &service] {
            bus.unregisterService(service);
            bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
            QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
        });
        OpenedUrls opened;
        DesktopOpener::setLauncher([&opened](const QUrl &url) {
            opened.open(url);
            return true;
        });
        // The launcher refers to a local object, so it has to be replaced before that object goes;
        // being declared later, this guard runs earlier.
        const auto restore = qScopeGuard([] { DesktopOpener::setLauncher({}); });

        // A saved list: a delete that the player refuses still saves it first.
        const QString id = freshSong();
        changeInPlayer(id, [](MusicTrack &t) { t.rating = 20; t.ratingComputed = false; });
        reload();
        DeleteOneStarSheet sheet;
        sheet.setAppModel(&model());
        sheet.untickAll();
        sheet.setTicked(id, true);
        // The text is part of the delete script, so writing the list still succeeds. The song
        // stays in the library, and the sheet has a saved list to show.
        m_spy->failScriptsWith(QStringLiteral("delete (every track"), -10006, QStringLiteral("Music refused."));
        QSignalSpy finished(&sheet, &DeleteOneStarSheet::deleteFinished);
        sheet.startDelete();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        m_spy->failScriptsWith({});
        QVERIFY(!sheet.savedList().isEmpty());

        QSignalSpy shown(&sheet, &DeleteOneStarSheet::listShown);
        sheet.showList();
        // The silent file manager makes the sheet wait out its own time limit before it opens the
        // folder. The test therefore waits that long and three seconds more, and it follows the
        // limit when that changes.
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, int(DeleteOneStarSheet::showListTimeout.count()) + 3000);
        // The signal's argument says whether a file manager showed the file; false means that the
        // folder was opened in its place.
        QCOMPARE(shown.first().first().toBool(), !folderOpened);
        // The fallback opens the folder that holds the list, while the file manager is given the
        // address of the file itself.
        QCOMPARE(opened.urls, folderOpened ? QList<QUrl>{QUrl::fromLocalFile(QFileInfo(sheet.savedList()).absolutePath())}
                                           : QList<QUrl>{});
        if (fileManager != u"none")
            QCOMPARE(manager.shown, QStringList{QUrl::fromLocalFile(sheet.savedList()).toString()});
        reload();
    }

    // The "Added" date: year, abbreviated month and day, ordered and separated as the
    // locale does, never a numeric month turned into a name between slashes.
    void oneStarAddedFormat_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("US English") << "en_US" << "May 5, 2020";
        QTest::newRow("British English") << "en_GB" << "5 May 2020";
        QTest::newRow("German") << "de_DE" << "5. Mai 2020";
        QTest::newRow("French") << "fr_FR" << "5 mai 2020";
    }
    void oneStarAddedFormat()
    {
        QFETCH(QString, locale);
        const QLocale l(locale);
        // QTEST compares with the named column of the current row, so the expected text needs no
        // QFETCH.
        QTEST(l.toString(QDate(2020, 5, 5), DeleteOneStarSheet::addedFormat(l)), "shown");
    }

    // Sorting: the Finder's order, ties in their order, a second click turns it over;
    // the ticks follow the songs.
    void oneStarSorting()
    {
        DeleteOneStarSheet sheet;
        sheet.setAppModel(&model());
        // Takes whatever one-star songs the library holds at this point, those that earlier tests
        // left included, and needs two of them to have an order to check.
        QVERIFY(sheet.count() >= 2);
        sheet.setTicked(sheet.ids().first(), false);
        const QString unticked = sheet.ids().first();
        sheet.sortByHeader(QStringLiteral("title"));
        QCOMPARE(sheet.sortColumn(), QStringLiteral("title"));
        QVERIFY(sheet.ascending());
        QCollator finder;
        // Ignores the case and reads digits as numbers, so that 2 comes before 10. The sheet's
        // order is checked against a collator set up like this.
        finder.setCaseSensitivity(Qt::CaseInsensitive);
        finder.setNumericMode(true);
        for (qsizetype i = 1; i < sheet.songs().size(); ++i)
            QVERIFY(finder.compare(sheet.songs()[i - 1].title, sheet.songs()[i].title) <= 0);
        sheet.sortByHeader(QStringLiteral("title"));
        QVERIFY(!sheet.ascending());
        // Only the ends are compared here, because the songs in between were checked in the
        // ascending order.
        QVERIFY(finder.compare(sheet.songs().first().title, sheet.songs().last().title) >= 0);
        // The tick belongs to the song's ID, not to its row. Both the set of unticked songs and
        // the row that the view shows have to agree after two sorts.
        QVERIFY(sheet.keep().contains(unticked));
        QCOMPARE(sheet.rowsModel()->at(sheet.rowsModel()->indexOf(unticked)).value(QStringLiteral("ticked")).toBool(), false);
    }

    // ---- Unavailable songs.

    // Each unplayable or unticked song is listed with its reason; the playlist gathers
    // them all under the one name (quoted by the bridge), replacing what it held.
    void unavailableRowsAndPlaylist()
    {
        const QString gone = freshSong();
        const QString unticked = freshSong();
        const QString both = freshSong();
        changeInPlayer(gone, [](MusicTrack &t) { t.cloudStatus = MusicCodes::cloudRemoved; });
        changeInPlayer(unticked, [](MusicTrack &t) { t.enabled = false; });
        // Both reasons apply to this song, and the row shows one: that it is no longer available,
        // which ticking it in the player would not change.
        changeInPlayer(both, [](MusicTrack &t) { t.enabled = false; t.cloudStatus = MusicCodes::cloudRemoved; });
        reload();
        UnavailableSongsSheet sheet;
        sheet.setAppModel(&model());
        const auto statusOf = [&sheet](const QString &id) {
            for (const CareRow &row : sheet.songs())
                if (row.id == id)
                    return row.status;
            return QString();
        };
        QCOMPARE(statusOf(unticked), QStringLiteral("Unticked in Music"));
        QCOMPARE(statusOf(gone), QStringLiteral("No longer available"));
        QCOMPARE(statusOf(both), QStringLiteral("No longer available"));
        QCOMPARE(sheet.chipText(), QLocale().toString(sheet.count()) + QStringLiteral(" songs"));
        QCOMPARE(sheet.confirmTitle(), QStringLiteral("Make a playlist of ") + QString::number(sheet.count())
                                            + QStringLiteral(" unavailable songs?"));
        QCOMPARE(sheet.confirmButton(), QStringLiteral("Make \u201cTavorin \u2013 Unavailable\u201d"));

        QSignalSpy finished(&sheet, &UnavailableSongsSheet::playlistFinished);
        // The second run finds the playlist that the first one made. If it added to it, the list
        // would hold twice the count; the same number after both runs shows that the songs were
        // replaced.
        for (int run = 1; run <= 2; ++run) {
            sheet.makePlaylist();
            QVERIFY(sheet.busy());
            QCOMPARE(sheet.makeTitle(), QStringLiteral("Making playlist…"));
            QTRY_COMPARE(finished.count(), run);
            // Minus one stands for a missing playlist, so that it cannot be mistaken for one that
            // is there but empty.
            const qsizetype held = m_base->standIn->withModel([](PlayerModel &p) {
                const UserPlaylist *list = p.playlistByName(UnavailableSongsSheet::playlistName);
                return list ? list->trackIDs.size() : qsizetype(-1);
            });
            QCOMPARE(held, sheet.count());
            QCOMPARE(sheet.statusText(), QStringLiteral("\u201cTavorin \u2013 Unavailable\u201d in Music now has ")
                                             + QString::number(sheet.count()) + QStringLiteral(" songs."));
            QCOMPARE(sheet.statusKind(), QStringLiteral("success"));
        }
        // Only the script that makes a playlist is refused. The existing one is deleted in the
        // next step, since the sheet would otherwise have no need to make one.
        m_spy->failScriptsWith(QStringLiteral("make new user playlist"), -1743, QStringLiteral("Not authorised."));
        m_base->standIn->withModel([](PlayerModel &p) {
            if (UserPlaylist *list = p.playlistByName(UnavailableSongsSheet::playlistName))
                p.deletePlaylist(list->id);
        });
        sheet.makePlaylist();
        QTRY_COMPARE(finished.count(), 3);
        QVERIFY(sheet.statusText().startsWith(QStringLiteral("Couldn't make the playlist: ")));
        QCOMPARE(sheet.statusKind(), QStringLiteral("error"));
        sheet.dismissStatus();
        QCOMPARE(sheet.statusText(), QString());
    }

    // ---- Find Original Years.

    void yearsEstimate_data()
    {
        QTest::addColumn<int>("songs");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "about 0 s";
        QTest::newRow("10") << 10 << "about 11 s";
        QTest::newRow("78") << 78 << "about 89 s";
        // The rows fit a cost of 1.15 s a song with fractions dropped. 78 songs come to 89.7 s and
        // show as 89 s; 79 come to 90.85 s and show as 1 min; 1000 come to 1150 s, which is 19
        // min.
        QTest::newRow("79") << 79 << "about 1 min";
        QTest::newRow("100") << 100 << "about 1 min";
        QTest::newRow("1000") << 1000 << "about 19 min";
    }
    void yearsEstimate()
    {
        QFETCH(int, songs);
        QFETCH(QString, text);
        QCOMPARE(OriginalYearsView::estimateText(songs), text);
    }

    // The window's choices start at "Likely remasters" and 100; the numbers follow the
    // scope's candidates.
    void yearsChoices()
    {
        OriginalYearsView view;
        view.setAppModel(&model());
        QCOMPARE(view.scopeText(), QStringLiteral("Likely remasters"));
        QCOMPARE(view.batch(), 100);
        QCOMPARE(view.scopes(), (QStringList{"Likely remasters", "Up Next", "Filter matches", "Library"}));
        // No look-up runs (one may have finished before), so the choices can change.
        QVERIFY2(QStringList({QStringLiteral("idle"), QStringLiteral("finished")}).contains(view.fetcherState()),
                 qPrintable(view.fetcherState()));
        view.setScopeText(QStringLiteral("Library"));
        // Asked from the model directly, so the view's number is checked against its source and
        // not against a fixed count that would depend on what earlier tests did.
        const int candidates = int(model().yearCandidates(AppModel::YearScope::library).size());
        QCOMPARE(view.candidates(), candidates);
        view.setBatch(10);
        // A scope with fewer songs than the batch gives only what it has, and the titles below use
        // that smaller number.
        QCOMPARE(view.batchCount(), std::min(10, candidates));
        QCOMPARE(view.lookUpTitle(), QStringLiteral("Look Up ") + QLocale().toString(view.batchCount()));
        QCOMPARE(view.confirmTitle(), QStringLiteral("Look up ") + QString::number(view.batchCount())
                                           + QStringLiteral(" songs and save their original years?"));
        view.setBatch(7); // not offered
        QCOMPARE(view.batch(), 10);
        QVERIFY(view.statusLine().startsWith(QLocale().toString(candidates) + QStringLiteral(" songs here still to look up")));
        QCOMPARE(view.playTitle(), QStringLiteral("Play These ") + QString::number(view.count()));
    }

    // A song found in two runs is two rows, selected apart; saving both rows writes the
    // song's year once, and Play lists it once.
    void yearsRowsHaveTheirOwnIdentity()
    {
        YearsService years(model());
        QVERIFY(years.listening());
        MusicBrainzModule *brainz = years.brainz;

        const QString id = freshSongTheAlbumLookUpTakes();
        QVERIFY(!id.isEmpty());
        const Track song = model().tracks()[id];
        // Both recordings carry 1975, so the year found is the same whichever of them is taken,
        // and the marker checked below can be written out.
        brainz->setRecordings(song.title, song.artist,
                              {{song.title, 100, QStringLiteral("1975"), {}, {song.artist}},
                               {song.title, 97, QStringLiteral("1975"), {}, {song.artist}}});
        OriginalYearsView view;
        view.setAppModel(&model());
        // A check that fails inside this lambda returns from the lambda and not from the test, so
        // the lines after the two runs are reached even then.
        const auto runAlbum = [&] {
            model().findOriginalYearsInAlbumOf(id);
            QTRY_COMPARE_WITH_TIMEOUT(model().yearFetcher()->state(), OriginalYearFetcher::State::finished, 60000);
            view.refresh();
            QCOMPARE(view.fetcherState(), QStringLiteral("finished"));
        };
        // Run twice on purpose. The first run saves nothing, because the service has turned
        // automatic saving off; the song still lacks its original year, and the second run finds
        // it again.
        runAlbum();
        runAlbum();
        QStringList rowsOfSong;
        // The look-up covers the whole album, so the rows of this song have to be picked out. A
        // row's own ID differs from its track's ID, and only the first tells the two findings
        // apart.
        for (const CareRow &row : view.songs())
            if (row.track.id == id)
                rowsOfSong << row.id;
        QCOMPARE(rowsOfSong.size(), 2);
        QVERIFY(rowsOfSong[0] != rowsOfSong[1]);

        view.select(rowsOfSong[1], false, false);
        QCOMPARE(view.selection().size(), 1);
        QCOMPARE(view.selectedChip(), QStringLiteral("1 selected"));
        // The second argument adds the row to the selection; with false, as above, the row becomes
        // the only one selected.
        view.select(rowsOfSong[0], true, false);
        QCOMPARE(view.saveTitle(), QStringLiteral("Save Selected (2)"));
        // The buttons count the selected rows, which are two, while the list to play holds each
        // song once.
        QCOMPARE(view.playIDs(), QStringList{id});
        QCOMPARE(view.playTitle(), QStringLiteral("Play 2 Selected"));

        // Counts, from zero, the scripts that carry the marker. Two rows that each wrote the song
        // would give two.
        m_spy->count(QStringLiteral("[rel: 1975]"));
        QSignalSpy saved(&view, &OriginalYearsView::savedSelected);
        view.saveSelected();
        QVERIFY(view.savingSelected());
        QCOMPARE(view.saveTitle(), QStringLiteral("Saving…"));
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 15000);
        QCOMPARE(m_spy->counted(), 1);
        QVERIFY(playerTrack(id).comment.contains(QStringLiteral("[rel: 1975]")));
        // The chip starts with its number. It is compared as at least one, so findings saved by
        // other runs would not break the test.
        QCOMPARE(view.savedChip().split(u' ').first().toInt() >= 1, true);

        QCOMPARE(view.footerStatus().value(QStringLiteral("kind")).toString(), QStringLiteral("success"));
        QVERIFY(view.progressShown());
        QCOMPARE(view.progress(), 1.0);
    }

    // Save Selected on a finding whose song left the library since: nothing can be
    // written, and the view says so, naming the song.
    void yearsSaveSaysASongLeftTheLibrary()
    {
        YearsService years(model());
        QVERIFY(years.listening());
        MusicBrainzModule *brainz = years.brainz;

        const QString id = freshSongTheAlbumLookUpTakes();
        QVERIFY(!id.isEmpty());
        const Track song = model().tracks()[id];
        brainz->setRecordings(song.title, song.artist, {{song.title, 100, QStringLiteral("1975"), {}, {song.artist}}});
        OriginalYearsView view;
        view.setAppModel(&model());
        // The fetcher keeps the findings of earlier runs and may still say finished from the last
        // of them. The wait below therefore asks for more findings than before as well; the state
        // alone could be true before the new run has begun.
        const qsizetype found = model().yearFetcher()->items().size();
        model().findOriginalYearsInAlbumOf(id);
        QTRY_VERIFY_WITH_TIMEOUT(model().yearFetcher()->state() == OriginalYearFetcher::State::finished
                                     && model().yearFetcher()->items().size() > found, 60000);
        view.refresh();
        QString row;
        for (const CareRow &r : view.songs())
            if (r.track.id == id)
                row = r.id;
        // Without this check, a look-up that found nothing for the song would only show as a
        // confusing failure of the save further down.
        QVERIFY(!row.isEmpty());

        // The song leaves the player, and a rescan takes it out of the library.
        m_base->standIn->withModel([&song](PlayerModel &p) { p.deleteTrack(song.databaseID); });
        reload();
        QVERIFY(!model().tracks().contains(id));
        // The finding outlives the song: the row can still be selected and is offered for saving,
        // and only the save discovers that there is nothing left to write to.
        view.refresh();
        view.select(row, false, false);
        QCOMPARE(view.saveTitle(), QStringLiteral("Save Selected (1)"));
        QSignalSpy saved(&view, &OriginalYearsView::savedSelected);
        view.saveSelected();
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 15000);
        QCOMPARE(view.statusText(), QStringLiteral("Couldn't save \u201c") + song.title
                                        + QStringLiteral("\u201d: it is no longer in your library."));
        QCOMPARE(view.statusKind(), QStringLiteral("error"));
        // A new save starts without the old line.
        view.dismissStatus();
        QCOMPARE(view.statusText(), QString());
    }

    // ---- Versions.

    void versionDetails_data()
    {
        QTest::addColumn<QString>("album");
        QTest::addColumn<int>("year");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("details");
        // Seconds are cut off, not rounded: 245.7 s is 4 min and 5.7 s and shows as 4:05, and the
        // 7.9 s in the last row show as 0:07.
        QTest::newRow("everything") << "Wembley 1986" << 1986 << 245.7 << QStringLiteral("Wembley 1986 \u00b7 1986 \u00b7 4:05");
        QTest::newRow("nothing known") << "" << 0 << 0.0 << "";
        // Minutes run on past the hour: 3725 / 60 is 62 with 5 left over. The parts that are
        // missing take their separating dots with them.
        QTest::newRow("over an hour") << "" << 0 << 3725.0 << "62:05";
        QTest::newRow("album and year") << "Roads" << 2001 << 0.0 << QStringLiteral("Roads \u00b7 2001");
        QTest::newRow("under a minute") << "" << 1999 << 7.9 << QStringLiteral("1999 \u00b7 0:07");
    }
    void versionDetails()
    {
        QFETCH(QString, album);
        QFETCH(int, year);
        QFETCH(double, duration);
        QFETCH(QString, details);
        Track t;
        t.album = album;
        // A 0 in the table stands for a song without a year, so the optional is left unset.
        if (year)
            t.year = year;
        t.duration = duration;
        QCOMPARE(VersionsListView::detailsText(t), details);
    }

    // The list for a library song and for the streamed song: rows in year order (no year
    // last) with their tags, details and the user's own stars; "This one" only on a
    // library song's own row; Play next off everywhere while the queue is idle.
    void versionsListRows()
    {
        const QStringList ids = makeVersions();
        QCOMPARE(ids.size(), 3);
        // The third song is of 1983, the first of 1986, and the second has no year and goes last.
        // The lists below follow this order and not the order in which the songs were handed out.
        const QStringList order{ids[2], ids[0], ids[1]};
        const QList<QStringList> markers{{QStringLiteral("Remaster")}, {QStringLiteral("Live")}, {QStringLiteral("Demo")}};
        const QStringList details{QStringLiteral("Greatest \u00b7 1983 \u00b7 62:05"),
                                  QStringLiteral("Wembley 1986 \u00b7 1986 \u00b7 4:05"), QString()};
        const QStringList stars{QString(), QString(), QStringLiteral("\u2605\u2605\u2605")};
        for (const QString &songID : {ids[0], foreverID}) {
            VersionsListView list;
            list.setAppModel(&model());
            list.setSongID(songID);
            QCOMPARE(list.count(), 3);
            QCOMPARE(list.title(), songID == foreverID ? QStringLiteral("Forever") : QStringLiteral("Forever (Live)"));
            QCOMPARE(list.artist(), foreverArtist);
            for (int i = 0; i < 3; ++i) {
                const QVariantMap row = list.rows()[i].toMap();
                QCOMPARE(row[QStringLiteral("id")].toString(), order[i]);
                QCOMPARE(row[QStringLiteral("markers")].toStringList(), markers[i]);
                QCOMPARE(row[QStringLiteral("details")].toString(), details[i]);
                QCOMPARE(row[QStringLiteral("stars")].toString(), stars[i]);
                // For the streamed song this is false in all rows, since the list holds library
                // songs only and the stream is not one of them.
                QCOMPARE(row[QStringLiteral("isCurrent")].toBool(), order[i] == songID);
                QVERIFY(!row[QStringLiteral("canPlayNext")].toBool());
            }
        }
        stopPlaying();
    }

    void addVersionsTitle_data()
    {
        QTest::addColumn<int>("versions");
        QTest::addColumn<QString>("title");
        QTest::newRow("one") << 1 << "You already have a version of this song";
        QTest::newRow("two") << 2 << "You already have 2 versions of this song";
        QTest::newRow("twelve") << 12 << "You already have 12 versions of this song";
    }
    void addVersionsTitle()
    {
        QFETCH(int, versions);
        QFETCH(QString, title);
        QCOMPARE(AddVersionsWarning::titleFor(versions), title);
    }

    // Add to Library of a streamed song the library has versions of: the warning and its
    // list; Cancel and a row's action drop it without adding; Add Anyway does nothing
    // once nothing plays, and adds (the warning gone) while the song plays.
    void addVersionsWarning()
    {
        const QStringList ids = makeVersions();
        QCOMPARE(ids.size(), 3);
        AddVersionsWarning warning;
        warning.setAppModel(&model());
        VersionsListView list;
        list.setAppModel(&model());
        // Set before the song ID. In this mode the list stays empty until the model raises its
        // warning, although the song has three versions the whole time.
        list.setFromWarning(true);
        list.setSongID(foreverID);
        // Connects the list to the warning, so that an action in a row, which asks for the list to
        // be closed, also drops the warning. The later check after showInMusic() depends on this
        // connection.
        QObject::connect(&list, &VersionsListView::closeRequested, &warning, &AddVersionsWarning::cancel);
        QVERIFY(!warning.shown());
        QCOMPARE(list.count(), 0);

        // With false the model raises the warning instead of adding, because versions exist. The
        // add state stays idle, so nothing has been sent to the player yet.
        model().addToLibrary(false);
        QVERIFY(warning.shown());
        QCOMPARE(warning.count(), 3);
        QCOMPARE(warning.title(), AddVersionsWarning::titleFor(3));
        QTRY_COMPARE(warning.currentID(), foreverID);
        QTRY_COMPARE(list.count(), 3);
        QCOMPARE(model().addState().kind, AppModel::AddState::Kind::idle);

        warning.cancel();
        QVERIFY(!model().addVersionsWarning());
        QVERIFY(!warning.shown());
        QCOMPARE(warning.count(), 3); // what it showed, while it closes
        QTRY_COMPARE(list.count(), 0);

        model().addToLibrary(false);
        QTRY_COMPARE(list.count(), 3);
        // Goes through the connection above: the row's action asks to close, and that cancels the
        // warning without starting an add.
        list.showInMusic(ids[0]);
        QVERIFY(!model().addVersionsWarning());
        QCOMPARE(model().addState().kind, AppModel::AddState::Kind::idle);

        // Nothing plays any more: no list, and Add Anyway leaves the warning up.
        model().addToLibrary(false);
        stopPlaying();
        // Waits until the warning has noticed that playback stopped. Add Anyway is meant for the
        // song that plays, so without one it must change nothing, and the warning has to be
        // cancelled by hand afterwards.
        QTRY_COMPARE(warning.currentID(), QString());
        warning.addAnyway();
        QVERIFY(warning.shown());
        QVERIFY(model().addVersionsWarning());
        warning.cancel();

        playForever();
        // Taken just before the add, as the number depends on what earlier tests deleted; exactly
        // one song more is expected.
        const int before = model().trackCount();
        model().addToLibrary(false);
        QVERIFY(warning.shown());
        warning.addAnyway();
        QVERIFY(!warning.shown());
        QVERIFY(!model().addVersionsWarning());
        QCOMPARE(model().addState().kind, AppModel::AddState::Kind::adding);
        // Music's add copies the song into the library; the copy plays on.
        QTRY_VERIFY_WITH_TIMEOUT(model().libraryCopy().value(foreverID, foreverID) != foreverID, 20000);
        // What plays is now known under the copy's ID and no longer under the stream's. The copy
        // stays in the library after this test; makeVersions() removes it when it is called again.
        QCOMPARE(model().nowPlaying()->id, model().libraryCopy().value(foreverID));
        QCOMPARE(model().trackCount(), before + 1);
        stopPlaying();
    }

    // ---- The opener.

    void infoViewsOpenByName()
    {
        QVERIFY(InfoViews::has(QStringLiteral("songInfo")));
        QVERIFY(InfoViews::has(QStringLiteral("albumInfo")));
        QVERIFY(!InfoViews::has(QStringLiteral("guru")));
        // The spies listen to the one shared object, so they are made before anything is opened
        // and count only the requests of this test.
        QSignalSpy song(&InfoViews::shared(), &InfoViews::songInfoRequested);
        QSignalSpy album(&InfoViews::shared(), &InfoViews::albumInfoRequested);
        QVERIFY(InfoViews::shared().open(QStringLiteral("songInfo"), QStringLiteral("0123456789ABCDEF")));
        QVERIFY(InfoViews::shared().open(QStringLiteral("albumInfo"), QStringLiteral("0123456789ABCDEF")));
        QVERIFY(!InfoViews::shared().open(QStringLiteral("other"), QStringLiteral("0123456789ABCDEF")));
        // An empty ID asks for nothing. The count of one below would be two if the request were
        // passed on, and an unknown name likewise gives false and no signal.
        InfoViews::shared().openSongInfo(QString());
        QCOMPARE(song.count(), 1);
        QCOMPARE(album.count(), 1);
    }

private:
    std::unique_ptr<UiModelFixture> m_base;
    // Shared with the script runner, which takes it as its host; the tests keep it to set what
    // fails and to read the counts.
    std::shared_ptr<ScriptSpy> m_spy;
    // Every song handed out so far. Nothing is ever taken out, which is what keeps two tests from
    // changing the same song.
    QSet<QString> m_used;
    // Empty until makeVersions() has succeeded once; after that the same three IDs serve each test
    // of the versions.
    QStringList m_versions;
};

// Written out instead of QTEST_MAIN so that the names can be set before the application object
// exists and before any test makes a default QSettings or asks for a standard folder. The result
// is zero only when all tests passed.
int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_infoviews"));
    QGuiApplication app(argc, argv);
    TestInfoViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_infoviews.moc"
