/*
 * Answers a script's reads, writes and commands on the player's objects by translating them into
 * calls on a PlayerModel. Objects travel as ObjectRef values, which hold IDs and positions rather
 * than pointers, so each use looks the object up again and raises a script error when it is gone.
 * Elements and commands hand out such references, and trackOf() turns a track reference back into
 * the model's track. Reads go through property(), with a quicker road in column() for one property
 * of many objects; writes go through setProperty(). Errors leave as thrown ScriptFailure values,
 * so a method that fails does not return.
 */
#include "musicobjects.h"

#include "playermodel.h"
#include "scriptfailure.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>

using ScriptTerms::ElementClass;
using ScriptTerms::Property;
using Kind = ObjectRef::Kind;

namespace {
constexpr qint64 sourceID = 64;
constexpr int notUnderstood = -1708;

// The value is dereferenced before the test, so a reference that leads to missing value is refused
// like missing value itself.
QString textArgument(const ScriptValue &value)
{
    const ScriptValue v = value.dereferenced();
    if (v.kind() == ScriptValue::Kind::Missing)
        throw ScriptFailure(ScriptFailure::coercionFailed, QStringLiteral("Can’t make missing value into type text."));
    return v.toText();
}

int integerArgument(const ScriptValue &value)
{
    // Numbers beyond the range of int are held at its ends rather than wrapped: 3000000000 becomes
    // 2147483647.
    return int(std::clamp<qint64>(value.toInteger(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A negative count becomes 0 instead of an error: -5 is stored as 0.
int countArgument(const ScriptValue &value) { return std::max(0, integerArgument(value)); }

QDateTime dateArgument(const ScriptValue &value)
{
    const ScriptValue v = value.dereferenced();
    // Missing value gives an invalid QDateTime, the same form that trackCell() reads back as
    // missing value.
    if (v.kind() == ScriptValue::Kind::Missing)
        return QDateTime();
    return v.coerced(ScriptValue::TypeName::Date).dateValue();
}

// The last field is the slot hint; -1 means none, as for the other references here that are not to
// tracks or their artworks.
ObjectRef sourceRef() { return ObjectRef{Kind::Source, sourceID, 0, 0, -1}; }
} // namespace

MusicObjects::MusicObjects(PlayerModel &model)
    : m_model(model)
{
}

// Relies on an ObjectRef made without arguments having the application as its kind.
ObjectRef MusicObjects::application() { return ObjectRef{}; }

ScriptFailure MusicObjects::error(int number, const QString &text)
{
    return ScriptFailure(number, QStringLiteral("Music got an error: ") + text);
}

void MusicObjects::fail(int number, const QString &text) { throw error(number, text); }

// fail() throws, so this does not come back. That is why trackProperty() and property() can end on
// a call to it without returning a value. The application is left out of the message: "Can’t get
// name." rather than a text with "of" and the application.
void MusicObjects::cannotGet(Property property, const ObjectRef &object) const
{
    const QString of = object.kind == Kind::Application ? QString() : QStringLiteral(" of ") + describe(object);
    fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1%2.").arg(ScriptTerms::propertyName(property), of));
}

void MusicObjects::cannotSet(Property property, const ObjectRef &object, const ScriptValue &value) const
{
    const QString of = object.kind == Kind::Application ? QString() : QStringLiteral(" of ") + describe(object);
    // The value is written as a script literal. References inside it are worded by describe(), so
    // the message names objects the same way as the other errors do.
    fail(ScriptFailure::cannotSet,
         QStringLiteral("Can’t set %1%2 to %3.")
             .arg(ScriptTerms::propertyName(property), of,
                  value.literal([this](const ObjectRef &r) { return describe(r); })));
}

// The slot is read without a check, so the caller must pass one that holds a track. It is kept as
// the hint that lets trackOf() skip the search by ID, and the index 0 says that no place in a
// playlist is known.
ObjectRef MusicObjects::trackRef(int slot, qint64 owner) const
{
    return ObjectRef{Kind::Track, m_model.trackAtSlot(slot).databaseID, owner, 0, slot};
}

MusicTrack &MusicObjects::trackOf(const ObjectRef &ref)
{
    const qint64 id = ref.id;
    const int hint = ref.slotHint;
    // A hint may be out of date, since a slot can be emptied or hold another track by now. It
    // counts only when it is in range, live and still holds the same database ID, tested in that
    // order so that trackAtSlot() is not asked for a slot that does not exist. A hint that fails
    // costs only the search by ID below.
    if (hint >= 0 && hint < m_model.slotCount() && m_model.isLiveSlot(hint)
        && m_model.trackAtSlot(hint).databaseID == id)
        return m_model.trackAtSlot(hint);
    MusicTrack *track = m_model.track(id);
    // On this road a reference owned by the library playlist needs a track that is still in the
    // library, while one owned by a user playlist is also content with a track that is not.
    if (!track || (ref.owner == m_model.libraryPlaylistID() && !track->inLibrary))
        fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(ref)));
    return *track;
}

QString MusicObjects::describe(const ObjectRef &object) const
{
    switch (object.kind) {
    case Kind::Application:
        return QStringLiteral("application \"Music\"");
    case Kind::Source:
        return QStringLiteral("source 1");
    case Kind::LibraryPlaylist:
        return QStringLiteral("library playlist 1 of source 1");
    case Kind::UserPlaylist:
        return QStringLiteral("user playlist id %1 of source 1").arg(object.id);
    case Kind::Track:
        // An owner of 0 means that no playlist was given and is worded as the library playlist, in
        // line with play(), which takes 0 as the library too.
        if (object.owner == m_model.libraryPlaylistID() || object.owner == 0)
            return QStringLiteral("track id %1 of library playlist 1 of source 1").arg(object.id);
        return QStringLiteral("track id %1 of user playlist id %2 of source 1").arg(object.id).arg(object.owner);
    case Kind::Artwork:
        // The ID in an artwork's reference is that of its track; the index is the artwork's place
        // in the track, counted from 1.
        return QStringLiteral("artwork %1 of track id %2 of library playlist 1 of source 1").arg(object.index).arg(object.id);
    case Kind::AirPlayDevice:
        return QStringLiteral("AirPlay device id %1").arg(object.id);
    }
    return {};
}

// ---- Elements ----

QList<ObjectRef> MusicObjects::elements(const ObjectRef &container, ElementClass cls)
{
    QList<ObjectRef> result;
    const qint64 library = m_model.libraryPlaylistID();
    // Appends the library playlist before the user playlists, which fixes the order a script sees
    // when it asks for all playlists.
    auto playlists = [&](bool withLibrary, bool withUser) {
        if (withLibrary)
            result.append(ObjectRef{Kind::LibraryPlaylist, library, 0, 0, -1});
        if (withUser) {
            for (const UserPlaylist &p : m_model.playlists())
                result.append(ObjectRef{Kind::UserPlaylist, p.id, 0, 0, -1});
        }
    };
    switch (container.kind) {
    case Kind::Application:
        if (cls == ElementClass::Source) {
            result.append(sourceRef());
            return result;
        }
        if (cls == ElementClass::AirPlayDevice) {
            for (const AirPlayDevice &d : m_model.airPlayDevices())
                result.append(ObjectRef{Kind::AirPlayDevice, d.id, 0, 0, -1});
            return result;
        }
        [[fallthrough]]; // the application lends its playlists from its library source
    case Kind::Source:
        if (cls == ElementClass::LibraryPlaylist || cls == ElementClass::Playlist || cls == ElementClass::UserPlaylist) {
            // The two tests are crossed so that the general class gets both kinds: Playlist gives
            // true and true, LibraryPlaylist gives true and false, UserPlaylist gives false and
            // true.
            playlists(cls != ElementClass::UserPlaylist, cls != ElementClass::LibraryPlaylist);
            return result;
        }
        break;
    case Kind::LibraryPlaylist:
        if (cls == ElementClass::Track) {
            // The list of library tracks is kept between calls and built again only when the
            // model's layout revision differs from the one it was built at. This holds only as
            // long as the model changes that revision whenever a slot enters or leaves the
            // library. Changes to a track's own values need no rebuild, because the references
            // hold no values.
            if (m_libraryTracksRevision != m_model.layoutRevision()) {
                m_libraryTracks.clear();
                m_libraryTracks.reserve(m_model.libraryTrackCount());
                for (int slot = 0; slot < m_model.slotCount(); ++slot) {
                    if (m_model.isLibrarySlot(slot))
                        m_libraryTracks.append(trackRef(slot, library));
                }
                m_libraryTracksRevision = m_model.layoutRevision();
            }
            return m_libraryTracks;
        }
        break;
    case Kind::UserPlaylist:
        if (cls == ElementClass::Track) {
            const UserPlaylist *p = m_model.playlist(container.id);
            if (!p)
                fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(container)));
            for (qsizetype i = 0; i < p->trackIDs.size(); ++i) {
                const qint64 id = p->trackIDs.at(i);
                // The same track can stand in a playlist more than once, so the reference also
                // carries its place, counted from 1. With the track IDs 7, 9, 7 the two entries
                // for 7 get the indexes 1 and 3, and remove() uses them to take out the right one.
                result.append(ObjectRef{Kind::Track, id, p->id, qint32(i + 1), m_model.slotOf(id)});
            }
            return result;
        }
        break;
    case Kind::Track:
        if (cls == ElementClass::Artwork) {
            const MusicTrack &t = trackOf(container);
            // The artwork keeps the owner and slot hint of its track's reference, so that
            // property() can build the track's reference again from it.
            for (qsizetype i = 0; i < t.artworks.size(); ++i)
                result.append(ObjectRef{Kind::Artwork, t.databaseID, container.owner, qint32(i + 1), container.slotHint});
            return result;
        }
        break;
    default:
        break;
    }
    // Reached when the container has no elements of the class asked for. That is an error, whereas
    // a class it does have but with no members gives an empty list.
    const QString of = container.kind == Kind::Application ? QString() : QStringLiteral(" of ") + describe(container);
    fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get every %1%2.").arg(ScriptTerms::className(cls), of));
}

