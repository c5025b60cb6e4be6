#include "webmodule.h"

WebModule::WebModule(QString prefix, QObject *parent)
    : QObject(parent)
    , m_prefix(std::move(prefix))
{
}

void WebModule::clearFailure()
{
    m_failure.reset();
    m_failuresLeft = 0;
}

void WebModule::failWith(WebAnswer answer, int times)
{
    m_failure = std::move(answer);
    m_failuresLeft = times;
}

WebAnswer WebModule::take(const WebRequest &request)
{
    m_requests.append(request);
    emit requestSeen(request);
    WebAnswer result;
    if (m_failure) {
        result = *m_failure;
        if (m_failuresLeft > 0 && --m_failuresLeft == 0)
            m_failure.reset();
    } else {
        result = answer(request);
    }
    result.delayMs = qMax(result.delayMs, m_replyDelayMs);
    return result;
}
