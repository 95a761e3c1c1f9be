// Test entry point: a headless GUI application, so fonts and images work in every suite.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "render/headless.h"

int main(int argc, char** argv) {
    ledsign::PrepareHeadlessGui();
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
