/*
 * In headless mode, show_startup_error prints its printf-style message as one line on standard
 * error. A null string argument prints as nothing, and a long message is cut to 1023 characters.
 */
#include "app/startup_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StartupError, FormatsCutsAndWritesOneLine) {
    headless = true;
    testing::internal::CaptureStderr();
    show_startup_error("Cannot start at shot '%s'", "intro");
    show_startup_error("Cannot read the game files in %s", nullptr);
    show_startup_error("%s", std::string(2000, 'y').c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Cannot start at shot 'intro'\nCannot read the game files in \n" +
                       std::string(1023, 'y') + "\n");
}

}  // namespace
