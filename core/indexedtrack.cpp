#include "indexedtrack.h"

#include "tagblock.h"

#include <QDate>
#include <QDateTime>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Any fixed values: the hashes only have to agree within one run of the program.
constexpr size_t idHashSeed = 0x5bd1e995u;
constexpr size_t nameHashSeed = 0x27d4eb2fu;

using Tags = QVarLengthArray<IndexedTrack::TaggedName, 8>;

// A quick hash of a text for KeyMemo's table only.
size_t memoHash(QStringView text) noexcept
{
    quint64 h = 0x9e3779b97f4a7c15ull ^ quint64(text.size());
    const char16_t *p = text.utf16();
    qsizetype left = text.size();
    for (; left >= 4; left -= 4, p += 4) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        h = (h ^ word) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    quint64 word = 0;
    if (left > 0)
        std::memcpy(&word, p, size_t(left) * sizeof(char16_t));
    h = (h ^ word) * 0xc4ceb9fe1a85ec53ull;
    return size_t(h ^ (h >> 29));
}

// The keys of the names met while indexing, by the exact text each was made from. A
// library repeats a few genres and tag names over and over, and making a key (compact
// form, lowercase, composition) and hashing it costs far more than finding it again.
// One per thread; it forgets everything when it fills up.
class KeyMemo
{
public:
    struct Known
    {
        NameKey key;
        size_t hash = 0;
    };

    KeyMemo() : m_slots(capacity) {}

    const Known &find(QStringView text)
    {
        const size_t textHash = memoHash(text);
        size_t at = textHash & (capacity - 1);
        for (;; at = (at + 1) & (capacity - 1)) {
            Slot &slot = m_slots[at];
            if (!slot.used)
                break;
            if (slot.textHash == textHash && QStringView(slot.text) == text)
                return slot.known;
        }
        if (m_count >= capacity / 2) {
            std::fill(m_slots.begin(), m_slots.end(), Slot());
            m_count = 0;
            at = textHash & (capacity - 1);
        }
        Slot &slot = m_slots[at];
        slot.used = true;
        slot.textHash = textHash;
        slot.text = text.toString();
        slot.known.key = NameKey(slot.text);
        slot.known.hash = IndexedTrack::hashName(slot.known.key);
        ++m_count;
        return slot.known;
    }

    static KeyMemo &local()
    {
        thread_local KeyMemo memo;
        return memo;
    }

private:
    static constexpr size_t capacity = 2048;

    struct Slot
    {
        size_t textHash = 0;
        QString text;
        Known known;
        bool used = false;
    };

    std::vector<Slot> m_slots;
    size_t m_count = 0;
};

// Notes a name's mark; a later mark of the same name replaces an earlier one.
void note(Tags &tags, const KeyMemo::Known &name, TagMark mark)
{
    for (IndexedTrack::TaggedName &tag : tags) {
        if (tag.hash == name.hash && tag.key == name.key) {
            tag.mark = mark;
            return;
        }
    }
    tags.append({name.hash, name.key, mark});
}

// Reads the marks of a block whose text is all printable ASCII, the form nearly every
// block has, as TagBlock::parse() reads them; false, with nothing read, for any other
// text. In such text every character stands alone and the only whitespace is the space,
// so an entry is a mark "+" or "~" and a name that is valid when its compact form (no
// spaces, no "-") is not empty and holds none of "+~[]" (";" and "]" cannot occur).
bool readPlainBlock(QStringView inner, Tags &tags, KeyMemo &memo)
{
    for (QChar c : inner) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    QVarLengthArray<char16_t, 64> name;
    const qsizetype size = inner.size();
    for (qsizetype at = 0; at <= size;) {
        qsizetype end = inner.indexOf(u';', at);
        if (end < 0)
            end = size;
        const QStringView token = inner.sliced(at, end - at).trimmed();
        at = end + 1;
        if (token.isEmpty())
            continue;
        TagMark mark;
        if (token.front() == u'+')
            mark = TagMark::has;
        else if (token.front() == u'~')
            mark = TagMark::isNot;
        else
            continue;
        name.clear();
        bool valid = true;
        for (QChar c : token.sliced(1)) {
            const char16_t unit = c.unicode();
            if (unit == u' ' || unit == u'-')
                continue;
            if (unit == u'+' || unit == u'~' || unit == u'[' || unit == u']') {
                valid = false;
                break;
            }
            name.append(unit);
        }
        if (valid && !name.isEmpty())
            note(tags, memo.find(QStringView(name.constData(), name.size())), mark);
    }
    return true;
}

// The year of a moment in the given zone and calendar.
int yearIn(const QDateTime &moment, const QTimeZone &zone, QCalendar calendar)
{
    // Away from New Year the UTC year is the year in every zone (no zone is a day away
    // from UTC), and working it out needs no zone rules: the common case for a song's
    // date added. Gregorian only; other calendars, and years outside the usual range,
    // take the full conversion.
    if (moment.isValid() && zone.isValid() && calendar.isGregorian()) {
        const QDate utc = QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch(), Qt::UTC).date();
        const bool nearNewYear = (utc.month() == 1 && utc.day() == 1) || (utc.month() == 12 && utc.day() == 31);
        if (!nearNewYear && utc.year() >= 1900 && utc.year() <= 2999)
            return utc.year();
    }
    return moment.toTimeZone(zone).date().year(calendar);
}

} // namespace

IndexedTrack::IndexedTrack()
{
    // Default entries (lists being resized, values being read into) share one block.
    static const IndexedTrack empty(Track(), QTimeZone::utc());
    *this = empty;
}

