#include "previewclip.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace PreviewClip {

namespace {

void appendLE32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLE16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

QByteArray wav(double seconds, double frequency, int sampleRate)
{
    const auto samples = quint32(seconds * sampleRate);
    QByteArray out;
    out.reserve(int(44 + samples * 2));
    out.append("RIFF");
    appendLE32(out, 36 + samples * 2);
    out.append("WAVEfmt ");
    appendLE32(out, 16);
    appendLE16(out, 1); // PCM
    appendLE16(out, 1); // mono
    appendLE32(out, quint32(sampleRate));
    appendLE32(out, quint32(sampleRate * 2));
    appendLE16(out, 2);
    appendLE16(out, 16);
    out.append("data");
    appendLE32(out, samples * 2);
    for (quint32 i = 0; i < samples; ++i) {
        const double t = double(i) / sampleRate;
        const double value = 0.2 * std::sin(2 * std::numbers::pi * frequency * t);
        appendLE16(out, quint16(qint16(value * 32767)));
    }
    return out;
}

const Clip &clip()
{
    static const Clip made = [] {
        QFile file(QStringLiteral(":/webstandin/preview.m4a"));
        if (file.open(QIODevice::ReadOnly))
            return Clip{file.readAll(), "audio/mp4", QStringLiteral("m4a")};
        return Clip{wav(30.0, 440.0), "audio/wav", QStringLiteral("wav")};
    }();
    return made;
}

} // namespace PreviewClip
