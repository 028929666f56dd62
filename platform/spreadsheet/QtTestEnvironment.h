// For the window tests of this folder: one QApplication for the whole test program (offscreen when no platform
// is set), created before the first test.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace platform::ss::testing {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "sheet-test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

inline const bool kRegistered = (::testing::AddGlobalTestEnvironment(new QtEnvironment), true);

} // namespace platform::ss::testing
