#include "appleeventdescriptor.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>

#include <cmath>

namespace {
const QList<AppleEventDescriptor> &emptyItems()
{
    static const QList<AppleEventDescriptor> empty;
    return empty;
}
constexpr quint8 serialVersion = 1;
constexpr int maxDepth = 64;
}

AppleEventDescriptor::AppleEventDescriptor()
    : m_type(typeNull)
{
}

AppleEventDescriptor AppleEventDescriptor::missingValue() { return typeCode(missingValueCode); }

AppleEventDescriptor AppleEventDescriptor::text(const QString &value)
{
    AppleEventDescriptor d;
    d.m_type = typeText;
    d.m_text = value;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::integer(qint32 value)
{
    AppleEventDescriptor d;
    d.m_type = typeInteger;
    d.m_integer = value;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::real(double value)
{
    AppleEventDescriptor d;
    d.m_type = typeReal;
    d.m_real = value;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::boolean(bool value)
{
    AppleEventDescriptor d;
    d.m_type = typeBoolean;
    d.m_integer = value ? 1 : 0;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::date(const QDateTime &value)
{
    AppleEventDescriptor d;
    d.m_type = typeDate;
    d.m_integer = value.toMSecsSinceEpoch();
    return d;
}

AppleEventDescriptor AppleEventDescriptor::enumerated(quint32 code)
{
    AppleEventDescriptor d;
    d.m_type = typeEnumerated;
    d.m_code = code;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::typeCode(quint32 code)
{
    AppleEventDescriptor d;
    d.m_type = typeType;
    d.m_code = code;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::data(const QByteArray &bytes)
{
    AppleEventDescriptor d;
    d.m_type = typeData;
    d.m_data = bytes;
    return d;
}

AppleEventDescriptor AppleEventDescriptor::list(QList<AppleEventDescriptor> items)
{
    AppleEventDescriptor d;
    d.m_type = typeList;
    d.m_items = std::make_shared<const QList<AppleEventDescriptor>>(std::move(items));
    return d;
}

quint32 AppleEventDescriptor::typeCodeValue() const
{
    return (m_type == typeType || m_type == typeEnumerated) ? m_code : 0;
}

quint32 AppleEventDescriptor::enumCodeValue() const
{
    return (m_type == typeType || m_type == typeEnumerated) ? m_code : 0;
}

const QList<AppleEventDescriptor> &AppleEventDescriptor::items() const
{
    return m_items ? *m_items : emptyItems();
}

qsizetype AppleEventDescriptor::numberOfItems() const { return items().size(); }

std::optional<AppleEventDescriptor> AppleEventDescriptor::descriptorAtIndex(qsizetype index) const
{
    const auto &all = items();
    if (index < 1 || index > all.size())
        return std::nullopt;
    return all.at(index - 1);
}

std::optional<QString> AppleEventDescriptor::stringValue() const
{
    switch (m_type) {
    case typeText:
        return m_text;
    case typeInteger:
        return QString::number(m_integer);
    case typeReal:
        return QString::number(m_real, 'g', 15);
    case typeBoolean:
        return m_integer ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return std::nullopt;
    }
}

qint32 AppleEventDescriptor::int32Value() const
{
    switch (m_type) {
    case typeInteger:
    case typeBoolean:
        return qint32(m_integer);
    case typeReal:
        if (!std::isfinite(m_real))
            return 0;
        return qint32(qBound(-2147483648.0, std::round(m_real), 2147483647.0));
    case typeText: {
        bool ok = false;
        const double v = m_text.trimmed().toDouble(&ok);
        return ok ? qint32(qBound(-2147483648.0, std::round(v), 2147483647.0)) : 0;
    }
    default:
        return 0;
    }
}

double AppleEventDescriptor::doubleValue() const
{
    switch (m_type) {
    case typeInteger:
    case typeBoolean:
        return double(m_integer);
    case typeReal:
        return m_real;
    case typeText: {
        bool ok = false;
        const double v = m_text.trimmed().toDouble(&ok);
        return ok ? v : 0.0;
    }
    default:
        return 0.0;
    }
}

bool AppleEventDescriptor::booleanValue() const
{
    switch (m_type) {
    case typeBoolean:
    case typeInteger:
        return m_integer != 0;
    case typeReal:
        return m_real != 0.0;
    case typeText:
        return m_text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

std::optional<QDateTime> AppleEventDescriptor::dateValue() const
{
    if (m_type != typeDate)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(m_integer, Qt::UTC);
}

QByteArray AppleEventDescriptor::dataValue() const
{
    return m_type == typeData ? m_data : QByteArray();
}

QString AppleEventDescriptor::fourCharString(quint32 code)
{
    const char bytes[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    return QString::fromUtf8(bytes, 4);
}

quint32 AppleEventDescriptor::fourCharCode(const QString &text)
{
    quint32 result = 0;
    for (const char byte : text.toUtf8())
        result = (result << 8) + quint8(byte);
    return result;
}

namespace {
void write(QDataStream &out, const AppleEventDescriptor &d)
{
    const quint32 type = d.descriptorType();
    out << type;
    switch (type) {
    case AppleEventDescriptor::typeText:
        out << *d.stringValue();
        break;
    case AppleEventDescriptor::typeInteger:
        out << d.int32Value();
        break;
    case AppleEventDescriptor::typeReal:
        out << d.doubleValue();
        break;
    case AppleEventDescriptor::typeBoolean:
        out << d.booleanValue();
        break;
    case AppleEventDescriptor::typeDate:
        out << d.dateValue()->toMSecsSinceEpoch();
        break;
    case AppleEventDescriptor::typeEnumerated:
    case AppleEventDescriptor::typeType:
        out << d.typeCodeValue();
        break;
    case AppleEventDescriptor::typeData:
        out << d.dataValue();
        break;
    case AppleEventDescriptor::typeList:
        out << qint64(d.numberOfItems());
        for (const auto &item : d.items())
            write(out, item);
        break;
    default:
        break;
    }
}

std::optional<AppleEventDescriptor> read(QDataStream &in, int depth)
{
    if (depth > maxDepth)
        return std::nullopt;
    quint32 type = 0;
    in >> type;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    std::optional<AppleEventDescriptor> result;
    switch (type) {
    case AppleEventDescriptor::typeNull:
        result = AppleEventDescriptor();
        break;
    case AppleEventDescriptor::typeText: {
        QString s;
        in >> s;
        result = AppleEventDescriptor::text(s);
        break;
    }
    case AppleEventDescriptor::typeInteger: {
        qint32 v = 0;
        in >> v;
        result = AppleEventDescriptor::integer(v);
        break;
    }
    case AppleEventDescriptor::typeReal: {
        double v = 0;
        in >> v;
        result = AppleEventDescriptor::real(v);
        break;
    }
    case AppleEventDescriptor::typeBoolean: {
        bool v = false;
        in >> v;
        result = AppleEventDescriptor::boolean(v);
        break;
    }
    case AppleEventDescriptor::typeDate: {
        qint64 ms = 0;
        in >> ms;
        result = AppleEventDescriptor::date(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        break;
    }
    case AppleEventDescriptor::typeEnumerated:
    case AppleEventDescriptor::typeType: {
        quint32 c = 0;
        in >> c;
        result = type == AppleEventDescriptor::typeType ? AppleEventDescriptor::typeCode(c)
                                                        : AppleEventDescriptor::enumerated(c);
        break;
    }
    case AppleEventDescriptor::typeData: {
        QByteArray bytes;
        in >> bytes;
        result = AppleEventDescriptor::data(bytes);
        break;
    }
    case AppleEventDescriptor::typeList: {
        qint64 count = 0;
        in >> count;
        if (count < 0 || count > (qint64(1) << 28))
            return std::nullopt;
        QList<AppleEventDescriptor> items;
        items.reserve(qsizetype(qMin<qint64>(count, 1 << 20)));
        for (qint64 i = 0; i < count; ++i) {
            auto item = read(in, depth + 1);
            if (!item)
                return std::nullopt;
            items.append(std::move(*item));
        }
        result = AppleEventDescriptor::list(std::move(items));
        break;
    }
    default:
        return std::nullopt;
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return result;
}
} // namespace

QByteArray AppleEventDescriptor::serialize() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << serialVersion;
    write(out, *this);
    return bytes;
}

std::optional<AppleEventDescriptor> AppleEventDescriptor::deserialize(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 version = 0;
    in >> version;
    if (version != serialVersion)
        return std::nullopt;
    auto result = read(in, 0);
    if (!result || !in.atEnd())
        return std::nullopt;
    return result;
}

bool operator==(const AppleEventDescriptor &a, const AppleEventDescriptor &b)
{
    if (a.m_type != b.m_type || a.m_code != b.m_code || a.m_text != b.m_text
        || a.m_integer != b.m_integer || a.m_data != b.m_data)
        return false;
    if (!(a.m_real == b.m_real || (std::isnan(a.m_real) && std::isnan(b.m_real))))
        return false;
    return a.items() == b.items();
}

QDebug operator<<(QDebug debug, const AppleEventDescriptor &d)
{
    QDebugStateSaver saver(debug);
    debug.nospace();
    if (d.isList()) {
        debug << '{';
        bool first = true;
        for (const auto &item : d.items()) {
            if (!first)
                debug << ", ";
            first = false;
            debug << item;
        }
        return debug << '}';
    }
    if (d.isMissingValue())
        return debug << "missing value";
    if (auto s = d.stringValue())
        return debug << AppleEventDescriptor::fourCharString(d.descriptorType()) << ':' << *s;
    return debug << AppleEventDescriptor::fourCharString(d.descriptorType()) << ':'
                 << AppleEventDescriptor::fourCharString(d.typeCodeValue());
}
