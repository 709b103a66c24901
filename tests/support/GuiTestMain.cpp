// Test entry point for windows and dialogs: a QApplication on the offscreen platform unless the
// caller chose another one.
#include "TestIsolation.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    TestIsolation isolation;
    if (!isolation.IsReady())
        return 2;
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