std::optional<ObjectRef> MusicObjects::elementByID(const ObjectRef &container, ElementClass cls, qint64 id)
{
    // A library track is found through its slot, without building or walking the list of all
    // tracks. The slot must also belong to the library, since the model can hold tracks that do
    // not.
    if (container.kind == Kind::LibraryPlaylist && cls == ElementClass::Track) {
        const int slot = m_model.slotOf(id);
        if (slot >= 0 && m_model.isLibrarySlot(slot))
            return trackRef(slot, container.id);
        return std::nullopt;
    }
    // Other containers are walked in order and the first match is taken, so a track that stands
    // twice in a user playlist is found at its first place.
    for (const ObjectRef &ref : elements(container, cls)) {
        if (idOf(ref) == id)
            return ref;
    }
    return std::nullopt;
}

QList<ObjectRef> MusicObjects::elementsWithPersistentID(const ObjectRef &container, ElementClass cls,
                                                        const QString &persistentID)
{
    QList<ObjectRef> result;
    // The model finds library tracks by persistent ID itself; the loop below, which reads the
    // property of each element, serves the other containers. The answer is a list because an ID
    // can match more than once, as when a playlist holds a track twice.
    if (container.kind == Kind::LibraryPlaylist && cls == ElementClass::Track) {
        for (const int slot : m_model.librarySlotsWithPersistentID(persistentID))
            result.append(trackRef(slot, container.id));
        return result;
    }
    for (const ObjectRef &ref : elements(container, cls)) {
        // An element without a persistent ID, such as a source or an AirPlay device, makes
        // property() throw here, which ends the whole search.
        const ScriptValue value = property(ref, Property::PersistentID);
        if (ScriptValue::textEqual(value.textValue(), persistentID))
            result.append(ref);
    }
    return result;
}

