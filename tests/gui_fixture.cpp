// What the window tests share: a display, or a failure when there is none.
#include "gui_fixture.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct DisplayEnvironment : ::testing::Environment {
    void SetUp() override
    {
        setlocale(LC_ALL, "");
        int argc = 0;
        char** argv = nullptr;
        // a window test without a display fails; it never skips
        ASSERT_TRUE(gtk_init_check(&argc, &argv)) << "no X display: run under tests/run-with-x.sh";
    }
};

::testing::Environment* const Display = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

} // namespace
