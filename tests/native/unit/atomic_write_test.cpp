// Replacing a file whole: on a disk that fails, the old file stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "host/atomic_write.hpp"
#include "support/small_disk.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

// Writes a file, makes the disk fail, writes again, and checks both the errno value that
// write_atomically returns and that the old content can still be read. Each test mounts its own
// small disk and is skipped where that is not possible.
std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AtomicWrite, AFullDiskAnswersTheErrorAndKeepsTheOldFileWhole) {
    SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    const fs::path file = disk.dir() / "kept.json";
    ASSERT_EQ(write_atomically(file.string(), "the old content"), 0);
    disk.fill("filler");
    // 16 KiB would fit on an empty 64 KiB disk, so it is the filler that leaves no room.
    EXPECT_EQ(write_atomically(file.string(), std::string(16 * 1024, 'x')), ENOSPC);
    EXPECT_EQ(text_of(file), "the old content");
    std::size_t names = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(disk.dir())) ++names;
    // The two names are kept.json and filler; a third would be a leftover.
    EXPECT_EQ(names, 2u) << "the temporary file was left behind";
}

TEST(AtomicWrite, AReadOnlyDiskAnswersTheError) {
    SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    const fs::path file = disk.dir() / "kept.json";
    ASSERT_EQ(write_atomically(file.string(), "the old content"), 0);
    disk.make_read_only();
    EXPECT_EQ(write_atomically(file.string(), "new"), EROFS);
    EXPECT_EQ(text_of(file), "the old content");
}

}  // namespace
