// Test entry point for everything below the user interface: a QCoreApplication, so that event
// loops, timers and sockets work, and no widgets.
#include "TestIsolation.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TestIsolation isolation;
    if (!isolation.IsReady())
        return 2;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
