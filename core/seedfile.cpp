/*
 * Loads tags and presets from a JSON document, all or nothing: one missing or wrongly typed
 * required value rejects the whole document. load() reads the bytes and names the stage that
 * failed, decode() checks the top level and hands each array element to the decoder for its type,
 * and definitions() then turns the loaded tags into a filtered list.
 */
#include "seedfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

// An empty array gives an empty list, whereas a missing key arrives as an undefined value and
// gives nothing. One element of another type, as in ["a", 1], fails the whole list.
std::optional<QStringList> stringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        result.append(item.toString());
    }
    return result;
}

// Every element must decode; one that does not fails the whole array.
template<typename T, typename Decode>
std::optional<QList<T>> objectList(const QJsonValue &value, Decode decode)
{
    if (!value.isArray())
        return std::nullopt;
    QList<T> result;
    for (const QJsonValue item : value.toArray()) {
        // toObject() gives an empty object when the item is something else, so decoding before the
        // isObject() test does no harm; that test still rejects the item should a decoder accept
        // an empty object.
        std::optional<T> decoded = decode(item.toObject());
        if (!item.isObject() || !decoded)
            return std::nullopt;
        result.append(std::move(*decoded));
    }
    return result;
}

std::optional<SeedFile::Tag> decodeTag(const QJsonObject &object)
{
    const QJsonValue section = object.value(u"section");
    const QJsonValue name = object.value(u"name");
    const QJsonValue definition = object.value(u"definition");
    const QJsonValue shownByDefault = object.value(u"shownByDefault");
    const std::optional<QStringList> appleGenres = stringList(object.value(u"appleGenres"));
    const QJsonValue group = object.value(u"group");
    if (!section.isString() || !name.isString() || !definition.isString()
        || !shownByDefault.isBool() || !appleGenres)
        return std::nullopt;
    // The group is the one optional value: a missing key and an explicit null both end up as no
    // group, but a value such as 5 rejects the tag.
    if (!group.isUndefined() && !group.isNull() && !group.isString())
        return std::nullopt;
    return SeedFile::Tag{
        section.toString(),
        name.toString(),
        definition.toString(),
        shownByDefault.toBool(),
        *appleGenres,
        group.isString() ? std::optional(group.toString()) : std::nullopt,
    };
}

std::optional<SeedFile::Preset> decodePreset(const QJsonObject &object)
{
    const QJsonValue name = object.value(u"name");
    const QJsonValue shownByDefault = object.value(u"shownByDefault");
    const QJsonValue recipe = object.value(u"recipe");
    if (!name.isString() || !shownByDefault.isBool() || !recipe.isString())
        return std::nullopt;
    return SeedFile::Preset{name.toString(), shownByDefault.toBool(), recipe.toString()};
}

} // namespace

// The leading ":/" makes QFile read from the Qt resources built into the program, not from disk.
QString SeedFile::resourcePath()
{
    return u":/tavorin/tags.json"_qs;
}

std::expected<SeedFile, SeedFile::LoadError> SeedFile::load()
{
    return load(resourcePath());
}

std::expected<SeedFile, SeedFile::LoadError> SeedFile::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::unexpected(LoadError::fileNotFound);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(LoadError::unreadable);
    const QByteArray json = file.readAll();
    // readAll() has no way to report failure in its result, so a read cut short shows only in
    // error().
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(LoadError::unreadable);
    std::optional<SeedFile> decoded = decode(json);
    if (!decoded)
        return std::unexpected(LoadError::undecodable);
    return std::move(*decoded);
}

std::optional<SeedFile> SeedFile::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A top-level array also parses without error, hence the separate object test.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue source = object.value(u"source");
    const std::optional<QStringList> mvpSections = stringList(object.value(u"mvpSections"));
    const std::optional<QList<Tag>> tags = objectList<Tag>(object.value(u"tags"), decodeTag);
    const std::optional<QList<Preset>> presets =
        objectList<Preset>(object.value(u"presets"), decodePreset);
    if (!source.isString() || !mvpSections || !tags || !presets)
        return std::nullopt;
    return SeedFile{source.toString(), *mvpSections, *tags, *presets};
}

// Keeps the file's tag order, and a name listed twice comes out twice. Section names must match
// exactly: with mvpSections ["Mood"], a tag in "mood" is left out.
QList<TagDefinition> SeedFile::definitions() const
{
    QList<TagDefinition> result;
    for (const Tag &tag : tags) {
        if (mvpSections.contains(tag.section, Qt::CaseSensitive))
            result.append(TagDefinition{tag.name, tag.section, tag.definition, false, tag.group});
    }
    return result;
}
