// Reading a file that may have been replaced by something else, and keeping a damaged one aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "host/regular_file.hpp"
#include "host/set_aside.hpp"
#include "support/test_app.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

// Builds odd directory entries in a fresh temporary folder and checks two helpers on them: a read
// held to a byte limit, and the setting aside of an entry under a new name. Folder makes its
// directory when constructed and removes it with its contents when destroyed, so a test cleans up
// even when a fatal assertion returns early. Its put writes a file and returns the path, which
// lets the call be nested in another one.
struct Folder {
    fs::path dir = fresh_temp_dir("vebo-regular-");
    ~Folder() { fs::remove_all(dir); }
    fs::path put(const std::string& name, const std::string& text) const {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
};

// Each must answer at once: a pipe without a writer and /dev/zero included.
TEST(RegularFile, ReadsOnlyRegularFilesAndNeverPastTheBound) {
    Folder f;
    f.put("small", "dark\n");
    f.put("over", std::string(65, 'x'));
    f.put("exact", std::string(64, 'x'));
    // The stream in put is a temporary, closed before put returns, so resize_file extends an empty
    // file that is already on the disk.
    fs::resize_file(f.put("sparse", ""), 100ull << 20);  // 100 MB with nothing on the disk
    fs::create_symlink("/dev/zero", f.dir / "zero");
    ASSERT_EQ(mkfifo((f.dir / "fifo").c_str(), 0600), 0);
    fs::create_directories(f.dir / "folder");
    fs::create_symlink(f.dir / "gone", f.dir / "dangling");
    struct Row {
        const char* name;
        PastBound past;
        FileRefusal refusal;
        std::string bytes;
        bool cut = false;
    };
    // The bound is 64 bytes: "exact" holds 64 and comes back whole, while "over" holds 65 and is
    // either refused with no bytes or reduced to its first 64 with cut set. Rows without a fifth
    // value expect cut to be false.
    const std::vector<Row> rows = {
        {"small", PastBound::refuse, FileRefusal::none, "dark\n"},
        {"exact", PastBound::refuse, FileRefusal::none, std::string(64, 'x')},
        {"over", PastBound::refuse, FileRefusal::too_large, ""},
        {"over", PastBound::cut, FileRefusal::none, std::string(64, 'x'), true},
        {"sparse", PastBound::refuse, FileRefusal::too_large, ""},
        {"sparse", PastBound::cut, FileRefusal::none, std::string(64, '\0'), true},
        {"zero", PastBound::cut, FileRefusal::not_regular, ""},
        {"fifo", PastBound::cut, FileRefusal::not_regular, ""},
        {"folder", PastBound::refuse, FileRefusal::folder, ""},
        {"dangling", PastBound::refuse, FileRefusal::missing, ""},
        {"none", PastBound::refuse, FileRefusal::missing, ""},
    };
    for (const auto& row : rows) {
        FileRead read = read_regular_file((f.dir / row.name).string(), 64, row.past);
        EXPECT_EQ(read.refusal, row.refusal) << row.name;
        EXPECT_EQ(read.bytes, row.bytes) << row.name;
        EXPECT_EQ(read.cut, row.cut) << row.name;
    }
    // size gives the full length of the file, 104857600 bytes, even though only 64 were returned.
    EXPECT_EQ(read_regular_file((f.dir / "sparse").string(), 64, PastBound::cut).size, 100ull << 20);
}

// Moved or given a second name, the damaged thing is never opened: a pipe or a link to a
// device goes aside as it is.
TEST(SetAside, KeepsTheDamagedThingUnderAFreshName) {
    Folder f;
    fs::create_symlink("/dev/zero", f.dir / "zero");
    ASSERT_EQ(mkfifo((f.dir / "fifo").c_str(), 0600), 0);
    f.put("file", "x");

    auto moved = keep_aside(f.dir / "zero", Aside::move);
    ASSERT_TRUE(moved) << moved.error();
    // symlink_status looks at the link itself; exists on the plain path would follow it and answer
    // for /dev/zero.
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.dir / "zero")));
    EXPECT_EQ(fs::read_symlink(*moved), "/dev/zero");
    EXPECT_TRUE(moved->filename().string().starts_with("zero.damaged-"));

    auto named = keep_aside(f.dir / "fifo", Aside::second_name);
    ASSERT_TRUE(named) << named.error();
    EXPECT_TRUE(fs::is_fifo(f.dir / "fifo")) << "left in place until its owner writes over it";
    EXPECT_TRUE(fs::is_fifo(*named));

    auto first = keep_aside(f.dir / "file", Aside::second_name);
    // second_name leaves "file" in place, so the same source can be named twice, and the two names
    // have to differ.
    auto second = keep_aside(f.dir / "file", Aside::second_name);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second) << "no copy is ever replaced";
}

}  // namespace
