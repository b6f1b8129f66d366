// The tests' main: googletest's, unless the program is started as a drawing worker, which
// an audit run inside a test does with the test's own program.
#include "svg/core/draw_worker.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (IsDrawWorkerCall(argc, argv))
        return RunDrawWorker(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
