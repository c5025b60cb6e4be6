#pragma once

// The window tests' checks wait for their condition up to 30 s rather than QtTest's 5 s: a
// machine busy with other work may take that long to draw a window, answer over the bus or
// finish a write. A check whose condition holds returns at once, so a passing run takes no
// longer. Include it in place of <QTest>, or after it.
//
// TAVORIN_TEST_PATIENCE multiplies that limit on a machine slower still (a whole number,
// 1 when unset): only a check that fails waits the longer.

#include <QTest>
#include <QtGlobal>

#include <algorithm>

namespace PatientWaits {

inline int factor()
{
    static const int read = [] {
        bool ok = false;
        const int n = qEnvironmentVariableIntValue("TAVORIN_TEST_PATIENCE", &ok);
        return ok && n > 1 ? std::min(n, 20) : 1;
    }();
    return read;
}

// How long a check waits for the app's reaction before it fails.
inline int limitMs() { return 30000 * factor(); }

} // namespace PatientWaits

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, PatientWaits::limitMs())
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, PatientWaits::limitMs())
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, PatientWaits::limitMs())
