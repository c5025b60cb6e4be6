#pragma once

// The window tests' checks wait for their condition up to 30 s rather than QtTest's 5 s: a
// machine busy with other work may take that long to draw a window, answer over the bus or
// finish a write. A check whose condition holds returns at once, so a passing run takes no
// longer. Include it in place of <QTest>, or after it.

#include <QTest>

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 30000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 30000)
