// UI test entry point: a widget application on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "render/headless.h"

int main(int argc, char** argv) {
    ledsign::PrepareHeadlessGui();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