QString MusicObjects::nameOf(const ObjectRef &object) { return property(object, Property::Name).toText(); }

// Raises an error for an artwork, which has no ID property of its own in property().
qint64 MusicObjects::idOf(const ObjectRef &object) { return property(object, Property::ID).toInteger(); }

// ---- Properties ----

ScriptValue MusicObjects::trackProperty(const MusicTrack &t, Property property, const ObjectRef &ref)
{
    using V = ScriptValue;
    // The general road for reading a track. trackCell() and trackText() answer many of the same
    // properties in another form, so a change to a value here has to be made there too, or a read
    // of one track and a read of a column would differ.
    switch (property) {
    case Property::PersistentID:
        return V::text(t.persistentID);
    case Property::ID:
    case Property::DatabaseID:
        return V::integer(t.databaseID);
    case Property::Name:
        return V::text(t.name);
    case Property::Artist:
        return V::text(t.artist);
    case Property::AlbumArtist:
        return V::text(t.albumArtist);
    case Property::Album:
        return V::text(t.album);
    case Property::Genre:
        return V::text(t.genre);
    case Property::Composer:
        return V::text(t.composer);
    case Property::Comment:
        return V::text(t.comment);
    case Property::Kind:
        return V::text(t.kind);
    case Property::Year:
        return V::integer(t.year);
    case Property::Rating:
        return V::integer(t.rating);
    case Property::RatingKind:
        return V::constant(t.ratingComputed ? MusicCodes::ratingComputed : MusicCodes::ratingUser);
    case Property::DateAdded:
        return V::date(t.dateAdded);
    case Property::DiscNumber:
        return V::integer(t.discNumber);
    case Property::DiscCount:
        return V::integer(t.discCount);
    case Property::TrackNumber:
        return V::integer(t.trackNumber);
    case Property::TrackCount:
        return V::integer(t.trackCount);
    case Property::Bpm:
        return V::integer(t.bpm);
    case Property::Duration:
        return V::real(t.duration);
    case Property::Enabled:
        return V::boolean(t.enabled);
    case Property::CloudStatus:
        // A stored 0 means that the track has no cloud status. It reads as missing value, not as a
        // constant with the code 0.
        return t.cloudStatus == 0 ? V::missing() : V::constant(t.cloudStatus);
    case Property::MediaKind:
        return V::constant(t.mediaKind);
    case Property::Favorited:
        return V::boolean(t.favorited);
    case Property::Disliked:
        return V::boolean(t.disliked);
    case Property::Compilation:
        return V::boolean(t.compilation);
    case Property::PlayedDate:
        return V::date(t.playedDate);
    case Property::PlayedCount:
        return V::integer(t.playedCount);
    case Property::SkippedDate:
        return V::date(t.skippedDate);
    case Property::SkippedCount:
        return V::integer(t.skippedCount);
    case Property::BitRate:
        return V::integer(t.bitRate);
    case Property::SampleRate:
        return V::integer(t.sampleRate);
    default:
        // The reference plays no part in the values above; it is passed in only so that this error
        // can name the object.
        cannotGet(property, ref);
    }
}

