#include "shownname.h"

namespace ShownName {

QString oneLine(const QString &name)
{
    // A name from a web service or a tag is drawn in one line of a card, a row or a status,
    // where a line break would run over what lies below and a direction override would turn the
    // name (and what follows it) around: breaks and tabs become a space, other control
    // characters and the embedding, override and isolate marks go, and half of a surrogate
    // pair shows as the replacement character. Joiners and plain direction marks stay:
    // they only shape how a name of its own script reads.
    QString shown;
    shown.reserve(name.size());
    bool pendingSpace = false;
    const auto append = [&](QChar c) {
        if (pendingSpace && !shown.isEmpty())
            shown += u' ';
        pendingSpace = false;
        shown += c;
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            append(c);
            shown += name.at(++i);
            continue;
        }
        if (c.isSurrogate()) {
            append(QChar::ReplacementCharacter);
            continue;
        }
        const ushort code = c.unicode();
        if (c.isSpace()) {
            pendingSpace = true;
            continue;
        }
        const bool reorders = (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
        if (reorders || c.category() == QChar::Other_Control)
            continue;
        append(c);
    }
    return shown;
}

} // namespace ShownName
