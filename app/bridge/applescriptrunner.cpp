#include "applescriptrunner.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

Q_LOGGING_CATEGORY(appleScriptLog, "com.velstrad.Tavorin.AppleScript")

namespace {
constexpr int automationRefused = -1743;
constexpr int applicationNotRunning = -600;
constexpr int summaryLines = 4;
constexpr int summaryCharacters = 300;

// The first `count` user-perceived characters of `text`.
QString leftGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    while (taken < count && finder.toNextBoundary() != -1)
        ++taken;
    return taken < count ? text : text.left(finder.position());
}
}

AppleScriptError AppleScriptError::failed(int code, const QString &message)
{
    return {Kind::failed, code, message};
}

AppleScriptError AppleScriptError::unexpectedResult(const QString &detail)
{
    return {Kind::unexpectedResult, 0, detail};
}

AppleScriptError AppleScriptError::notAuthorised() { return {Kind::notAuthorised, 0, {}}; }

AppleScriptError AppleScriptError::compileFailed() { return {Kind::compileFailed, 0, {}}; }

QString AppleScriptError::description() const
{
    switch (m_kind) {
    case Kind::failed:
        return QStringLiteral("Music returned error ") + QString::number(m_code)
            + QStringLiteral(": ") + m_text;
    case Kind::unexpectedResult:
        return QStringLiteral("Unexpected reply from Music: ") + m_text;
    case Kind::notAuthorised:
        return QStringLiteral("Tavorin isn't allowed to control Music: Music refused its commands. "
                              "Quit Music and try again; Tavorin starts it anew in this desktop session.");
    case Kind::compileFailed:
        return QStringLiteral("Internal error: an AppleScript failed to compile.");
    }
    return {};
}

bool isMissingValue(const AppleEventDescriptor &d)
{
    return d.descriptorType() == AppleEventDescriptor::typeType
        && d.typeCodeValue() == AppleEventDescriptor::missingValueCode;
}

QList<AppleEventDescriptor> listItems(const AppleEventDescriptor &d)
{
    if (d.numberOfItems() < 1)
        return {};
    // Positions 1 to numberOfItems() all yield an item, so the items are the descriptor's
    // own list: shared, not copied one by one (a library reply holds millions).
    return d.items();
}

QString stringOrEmpty(const AppleEventDescriptor &d)
{
    if (isMissingValue(d))
        return {};
    return d.stringValue().value_or(QString());
}

std::optional<QDateTime> optionalDate(const AppleEventDescriptor &d)
{
    if (isMissingValue(d))
        return std::nullopt;
    return d.dateValue();
}

int integerOrZero(const AppleEventDescriptor &d)
{
    return isMissingValue(d) ? 0 : d.int32Value();
}

double realOrZero(const AppleEventDescriptor &d)
{
    return isMissingValue(d) ? 0.0 : d.doubleValue();
}

bool booleanOrFalse(const AppleEventDescriptor &d)
{
    return isMissingValue(d) ? false : d.booleanValue();
}

QString fourCharString(const AppleEventDescriptor &d)
{
    return AppleEventDescriptor::fourCharString(d.enumCodeValue());
}

ReplyColumns replyColumns(const AppleEventDescriptor &reply)
{
    ReplyColumns columns;
    AppleEventDescriptor::ItemReader items(reply);
    columns.reserve(std::size_t(items.size()));
    while (!items.atEnd())
        columns.emplace_back(items.next());
    return columns;
}

bool sameLength(const ReplyColumns &columns)
{
    return std::all_of(columns.begin(), columns.end(), [&](const auto &column) {
        return column.size() == columns.front().size();
    });
}

AppleScriptRunner::AppleScriptRunner()
    : m_queue(new QThreadPool)
{
    m_queue->setObjectName(QStringLiteral("Tavorin.AppleScript"));
    m_queue->setMaxThreadCount(1);
    m_queue->setExpiryTimeout(-1);
}

AppleScriptRunner::~AppleScriptRunner()
{
    // A static destructor: the process is ending. A script blocked on a player that will
    // never answer must not hold the exit, so a busy pool is left behind, not waited for.
    m_closing->store(true);
    if (m_queue->waitForDone(0))
        delete m_queue;
}

bool AppleScriptRunner::shutDown(std::chrono::milliseconds deadline)
{
    m_closing->store(true);
    if (!m_queue->waitForDone(int(deadline.count())))
        return false;
    // Every run has its outcome now, but its caller resumes from the event loop, which
    // has ended: the outcomes are handed over here, so that no caller stays suspended
    // at exit. Runs they start meanwhile fail at once.
    for (int round = 0; m_inFlight.load() > 0 && round < 100; ++round)
        QCoreApplication::sendPostedEvents();
    return true;
}

AppleScriptError AppleScriptRunner::quitting()
{
    return AppleScriptError::failed(-128, QStringLiteral("Tavorin is quitting."));
}

AppleScriptRunner &AppleScriptRunner::shared()
{
    static AppleScriptRunner instance;
    return instance;
}

void AppleScriptRunner::setHost(std::shared_ptr<ScriptHost> host)
{
    QMutexLocker lock(&m_hostMutex);
    m_host = std::move(host);
}

std::shared_ptr<ScriptHost> AppleScriptRunner::host() const
{
    QMutexLocker lock(&m_hostMutex);
    return m_host;
}

QString AppleScriptRunner::quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString AppleScriptRunner::summary(const QString &source)
{
    static const QRegularExpression lineBreak(
        QStringLiteral("\\r\\n|[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    QStringList lines = source.split(lineBreak, Qt::SkipEmptyParts);
    if (lines.size() > summaryLines)
        lines.resize(summaryLines);
    return leftGraphemes(lines.join(QStringLiteral(" \u23CE ")), summaryCharacters);
}

AppleEventDescriptor AppleScriptRunner::execute(const std::shared_ptr<ScriptHost> &host,
                                                const QString &source)
{
    ScriptResult result = host
        ? host->runScript(source)
        : ScriptResult(std::unexpected(ScriptError{
            applicationNotRunning, QStringLiteral("Music isn't running (no script host installed).")}));
    if (result)
        return std::move(*result);

    const ScriptError &error = result.error();
    const QString message = error.message.isEmpty() ? QStringLiteral("unknown error") : error.message;
    qCCritical(appleScriptLog).noquote().nospace()
        << "AppleScript error " << error.number << ": " << message
        << " \u00B7 script: " << summary(source);
    if (error.number == automationRefused)
        throw AppleScriptError::notAuthorised();
    throw AppleScriptError::failed(error.number, message);
}
