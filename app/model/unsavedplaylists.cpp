/*
 * Carries playlist saves that a quit cut short over to the next start. noteAtQuit() merges them
 * with notes still untold and stores them in the preferences, or in a file in the data folder when
 * those cannot be written. take() reads both places and empties them, so its caller holds the only
 * copy. noticeFor() then asks Music which of the requested playlists exist, and passes the rest to
 * notice() for the wording.
 */
#include "unsavedplaylists.h"

#include "appmodel.h"
#include "applescriptrunner.h"
#include "scripttext.h"
#include "userdefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

using namespace Qt::StringLiterals;
using Save = GuruDiscover::SaveUnderWay;

namespace {

const QString playlistNoteKey = u"playlistsUnsavedAtQuit"_s;

// Where the note goes when the preferences cannot be written.
QString playlistNotePath() { return AppModel::dataFolder() + u"/unsaved-playlists-at-quit.json"_s; }

// `requested` is kept because the next start treats the two kinds differently: only a save already
// asked of the catalogue can have arrived since.
QByteArray playlistsToJson(const QList<Save> &saves)
{
    QJsonArray array;
    for (const Save &save : saves)
        array.append(QJsonObject{{u"name"_s, save.name}, {u"songs"_s, save.songs}, {u"requested"_s, save.requested}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Bytes that are empty or not valid JSON give an empty list. A save without a name is dropped,
// since it could be neither looked up nor told.
QList<Save> playlistsFromJson(const QByteArray &bytes)
{
    QList<Save> saves;
    for (const QJsonValue &value : QJsonDocument::fromJson(bytes).array()) {
        const QJsonObject save = value.toObject();
        const QString name = save.value(u"name").toString();
        if (!name.isEmpty())
            saves.append({name, save.value(u"songs").toInt(), save.value(u"requested").toBool()});
    }
    return saves;
}

// One note a playlist name, the latest standing for it: the quit may be taken up twice.
QList<Save> onePerName(const QList<Save> &saves)
{
    QList<Save> kept;
    // Goes from the back so that the newest save of a name is met first; prepending keeps the
    // order. X not requested, Y, then X requested gives Y, X requested.
    for (auto save = saves.crbegin(); save != saves.crend(); ++save) {
        if (std::none_of(kept.cbegin(), kept.cend(), [&](const Save &k) { return k.name == save->name; }))
            kept.prepend(*save);
    }
    return kept;
}

QString quotedPlaylistName(const QString &name) { return u"\u201C"_s + name + u"\u201D"_s; }

// "a", "a and b", "a, b and c".
QString listedPlaylists(const QStringList &items)
{
    if (items.size() < 2)
        return items.value(0);
    return items.first(items.size() - 1).join(u", "_s) + u" and "_s + items.last();
}

// The script's answer is a boolean, and only the name is compared: an older playlist of the same
// name counts as arrived too.
QString existsScript(const QString &name)
{
    return ScriptText::tellMusic({u"return exists user playlist "_s + AppleScriptRunner::quoted(name) + u" of source 1"_s});
}

// Told from a plain function: a message's category holder is a type of Qt's anonymous
// namespace, which the frame of the coroutine that looks for the playlists must not keep.
void tellArrivedAfterAll(const QString &name)
{
    qCInfo(appLog, "The playlist \"%s\" that the last quit cut short reached Music after all", qUtf8Printable(name));
}

} // namespace

namespace UnsavedPlaylists {

void noteAtQuit(const QList<Save> &saves)
{
    QSettings defaults = userDefaults();
    const QList<Save> before = playlistsFromJson(defaults.value(playlistNoteKey).toByteArray());
    const QList<Save> noted = onePerName(before + saves);
    // A second pass of the same quit with the same saves merges to what is already noted, so it
    // neither logs nor writes again. A save whose `requested` has changed since differs, and is
    // noted anew.
    if (saves.isEmpty() || noted == before)
        return;
    for (const Save &save : saves)
        qCInfo(appLog, "Quitting while the playlist \"%s\" is being saved (%s); the next start tells it",
               qUtf8Printable(save.name),
               save.requested ? "asked of the catalogue, not in Music yet" : "not asked of the catalogue yet");
    const QByteArray json = playlistsToJson(noted);
    defaults.setValue(playlistNoteKey, json);
    defaults.sync();
    if (defaults.status() == QSettings::NoError)
        return;
    // Reached only when the preferences reported an error. The file gets the whole merged list,
    // not just the new saves.
    QSaveFile file(playlistNotePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit())
        qCCritical(appLog, "The next start cannot be told which playlists were not saved: neither the preferences nor "
                           "the data folder can be written");
}

QList<Save> take()
{
    QList<Save> saves;
    const QVariant noted = userDefaults().value(playlistNoteKey);
    if (noted.isValid()) {
        saves = playlistsFromJson(noted.toByteArray());
        UserDefaults::remove(playlistNoteKey);
    }
    // Only a plain file is read.
    const QString path = playlistNotePath();
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        // Added after the preferences' notes, so that for a name in both places onePerName() keeps
        // the file's, which was written later.
        if (file.open(QIODevice::ReadOnly))
            saves += playlistsFromJson(file.readAll());
        file.close();
        QFile::remove(path);
    }
    return onePerName(saves);
}

// The list is taken by value because the coroutine is suspended while Music answers, and a
// reference might not outlive that. Playlists are asked for one after another.
QCoro::Task<std::optional<AppStatus>> noticeFor(QList<Save> saves)
{
    QList<Save> missing;
    for (const Save &save : saves) {
        bool arrived = false;
        // A save never asked of the catalogue goes straight to the missing ones, without a script
        // run.
        if (save.requested) {
            try {
                arrived = co_await AppleScriptRunner::shared().run<bool>(existsScript(save.name), booleanOrFalse);
            } catch (const std::exception &) {
                arrived = false; // not seen in the player: told, in words that allow for it
            }
        }
        if (arrived)
            tellArrivedAfterAll(save.name);
        else
            missing.append(save);
    }
    if (missing.isEmpty())
        co_return std::nullopt;
    co_return notice(missing);
}

// Expects at least one save; noticeFor() returns nothing instead of calling it with an empty list.
AppStatus notice(const QList<Save> &missing)
{
    QStringList notSent;
    QStringList notCome;
    // Splits by how far each save got. Those never sent must be saved again, while those requested
    // may still turn up, so the user is told to wait a few minutes first.
    for (const Save &save : missing)
        (save.requested ? notCome : notSent).append(quotedPlaylistName(save.name));
    // Chooses "it" or "them" in the first two wordings. The third has a playlist of each kind, so
    // at least two, and needs no singular.
    const bool one = missing.size() == 1;
    QString detail;
    if (notCome.isEmpty())
        detail = listedPlaylists(notSent) + u" never reached Apple Music. Save "_s + (one ? u"it"_s : u"them"_s)
            + u" again from Guru Discover."_s;
    else if (notSent.isEmpty())
        detail = listedPlaylists(notCome) + u" hadn't come from Apple Music. If "_s + (one ? u"it's"_s : u"one is"_s)
            + u" not in Music in a few minutes, save it again in Guru Discover."_s;
    else
        detail = listedPlaylists(notSent) + u" never reached Apple Music, and "_s + listedPlaylists(notCome)
            + u" hadn't come from it. Save again what isn't in Music in a few minutes."_s;
    return AppStatus::make(AppStatus::Kind::error,
                           one ? u"A playlist wasn't saved when Tavorin last quit"_s
                               : u"Playlists weren't saved when Tavorin last quit"_s,
                           detail);
}

} // namespace UnsavedPlaylists
