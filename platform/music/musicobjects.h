#pragma once

#include "objectref.h"
#include "scriptfailure.h"
#include "scriptterms.h"
#include "scriptvalue.h"

#include <QList>
#include <QString>

#include <optional>

class PlayerModel;
struct MusicTrack;

// The player's object model as scripts see it: which elements each object has, the
// properties of each object (read and write), and the player's commands. Errors are the
// player's: -1728 for an object that is not there, -10006 for a property that cannot be
// set, each message prefixed "Music got an error: ".
class MusicObjects
{
public:
    explicit MusicObjects(PlayerModel &model);

    PlayerModel &model() { return m_model; }
    static ObjectRef application();

    // The elements of a class an object holds, in the player's order.
    QList<ObjectRef> elements(const ObjectRef &container, ScriptTerms::ElementClass cls);
    // The element with this id, found through the library's index where it can be.
    std::optional<ObjectRef> elementByID(const ObjectRef &container, ScriptTerms::ElementClass cls, qint64 id);
    // The elements whose persistent ID equals this text, through the index where it can be.
    QList<ObjectRef> elementsWithPersistentID(const ObjectRef &container, ScriptTerms::ElementClass cls,
                                              const QString &persistentID);

    ScriptValue property(const ObjectRef &object, ScriptTerms::Property property);
    // One property of many objects at once, as a list in reply form (the column reads).
    AppleEventDescriptor column(const QList<ObjectRef> &objects, ScriptTerms::Property property);
    void setProperty(const ObjectRef &object, ScriptTerms::Property property, const ScriptValue &value);
    // The name and id an element is picked by (`user playlist "x"`, `track id 5`).
    QString nameOf(const ObjectRef &object);
    qint64 idOf(const ObjectRef &object);

    // How a message names an object: track id 12 of library playlist 1 of source 1.
    QString describe(const ObjectRef &object) const;

    void play(const std::optional<ObjectRef> &what);
    QList<ObjectRef> duplicate(const QList<ObjectRef> &items, const ObjectRef &destination);
    void remove(const QList<ObjectRef> &items);
    ObjectRef makeUserPlaylist(const QString &name);
    void reveal(const ObjectRef &object);

    // The error number of an event the player could not carry out.
    static constexpr int eventFailed = -10000;
    [[noreturn]] static void fail(int number, const QString &text);
    static ScriptFailure error(int number, const QString &text);

private:
    MusicTrack &trackOf(const ObjectRef &ref);
    ScriptValue trackProperty(const MusicTrack &track, ScriptTerms::Property property, const ObjectRef &ref);
    void setTrackProperty(MusicTrack &track, ScriptTerms::Property property, const ScriptValue &value,
                          const ObjectRef &ref);
    [[noreturn]] void cannotGet(ScriptTerms::Property property, const ObjectRef &object) const;
    [[noreturn]] void cannotSet(ScriptTerms::Property property, const ObjectRef &object, const ScriptValue &value) const;
    QDateTime storableDateArgument(const ScriptValue &value, ScriptTerms::Property property, const ObjectRef &ref) const;
    ObjectRef trackRef(int slot, qint64 owner) const;

    PlayerModel &m_model;
    // The library's tracks as last listed, while the model's slots have not moved: a
    // column read names them once per column.
    QList<ObjectRef> m_libraryTracks;
    std::optional<quint64> m_libraryTracksRevision;
};