IndexedTrack::IndexedTrack(Track track, const QTimeZone &timeZone, QCalendar calendar) : m_data(new Data)
{
    Data &data = *m_data;
    data.track = std::move(track);
    KeyMemo &memo = KeyMemo::local();
    const KeyMemo::Known &genre = memo.find(data.track.genre);
    data.genreKey = genre.key;
    m_digest.genreHash = genre.hash;
    readTags();
    makeDigest();
    if (data.track.dateAdded) {
        m_digest.yearAdded = yearIn(*data.track.dateAdded, timeZone, calendar);
        m_digest.hasYearAdded = true;
    }
}

void IndexedTrack::readTags()
{
    Data &data = *m_data;
    const QString &comment = data.track.comment;
    const TagBlock::Span span = TagBlock::findBlock(comment);
    if (span.open < 0)
        return;
    if (span.close < 0) {
        data.hasMalformedTags = true;
        return;
    }

    KeyMemo &memo = KeyMemo::local();
    Tags tags;
    if (!readPlainBlock(TagBlock::inner(comment, span), tags, memo)) {
        const ParsedComment parsed = TagBlock::parse(comment);
        for (const TagEntry &entry : parsed.entries)
            note(tags, memo.find(entry.name), entry.mark);
    }
    std::sort(tags.begin(), tags.end(),
              [](const TaggedName &a, const TaggedName &b) { return a.key.rawValue() < b.key.rawValue(); });
    data.taggedNames.reserve(tags.size());
    for (const TaggedName &tag : tags) {
        data.taggedNames.append(tag);
        m_digest.tagBits |= nameBit(tag.hash);
    }
}

void IndexedTrack::makeDigest()
{
    const Track &track = m_data->track;
    m_digest.idHash = hashID(track.id);
    m_digest.hasGenre = !m_data->genreKey.isEmpty();
    if (!m_digest.hasGenre)
        m_digest.genreHash = 0;
    m_digest.stars = track.stars();
    m_digest.isEnabled = track.isEnabled;
    m_digest.isPlayable = track.isPlayable;
    m_digest.favorited = track.favorited;
    m_digest.disliked = track.disliked;
    const std::optional<int> year = yearForFilter(track.year);
    m_digest.hasYear = year.has_value();
    m_digest.year = year.value_or(0);
}

size_t IndexedTrack::hashID(QStringView id) noexcept
{
    return qHash(id, idHashSeed);
}

size_t IndexedTrack::hashName(const NameKey &key) noexcept
{
    return qHash(key.rawValue(), nameHashSeed);
}

const QHash<NameKey, TagMark> &IndexedTrack::tagged() const
{
    static const QHash<NameKey, TagMark> none;
    if (m_data->taggedNames.isEmpty())
        return none;
    if (const QHash<NameKey, TagMark> *made = m_data->tagged.loadAcquire())
        return *made;
    auto *made = new QHash<NameKey, TagMark>;
    made->reserve(m_data->taggedNames.size());
    for (const TaggedName &tag : m_data->taggedNames)
        made->insert(tag.key, tag.mark);
    if (m_data->tagged.testAndSetOrdered(nullptr, made))
        return *made;
    // Another thread made it first.
    delete made;
    return *m_data->tagged.loadAcquire();
}

SongNameState IndexedTrack::nameState(const NameKey &of) const
{
    for (const TaggedName &tag : m_data->taggedNames) {
        if (tag.key == of)
            return tag.mark == TagMark::has ? SongNameState::has : SongNameState::isNot;
    }
    if (!of.isEmpty() && of == m_data->genreKey)
        return SongNameState::library;
    return SongNameState::untagged;
}

namespace {

bool sameForm(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    if (a->timeSpec() != b->timeSpec())
        return false;
    switch (a->timeSpec()) {
    case Qt::OffsetFromUTC:
        return a->offsetFromUtc() == b->offsetFromUtc();
    case Qt::TimeZone:
        return a->timeZone() == b->timeZone();
    default:
        return true;
    }
}

} // namespace

bool IndexedTrack::isMadeFrom(const Track &track, const QTimeZone &timeZone, QCalendar calendar) const
{
    const Track &held = m_data->track;
    if (!(held == track))
        return false;
    const bool sameTexts = held.id == track.id && held.title == track.title && held.artist == track.artist
        && held.albumArtist == track.albumArtist && held.album == track.album && held.genre == track.genre
        && held.comment == track.comment;
    if (!sameTexts || !sameForm(held.dateAdded, track.dateAdded) || !sameForm(held.lastHeard, track.lastHeard))
        return false;
    if (!track.dateAdded)
        return !m_digest.hasYearAdded;
    return m_digest.hasYearAdded && m_digest.yearAdded == yearIn(*track.dateAdded, timeZone, calendar);
}

bool IndexedTrack::operator==(const IndexedTrack &other) const
{
    if (stars() != other.stars() || yearAdded() != other.yearAdded())
        return false;
    if (m_data == other.m_data)
        return true;
    // Both tag lists are ordered by key, so equal maps give equal lists.
    const auto sameTags = [](const QList<TaggedName> &a, const QList<TaggedName> &b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                          [](const TaggedName &x, const TaggedName &y) { return x.mark == y.mark && x.key == y.key; });
    };
    return m_data->track == other.m_data->track && m_data->genreKey == other.m_data->genreKey
        && sameTags(m_data->taggedNames, other.m_data->taggedNames)
        && m_data->hasMalformedTags == other.m_data->hasMalformedTags;
}
