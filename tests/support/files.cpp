/*
 * Test helpers that switch the working directory for one scope and create empty files.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

// getcwd with a null buffer allocates the path; the destructor frees it after changing back.
InDirectory::InDirectory(const std::string& dir) : old_(getcwd(nullptr, 0)) {
    EXPECT_EQ(chdir(dir.c_str()), 0);
}

InDirectory::~InDirectory() {
    EXPECT_EQ(chdir(old_), 0);
    std::free(old_);
}

void make_files(const TempDir& dir, const std::vector<std::string>& files) {
    for (const std::string& f : files)
        ASSERT_TRUE(write_file(dir / f, {}));
}
