#pragma once

#include <QString>

// Why a tag block or release marker write was refused. No message text: the Music
// writer words it for the user.
struct TagWriteError
{
    enum class Kind {
        invalidName,            // `name`: the offending entry's name as given
        tooLong,                // `length` the result would have, `limit` 255
        malformedExistingBlock, // the Comments hold a block that cannot be rewritten safely
    };

    Kind kind = Kind::malformedExistingBlock;
    QString name;
    qsizetype length = 0;
    qsizetype limit = 0;

    [[nodiscard]] static TagWriteError invalidName(QString name)
    {
        return {Kind::invalidName, std::move(name), 0, 0};
    }
    [[nodiscard]] static TagWriteError tooLong(qsizetype length, qsizetype limit)
    {
        return {Kind::tooLong, {}, length, limit};
    }
    [[nodiscard]] static TagWriteError malformedExistingBlock()
    {
        return {Kind::malformedExistingBlock, {}, 0, 0};
    }

    [[nodiscard]] bool operator==(const TagWriteError &other) const = default;
};
