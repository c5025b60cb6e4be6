/*
 * Turns inline Markdown into styled text and hands addresses to the desktop. One left-to-right
 * scan copies characters out escaped; at a marker with a usable closing partner it writes the tag
 * and jumps past the span. Bold, italic and link labels go through the same scan again, code spans
 * do not. Addresses that arrive as text are checked for scheme and host before they are opened,
 * while URLs built by the app go straight through.
 */
#include "helptext.h"

#include "desktopopener.h"

#include <QQmlEngine>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A span of inline Markdown: the text between the markers, or nothing when the closing
// marker is missing (the markers then stay as typed).
qsizetype closing(const QString &text, qsizetype from, QStringView marker)
{
    const qsizetype end = text.indexOf(marker, from);
    // An end equal to from would be an empty span, so it counts as unclosed: for "****" the search
    // from 2 finds 2 and gives -1, and the stars are drawn.
    return end > from ? end : -1;
}

} // namespace

HelpText *HelpText::create(QQmlEngine *, QJSEngine *)
{
    static auto *instance = new HelpText;
    // The instance is static and handed out again on later calls, so the QML engine must not
    // delete it.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

QString HelpText::escaped(const QString &plain)
{
    return plain.toHtmlEscaped();
}

bool HelpText::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"https" || scheme == u"http");
}

QString HelpText::styled(const QString &markdown)
{
    QString out;
    out.reserve(markdown.size() + 32);
    qsizetype i = 0;
    const qsizetype n = markdown.size();
    // With "a **b** c" the scan copies "a ", finds the closing stars at 5, writes <b>b</b> and
    // goes on at 7. An unclosed marker falls through to the escaping below and moves on by one
    // character.
    while (i < n) {
        const QChar c = markdown.at(i);
        if (c == u'`') {
            const qsizetype end = closing(markdown, i + 1, u"`");
            if (end > 0) {
                // The content is escaped but not scanned again, so stars and brackets inside code
                // stay literal.
                out += u"<tt>"_s + markdown.mid(i + 1, end - i - 1).toHtmlEscaped() + u"</tt>"_s;
                i = end + 1;
                continue;
            }
        } else if (c == u'*' && i + 1 < n && markdown.at(i + 1) == u'*') {
            const qsizetype end = closing(markdown, i + 2, u"**");
            if (end > 0) {
                out += u"<b>"_s + styled(markdown.mid(i + 2, end - i - 2)) + u"</b>"_s;
                i = end + 2;
                continue;
            }
        } else if (c == u'*' && i + 1 < n && !markdown.at(i + 1).isSpace()) {
            const qsizetype end = closing(markdown, i + 1, u"*");
            if (end > 0 && !markdown.at(end - 1).isSpace()) {
                out += u"<i>"_s + styled(markdown.mid(i + 1, end - i - 1)) + u"</i>"_s;
                i = end + 1;
                continue;
            }
        } else if (c == u'[') {
            static const QRegularExpression link(QStringLiteral(R"(\[([^\]]+)\]\(([^()\s]+)\))"));
            // The match must start at this bracket. A link found further on would make the jump by
            // its length skip the wrong text.
            const QRegularExpressionMatch m = link.match(markdown, i, QRegularExpression::NormalMatch,
                                                         QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                // Strict parsing makes a malformed address invalid, so it ends as a plain label.
                const QUrl url(m.captured(2), QUrl::StrictMode);
                const QString label = styled(m.captured(1));
                // Only a web address becomes a link; any other target shows its label alone.
                if (isWebAddress(url))
                    // In the accent colour: the rich text's own link blue is too dark on the cards.
                    out += u"<a href=\""_s + url.toString(QUrl::FullyEncoded).toHtmlEscaped()
                        + u"\" style=\"color:#0a84ff\">"_s + label + u"</a>"_s;
                else
                    out += label;
                i += m.capturedLength();
                continue;
            }
        }
        if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (c == u'&')
            out += u"&amp;";
        else if (c == u'"')
            out += u"&quot;";
        else
            out += c;
        ++i;
    }
    return out;
}

bool HelpText::openLink(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebAddress(url))
        return false;
    openOwn(url);
    return true;
}

void HelpText::openOwn(const QUrl &url)
{
    DesktopOpener::open(url);
}
