#pragma once

#include "appleeventdescriptor.h"
#include "error.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The song info sheet's conversation with the player: one script reads a song's editable
// fields and read-only facts; one script writes back only the fields the user changed.
// The tag block is not part of the editable comment: it is taken out on load and put
// back, as the player holds it at the time of saving, when the comment is saved.
namespace SongMetadata {

// The editable fields. Numbers are edited as text: a whole number or empty.
struct SongEdit
{
    QString title;
    QString artist;
    QString album;
    QString albumArtist;
    QString composer;
    QString genre;
    QString year;
    QString trackNumber;
    QString trackCount;
    QString discNumber;
    QString discCount;
    QString bpm;
    bool favorited = false;
    bool disliked = false;
    QString commentText;

    friend bool operator==(const SongEdit &, const SongEdit &) = default;
};

// One loaded song: its editable fields, nine read-only facts (label, value) and its tag
// block as rendered from its entries (empty without a block or entries).
struct SongDetails
{
    SongEdit edit;
    QList<std::pair<QString, QString>> facts;
    QString tagBlock;

    friend bool operator==(const SongDetails &, const SongDetails &) = default;
};

class SaveError : public Error
{
public:
    enum class Kind { notANumber, commentTooLong };

    [[nodiscard]] static SaveError notANumber(const QString &label);
    [[nodiscard]] static SaveError commentTooLong(qsizetype length);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString label() const { return m_label; }     // notANumber
    [[nodiscard]] qsizetype length() const { return m_length; } // commentTooLong
    [[nodiscard]] QString description() const override;

private:
    SaveError(Kind kind, QString label, qsizetype length)
        : m_kind(kind), m_label(std::move(label)), m_length(length) {}
    Kind m_kind;
    QString m_label;
    qsizetype m_length = 0;
};

// A number field's text read as a whole number: decimal digits with an optional sign,
// within 64 bits; nothing otherwise (spaces included).
[[nodiscard]] std::optional<qint64> wholeNumber(const QString &text);

// Throws MusicWriter::WriteError::badID, AppleScriptError::unexpectedResult ("song
// details") for a reply that is not 26 items, or any other runner error.
[[nodiscard]] QCoro::Task<SongDetails> load(QString persistentID);

// Writes the fields in which `edited` differs from `original`, in one script; returns the
// Comments written, or nothing when the comment was not changed. Nothing is read back.
[[nodiscard]] QCoro::Task<std::optional<QString>> save(SongEdit edited, SongEdit original,
                                                       QString persistentID);

// The conversion of a load reply (runs on the runner's worker; public for tests).
[[nodiscard]] SongDetails detailsFromReply(const AppleEventDescriptor &reply);

} // namespace SongMetadata