// Cases that do not know the property break out to cannotGet() at the end, so a property missing
// from an object's list raises an error and does not read as missing value. A property added for
// one kind therefore needs its own return.
ScriptValue MusicObjects::property(const ObjectRef &object, Property property)
{
    using V = ScriptValue;
    switch (object.kind) {
    case Kind::Application:
        switch (property) {
        case Property::PlayerState:
            switch (m_model.playerState()) {
            case PlayerState::Playing:
                return V::constant(MusicCodes::playing);
            case PlayerState::Paused:
                return V::constant(MusicCodes::paused);
            case PlayerState::Stopped:
                return V::constant(MusicCodes::stopped);
            }
            break;
        case Property::PlayerPosition:
            // A stopped player has no position: it reads as missing value, not as 0, which would
            // look like the start of a track.
            if (m_model.playerState() == PlayerState::Stopped)
                return V::missing();
            return V::real(m_model.playerPosition());
        case Property::SoundVolume:
            return V::integer(m_model.soundVolume());
        case Property::ShuffleEnabled:
            return V::boolean(m_model.shuffleEnabled());
        case Property::Mute:
            return V::boolean(m_model.mute());
        case Property::CurrentTrack: {
            const MusicTrack *t = m_model.currentTrack();
            // With no current track the read is an error, so a script has to be ready to catch it.
            if (!t)
                cannotGet(property, object);
            const qint64 playlist = m_model.currentPlaylistID();
            // When the track plays outside a known playlist (ID 0), the library playlist is given
            // as its owner, so the reference can be used like any other.
            return V::object(ObjectRef{Kind::Track, t->databaseID, playlist ? playlist : m_model.libraryPlaylistID(),
                                       qint32(m_model.currentIndex()), m_model.slotOf(t->databaseID)});
        }
        case Property::CurrentPlaylist: {
            const qint64 playlist = m_model.currentPlaylistID();
            // Unlike the current track, the playlist has no fallback here: 0 is an error.
            if (playlist == 0)
                cannotGet(property, object);
            return V::object(ObjectRef{playlist == m_model.libraryPlaylistID() ? Kind::LibraryPlaylist : Kind::UserPlaylist,
                                       playlist, 0, 0, -1});
        }
        case Property::CurrentAirPlayDevices: {
            QList<V> devices;
            for (const AirPlayDevice &d : m_model.airPlayDevices()) {
                if (d.selected)
                    devices.append(V::object(ObjectRef{Kind::AirPlayDevice, d.id, 0, 0, -1}));
            }
            return V::list(std::move(devices));
        }
        case Property::Name:
            return V::text(QStringLiteral("Music"));
        case Property::Version:
            return V::text(QStringLiteral("1.5"));
        default:
            break;
        }
        break;
    case Kind::Source:
        if (property == Property::Name)
            return V::text(PlayerModel::libraryPlaylistName());
        if (property == Property::Kind)
            return V::constant(MusicCodes::sourceLibrary);
        if (property == Property::ID)
            return V::integer(sourceID);
        break;
    case Kind::LibraryPlaylist:
        if (property == Property::Name)
            return V::text(PlayerModel::libraryPlaylistName());
        if (property == Property::PersistentID)
            return V::text(PlayerModel::libraryPlaylistPersistentID());
        if (property == Property::ID)
            return V::integer(object.id);
        if (property == Property::Smart)
            return V::boolean(false);
        break;
    case Kind::UserPlaylist: {
        const UserPlaylist *p = m_model.playlist(object.id);
        // The reference may be older than the playlist's deletion, so its ID is looked up on each
        // read.
        if (!p)
            fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(object)));
        if (property == Property::Name)
            return V::text(p->name);
        if (property == Property::PersistentID)
            return V::text(p->persistentID);
        if (property == Property::ID)
            return V::integer(p->id);
        if (property == Property::Smart)
            return V::boolean(false);
        break;
    }
    case Kind::Track:
        return trackProperty(trackOf(object), property, object);
    case Kind::Artwork: {
        // The artwork's own ID, owner and hint are those of its track, so a track reference made
        // from them leads to the track. The index 0 is enough, since trackOf() does not use the
        // index.
        const MusicTrack &t = trackOf(ObjectRef{Kind::Track, object.id, object.owner, 0, object.slotHint});
        // The index counts from 1 and may point past the end if the track has fewer artworks now
        // than when the reference was made. The check keeps the at() below within the list: index
        // 1 reads entry 0.
        if (object.index < 1 || object.index > t.artworks.size())
            fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(object)));
        if (property == Property::RawData)
            return V::data(t.artworks.at(object.index - 1));
        break;
    }
    case Kind::AirPlayDevice:
        for (const AirPlayDevice &d : m_model.airPlayDevices()) {
            if (d.id != object.id)
                continue;
            if (property == Property::Name)
                return V::text(d.name);
            if (property == Property::Kind)
                return V::constant(d.kind);
            if (property == Property::Selected)
                return V::boolean(d.selected);
            if (property == Property::Available)
                return V::boolean(true);
            if (property == Property::ID)
                return V::integer(d.id);
            // The device was found but does not know the property. The error after the loop is the
            // other case, in which no device has this ID.
            cannotGet(property, object);
        }
        fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(object)));
    }
    cannotGet(property, object);
}

