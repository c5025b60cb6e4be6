/*
 * Supplies the main() that runs the QML tests with a ColumnTestSetup object.
 */
#include "columntestsetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(ui_column, ColumnTestSetup)
