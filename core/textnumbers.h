#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Numbers for the distinct texts met in a pass over a large list (artists, albums), in
// the order first met; texts are compared exactly. Open addressing over qHash(), with the
// distinct texts copied into one buffer: a QHash keyed by text costs far more per look-up,
// as every check of a known text reads it wherever its first owner keeps it.
class TextNumbers
{
public:
    // The text's number, given a new one when the text is new.
    quint32 numberOf(QStringView text);
    [[nodiscard]] std::optional<quint32> find(QStringView text) const;

    [[nodiscard]] qsizetype size() const { return qsizetype(m_spans.size()); }
    // Valid until the next new text.
    [[nodiscard]] QStringView text(quint32 number) const
    {
        const Span &span = m_spans[number];
        return QStringView(m_buffer).sliced(span.at, span.size);
    }

    [[nodiscard]] size_t memoryUsage() const;

private:
    struct Span
    {
        qsizetype at = 0;
        qsizetype size = 0;
    };
    struct Slot
    {
        size_t hash = 0;
        quint32 number = 0; // number + 1; 0: free
    };

    std::optional<quint32> find(QStringView text, size_t hash) const;
    void place(size_t hash, quint32 number);

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    QString m_buffer;
    std::vector<Span> m_spans;
};
