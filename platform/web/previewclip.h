#pragma once

#include <QByteArray>
#include <QString>

// The preview clip the catalogue stand-in serves for every song: about 30 seconds of a
// soft tone, as AAC in an M4A file when the build could make one (with Debian's ffmpeg),
// else as a WAV file made here.
namespace PreviewClip {

struct Clip
{
    QByteArray data;
    QByteArray contentType; // "audio/mp4" or "audio/wav"
    QString extension;      // "m4a" or "wav"
};

[[nodiscard]] const Clip &clip();
// A mono 16-bit WAV of a sine tone.
[[nodiscard]] QByteArray wav(double seconds, double frequency, int sampleRate = 22050);

} // namespace PreviewClip