namespace {
// A track property that is a text of the track as it stands, or nothing.
const QString *trackText(const MusicTrack &t, Property property)
{
    // Answers for texts only, and nullptr tells column() that it cannot use its text road. The
    // composer and the kind are not listed and go through trackProperty(). The pointer leads into
    // the track itself and must not be kept past a change to it.
    switch (property) {
    case Property::PersistentID:
        return &t.persistentID;
    case Property::Name:
        return &t.name;
    case Property::Artist:
        return &t.artist;
    case Property::AlbumArtist:
        return &t.albumArtist;
    case Property::Album:
        return &t.album;
    case Property::Genre:
        return &t.genre;
    case Property::Comment:
        return &t.comment;
    default:
        return nullptr;
    }
}

// A track property straight in reply form, the same value `trackProperty` gives; none
// for the properties that take the general road. Column reads of a large library spend
// their time here.
std::optional<AppleEventDescriptor> trackCell(const MusicTrack &t, Property property)
{
    using D = AppleEventDescriptor;
    // The reply's integer has 32 bits, so a larger value is sent as a real: 2147483647 stays an
    // integer, and 2147483648 goes out as 2147483648.0.
    const auto whole = [](qint64 value) {
        return value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()
            ? D::real(double(value))
            : D::integer(qint32(value));
    };
    // An invalid date stands for a track with no such date, and is sent as missing value.
    const auto date = [](const QDateTime &value) { return value.isValid() ? D::date(value) : D::missingValue(); };
    if (const QString *text = trackText(t, property))
        return D::text(*text);
    switch (property) {
    case Property::ID:
    case Property::DatabaseID:
        return whole(t.databaseID);
    case Property::Year:
        return whole(t.year);
    case Property::Rating:
        return whole(t.rating);
    case Property::RatingKind:
        return D::enumerated(t.ratingComputed ? MusicCodes::ratingComputed : MusicCodes::ratingUser);
    case Property::DateAdded:
        return date(t.dateAdded);
    case Property::DiscNumber:
        return whole(t.discNumber);
    case Property::TrackNumber:
        return whole(t.trackNumber);
    case Property::Duration:
        return D::real(t.duration);
    case Property::Enabled:
        return D::boolean(t.enabled);
    case Property::CloudStatus:
        return t.cloudStatus == 0 ? D::missingValue() : D::enumerated(t.cloudStatus);
    case Property::MediaKind:
        return D::enumerated(t.mediaKind);
    case Property::Favorited:
        return D::boolean(t.favorited);
    case Property::Disliked:
        return D::boolean(t.disliked);
    case Property::Compilation:
        return D::boolean(t.compilation);
    case Property::PlayedDate:
        return date(t.playedDate);
    case Property::SkippedDate:
        return date(t.skippedDate);
    default:
        // The counts of discs, tracks, plays and skips, for example, end here, and column() then
        // takes them from trackProperty(). Properties that tracks do not have end here too and get
        // their error there.
        return std::nullopt;
    }
}
} // namespace

