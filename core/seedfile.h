#pragma once

#include "tagdefinition.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// The starting vocabulary that ships with the core library: the resource
// ":/tavorin/tags.json". Every key is required; a file that lacks one, or holds a value of
// another type, does not load at all. Nothing is cached: each load reads the file again.
struct SeedFile
{
    struct Tag
    {
        QString section;
        QString name;
        QString definition;
        bool shownByDefault = false; // not read by any operation
        QStringList appleGenres;     // not read by any operation
        std::optional<QString> group;

        friend bool operator==(const Tag &, const Tag &) = default;
    };

    // Kept as read; no operation uses presets.
    struct Preset
    {
        QString name;
        bool shownByDefault = false;
        QString recipe;

        friend bool operator==(const Preset &, const Preset &) = default;
    };

    // Why a load failed. Callers treat every failure as a seed file without definitions.
    enum class LoadError {
        fileNotFound, // no such resource or file
        unreadable,   // it exists but could not be read
        undecodable,  // not JSON of the seed file's shape
    };

    QString source;          // not read by any operation
    QStringList mvpSections; // only tags of these sections become definitions
    QList<Tag> tags;         // in the order in which they are defined
    QList<Preset> presets;

    friend bool operator==(const SeedFile &, const SeedFile &) = default;

    [[nodiscard]] static QString resourcePath();

    // Reads and decodes the seed resource.
    [[nodiscard]] static std::expected<SeedFile, LoadError> load();
    // The same for a file at the given path.
    [[nodiscard]] static std::expected<SeedFile, LoadError> load(const QString &path);
    [[nodiscard]] static std::optional<SeedFile> decode(const QByteArray &json);

    // The tags whose section is one of mvpSections (compared exactly), in file order, as
    // starting definitions. Nothing is de-duplicated or validated here.
    [[nodiscard]] QList<TagDefinition> definitions() const;
};
