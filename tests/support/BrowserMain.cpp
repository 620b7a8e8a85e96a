/*
 * Lets runWithWebViews decide first, so that browser children never reach GoogleTest.
 */
#include "support/Browser.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    return tarnovela::test::runWithWebViews(argc, argv, [&] {
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    });
}