AppleEventDescriptor MusicObjects::column(const QList<ObjectRef> &objects, Property property)
{
    AppleEventDescriptor::ListWriter values(objects.size());
    // A column of texts is written straight from the tracks' texts, into room measured
    // first from their lengths.
    bool allTexts = true;
    qsizetype textBytes = 0;
    // Measures the texts and at the same time finds out whether the column holds only texts. For
    // tracks the answer hangs on the property alone, so a column of numbers leaves the loop at the
    // first object; in a mixed list the first object that is not a track ends it.
    for (const ObjectRef &ref : objects) {
        const QString *text = ref.kind == Kind::Track ? trackText(trackOf(ref), property) : nullptr;
        if (!text) {
            allTexts = false;
            break;
        }
        textBytes += AppleEventDescriptor::ListWriter::textBytes(text->size());
    }
    // An empty list also comes this way, with no bytes reserved, and gives an empty reply list.
    if (allTexts) {
        values.reserveBytes(textBytes);
        // Nothing changes the tracks between the two passes, so the lengths measured above still
        // fit, and trackText() cannot give nullptr here because the first pass had a text for each
        // object.
        for (const ObjectRef &ref : objects)
            values.appendText(*trackText(trackOf(ref), property));
        return values.finish();
    }
    // Handles the other columns one object at a time. Values keep the order of the objects, and an
    // error on one of them ends the whole read without a partial list.
    for (const ObjectRef &ref : objects) {
        if (ref.kind == Kind::Track) {
            const MusicTrack &t = trackOf(ref);
            if (const auto cell = trackCell(t, property))
                values.append(*cell);
            else
                values.append(trackProperty(t, property, ref).toDescriptor());
        } else {
            // The parameter hides the method of the same name, so the call needs "this->".
            values.append(this->property(ref, property).toDescriptor());
        }
    }
    return values.finish();
}

QDateTime MusicObjects::storableDateArgument(const ScriptValue &value, Property property, const ObjectRef &ref) const
{
    const QDateTime date = dateArgument(value);
    // Checked before the caller assigns, so a refused date leaves the track's old one in place.
    // The error shows the value as the script gave it, not the converted date.
    if (!MusicTrack::isStorableDate(date))
        cannotSet(property, ref, value);
    return date;
}

void MusicObjects::setTrackProperty(MusicTrack &t, Property property, const ScriptValue &value, const ObjectRef &ref)
{
    // Each case converts and checks its value before it assigns anything. A value that cannot be
    // taken throws, leaving the track as it was and the library not marked as changed.
    switch (property) {
    case Property::Name:
        t.name = textArgument(value);
        break;
    case Property::Artist:
        t.artist = textArgument(value);
        break;
    case Property::AlbumArtist:
        t.albumArtist = textArgument(value);
        break;
    case Property::Album:
        t.album = textArgument(value);
        break;
    case Property::Genre:
        t.genre = textArgument(value);
        break;
    case Property::Composer:
        t.composer = textArgument(value);
        break;
    case Property::Comment:
        t.comment = PlayerModel::storedComment(textArgument(value));
        break;
    case Property::Year: {
        // Only what the library file can load again is kept.
        const int year = countArgument(value);
        // A year that is too large is refused rather than cut down to the limit, while a negative
        // one has already become 0 in countArgument().
        if (year > MusicTrack::maxYear)
            cannotSet(property, ref, value);
        t.year = year;
        break;
    }
    case Property::Rating:
        // Ratings are held within 0 to 100, so 120 is stored as 100 and -10 as 0. A rating set by
        // a script counts as the user's from then on, also when it equals the computed one.
        t.rating = std::clamp(integerArgument(value), 0, 100);
        t.ratingComputed = false;
        break;
    case Property::DiscNumber:
        t.discNumber = countArgument(value);
        break;
    case Property::DiscCount:
        t.discCount = countArgument(value);
        break;
    case Property::TrackNumber:
        t.trackNumber = countArgument(value);
        break;
    case Property::TrackCount:
        t.trackCount = countArgument(value);
        break;
    case Property::Bpm:
        t.bpm = countArgument(value);
        break;
    case Property::Enabled:
        t.enabled = value.toBoolean();
        break;
    case Property::Compilation:
        t.compilation = value.toBoolean();
        break;
    case Property::Favorited:
        t.favorited = value.toBoolean();
        // Only setting it to true touches the other flag. Setting it to false leaves disliked as
        // it is, so a track can be neither.
        if (t.favorited)
            t.disliked = false; // the player keeps the two apart
        break;
    case Property::Disliked:
        t.disliked = value.toBoolean();
        if (t.disliked)
            t.favorited = false;
        break;
    case Property::PlayedDate:
        t.playedDate = storableDateArgument(value, property, ref);
        break;
    case Property::PlayedCount:
        t.playedCount = countArgument(value);
        break;
    case Property::SkippedDate:
        t.skippedDate = storableDateArgument(value, property, ref);
        break;
    case Property::SkippedCount:
        t.skippedCount = countArgument(value);
        break;
    case Property::MediaKind: {
        const ScriptValue v = value.dereferenced();
        // A constant is required: the text "song" is refused, though the constant it names is
        // accepted.
        if (v.kind() != ScriptValue::Kind::Constant)
            cannotSet(property, ref, value);
        t.mediaKind = v.code();
        break;
    }
    default:
        // Properties that can be read but not set, such as the IDs, the duration and the date
        // added, end here.
        cannotSet(property, ref, value);
    }
    // Reached after each successful set, also when the new value equals the old one. A new case
    // must leave the switch with break, not return, or its change would not be marked.
    m_model.markLibraryChanged();
}

void MusicObjects::setProperty(const ObjectRef &object, Property property, const ScriptValue &value)
{
    switch (object.kind) {
    case Kind::Application:
        switch (property) {
        case Property::PlayerPosition:
            m_model.setPlayerPosition(value.toNumber());
            return;
        case Property::SoundVolume:
            m_model.setSoundVolume(integerArgument(value));
            return;
        case Property::ShuffleEnabled:
            m_model.setShuffleEnabled(value.toBoolean());
            return;
        case Property::Mute:
            m_model.setMute(value.toBoolean());
            return;
        case Property::CurrentAirPlayDevices: {
            const ScriptValue v = value.dereferenced();
            // A single device is treated as a list of one, so a script may set either form.
            const QList<ScriptValue> chosen = v.kind() == ScriptValue::Kind::List ? v.listValue()->values()
                                                                                  : QList<ScriptValue>{v};
            // The IDs are gathered from the whole list before any device is touched, so one wrong
            // item leaves the selection as it was.
            QList<qint64> ids;
            for (const ScriptValue &item : chosen) {
                const ScriptValue d = item.dereferenced();
                if (d.kind() != ScriptValue::Kind::Object || d.objectValue().kind != Kind::AirPlayDevice)
                    cannotSet(property, object, value);
                ids.append(d.objectValue().id);
            }
            // An empty list is refused, as it would switch off all devices.
            if (ids.isEmpty())
                cannotSet(property, object, value);
            // Sets each device, not only the chosen ones: those left out of the list are
            // deselected.
            for (AirPlayDevice &d : m_model.airPlayDevices())
                d.selected = ids.contains(d.id);
            return;
        }
        default:
            break;
        }
        break;
    case Kind::UserPlaylist:
        if (property == Property::Name) {
            UserPlaylist *p = m_model.playlist(object.id);
            if (!p)
                fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(object)));
            // The text is converted before the name is assigned, so missing value raises an error
            // and the playlist keeps its name.
            p->name = textArgument(value);
            m_model.markLibraryChanged();
            return;
        }
        break;
    case Kind::Track:
        setTrackProperty(trackOf(object), property, value, object);
        return;
    case Kind::AirPlayDevice:
        if (property == Property::Selected) {
            // Changes this one device and leaves the others as they are, unlike setting the
            // current AirPlay devices, which replaces the whole selection.
            for (AirPlayDevice &d : m_model.airPlayDevices()) {
                if (d.id == object.id) {
                    d.selected = value.toBoolean();
                    return;
                }
            }
            fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(object)));
        }
        break;
    default:
        break;
    }
    // Objects with nothing to set, such as the sources, the library playlist and artworks, end
    // here, as do properties that their object does not let a script change.
    cannotSet(property, object, value);
}

// ---- Commands ----

void MusicObjects::play(const std::optional<ObjectRef> &what)
{
    // Without an object this is the plain command, and the application or a source as the object
    // means the same.
    if (!what) {
        m_model.play();
        return;
    }
    switch (what->kind) {
    case Kind::Application:
    case Kind::Source:
        m_model.play();
        return;
    case Kind::LibraryPlaylist:
        m_model.playPlaylist(m_model.libraryPlaylistID());
        return;
    case Kind::UserPlaylist:
        // Looked up first so that a deleted playlist raises a script error instead of being passed
        // on to the model.
        if (!m_model.playlist(what->id))
            fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(*what)));
        m_model.playPlaylist(what->id);
        return;
    case Kind::Track: {
        const MusicTrack &t = trackOf(*what);
        // The track is played as part of the playlist its reference came from; an owner of 0 falls
        // back to the library playlist.
        const qint64 owner = what->owner ? what->owner : m_model.libraryPlaylistID();
        m_model.playPlaylist(owner, t.databaseID);
        return;
    }
    default:
        // Artworks and AirPlay devices cannot be played and get the error for a message that the
        // object does not understand.
        fail(notUnderstood, QStringLiteral("%1 doesn’t understand the “play” message.").arg(describe(*what)));
    }
}

QList<ObjectRef> MusicObjects::duplicate(const QList<ObjectRef> &items, const ObjectRef &destination)
{
    QList<ObjectRef> copies;
    // Items are copied one by one. If a later one fails, the copies already made stay, but the
    // script gets the error and not their references.
    for (const ObjectRef &item : items) {
        if (item.kind != Kind::Track)
            fail(eventFailed, QStringLiteral("Can’t duplicate %1.").arg(describe(item)));
        const MusicTrack &t = trackOf(item);
        if (destination.kind == Kind::UserPlaylist) {
            // The model reports a missing destination by returning false, so the error names the
            // destination, not the item.
            if (!m_model.appendToPlaylist(destination.id, t.databaseID))
                fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(destination)));
            // The entry was just added at the end, so the new size is its place counted from 1: in
            // a playlist that had 4 entries it is 5. The lookup needs no check for null, because
            // the append has just succeeded.
            const qint32 position = qint32(m_model.playlist(destination.id)->trackIDs.size());
            copies.append(ObjectRef{Kind::Track, t.databaseID, destination.id, position, m_model.slotOf(t.databaseID)});
        } else if (destination.kind == Kind::Source || destination.kind == Kind::LibraryPlaylist) {
            // A copy into the library is a track with its own record, so the reference takes its
            // ID and slot from the returned track. A copy into a playlist, above, is only another
            // entry for the same track.
            const MusicTrack &copy = m_model.addToLibrary(t.databaseID);
            copies.append(ObjectRef{Kind::Track, copy.databaseID, m_model.libraryPlaylistID(), 0,
                                    m_model.slotOf(copy.databaseID)});
        } else {
            fail(eventFailed, QStringLiteral("Can’t duplicate %1 to %2.").arg(describe(item), describe(destination)));
        }
    }
    return copies;
}

void MusicObjects::remove(const QList<ObjectRef> &items)
{
    // Removal has two stages: first each item is checked and sorted, then the changes are made. An
    // item that cannot be deleted raises its error before anything is gone. It also keeps the
    // positions right: if entries 1 and 2 of a playlist were removed while reading the items,
    // taking out the first would move the second to its place.
    QHash<qint64, QList<int>> entries; // playlist → positions to remove
    QList<qint64> tracks;
    QList<qint64> playlists;
    for (const ObjectRef &item : items) {
        if (item.kind == Kind::Track && item.owner != m_model.libraryPlaylistID()) {
            const UserPlaylist *p = m_model.playlist(item.owner);
            if (!p)
                fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(item)));
            // The index is believed only if that place still holds this track; otherwise the first
            // entry with the ID is taken. With the track IDs 7, 9, 7, a reference to 7 with index
            // 3 gives position 2, and one with index 0 gives position 0.
            const int at = item.index >= 1 && item.index <= p->trackIDs.size() && p->trackIDs.at(item.index - 1) == item.id
                ? item.index - 1
                : int(p->trackIDs.indexOf(item.id));
            // A track that is no longer in the playlist gives -1 and is passed over without an
            // error.
            if (at >= 0)
                entries[p->id].append(at);
        } else if (item.kind == Kind::Track) {
            // Called only for its error when the track is gone; the result is not needed, as
            // deletion goes by ID.
            trackOf(item);
            tracks.append(item.id);
        } else if (item.kind == Kind::UserPlaylist) {
            playlists.append(item.id);
        } else {
            fail(eventFailed, QStringLiteral("Can’t delete %1.").arg(describe(item)));
        }
    }
    // Playlist entries go first, while the positions gathered above still match the lists. Each
    // playlist gets all its positions in one call, since separate calls would shift the later
    // ones.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        m_model.removePlaylistEntries(it.key(), it.value());
    for (const qint64 id : std::as_const(tracks))
        m_model.deleteTrack(id);
    for (const qint64 id : std::as_const(playlists))
        m_model.deletePlaylist(id);
}

ObjectRef MusicObjects::makeUserPlaylist(const QString &name)
{
    const UserPlaylist &p = m_model.addPlaylist(name);
    // Hands back the ID and not the name, so the reference still finds the playlist after it is
    // renamed.
    return ObjectRef{Kind::UserPlaylist, p.id, 0, 0, -1};
}

void MusicObjects::reveal(const ObjectRef &object)
{
    if (object.kind == Kind::Track) {
        // trackOf() raises the error for a track that is gone, so only an existing track is noted.
        m_model.noteRevealed(trackOf(object).databaseID);
        return;
    }
    // A user playlist is only checked for being there and is not noted in the model; the remaining
    // kinds are accepted without any effect.
    if (object.kind == Kind::UserPlaylist && !m_model.playlist(object.id))
        fail(ScriptFailure::noSuchObject, QStringLiteral("Can’t get %1.").arg(describe(object)));
}
