// The record of saves in progress: it names the hidden file of each running save and nothing
// else, and the next start removes only what it names that still is such a file (never a link,
// a folder or a file under another name). A quit stops every save and removes its hidden file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/saves_in_progress.hpp"
#include "support/test_app.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

// Follows the record of running saves through three moments: saves that begin and end, a quit that
// stops them, and the next start, which clears what was left. SavesInProgress holds the path of
// the record and a map from id to save, so each test that uses it sets the path before the first
// call. A save begins first and its hidden file is noted afterwards; the tests then read the JSON
// back and compare its list with what is on the disk.
const std::string kHidden = ".vebo-write-0123456789abcdef";

// With the last argument false, a missing or broken record gives a discarded value instead of an
// exception from the parser.
json record_of(const fs::path& record) {
    std::ifstream in(record);
    return json::parse(in, nullptr, false);
}

fs::path make_file(const fs::path& path) {
    std::ofstream(path) << "part of a save";
    return path;
}

TEST(SavesInProgress, RecordsTheHiddenFileOfEachRunningSave) {
    const fs::path dir = fresh_temp_dir("vebo-saves-");
    SavesInProgress saves;
    saves.record = dir / kSavesRecordName;

    auto first = begin_save(saves, "a");
    ASSERT_TRUE(first);
    EXPECT_FALSE(begin_save(saves, "a")) << "an id that runs already";
    ASSERT_TRUE(begin_save(saves, "b"));
    note_hidden_file(saves, "a", (dir / ".vebo-write-000000000000000a").string());
    note_hidden_file(saves, "b", (dir / ".vebo-write-000000000000000b").string());
    EXPECT_EQ(record_of(saves.record)["hidden"].size(), 2u);

    end_save(saves, "a");
    EXPECT_EQ(record_of(saves.record), json({{"hidden", {(dir / ".vebo-write-000000000000000b").string()}}}));

    // An id that has ended can no longer be stopped. For "b" the call raises the stop flag but
    // leaves the save in the map, or at() below would throw.
    EXPECT_FALSE(stop_save(saves, "a"));
    EXPECT_TRUE(stop_save(saves, "b"));
    EXPECT_TRUE(saves.saves.at("b")->stop);
    fs::remove_all(dir);
}

TEST(SavesInProgress, AQuitStopsEverySaveAndRemovesItsHiddenFile) {
    const fs::path dir = fresh_temp_dir("vebo-saves-");
    SavesInProgress saves;
    saves.record = dir / kSavesRecordName;
    auto running = begin_save(saves, "a");
    const fs::path hidden = make_file(dir / kHidden);
    note_hidden_file(saves, "a", hidden.string());

    stop_all_saves(saves);
    // The handle returned by begin_save shows the flag that the quit raised later, so whoever runs
    // the save can watch it.
    EXPECT_TRUE(running->stop);
    EXPECT_FALSE(fs::exists(hidden));
    EXPECT_EQ(record_of(saves.record)["hidden"], json::array());
    EXPECT_FALSE(begin_save(saves, "b")) << "a save starting while the app quits";
    fs::remove_all(dir);
}

TEST(SavesInProgress, AtStartRemovesOnlyTheRecordedHiddenFiles) {
    const fs::path dir = fresh_temp_dir("vebo-saves-");
    const fs::path record = dir / kSavesRecordName;
    const fs::path left = make_file(dir / kHidden);
    const fs::path unrecorded = make_file(dir / ".vebo-write-fedcba9876543210");
    const fs::path other_name = make_file(dir / "relatório.pdf");
    const fs::path upper_hex = make_file(dir / ".vebo-write-0123456789ABCDEF");
    const fs::path target = make_file(dir / "target.txt");
    const fs::path link = dir / ".vebo-write-1111111111111111";
    fs::create_symlink(target, link);
    const fs::path folder = dir / ".vebo-write-2222222222222222";
    fs::create_directory(folder);
    // Eight entries are listed and only the first is removed. The others are an ordinary name, a
    // name with upper-case hex digits, a link, a folder, a bare name without its folder, a number
    // and a path where nothing exists. The file in unrecorded has a fitting name but stays,
    // because no entry names it.
    std::ofstream(record) << json{{"hidden",
                                   {left.string(), other_name.string(), upper_hex.string(), link.string(), folder.string(),
                                    kHidden, 42, (dir / ".vebo-write-3333333333333333").string()}}}
                                 .dump();

    EXPECT_EQ(remove_left_saves(record), 1u);
    EXPECT_FALSE(fs::exists(left));
    for (const auto& kept : {unrecorded, other_name, upper_hex, target, folder}) EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(link));
    // The list ends up empty even though some of the things it named were kept, so the next start
    // does not meet them again.
    EXPECT_EQ(record_of(record)["hidden"], json::array());
    fs::remove_all(dir);
}

TEST(SavesInProgress, ADamagedOrMissingRecordRemovesNothing) {
    const fs::path dir = fresh_temp_dir("vebo-saves-");
    const fs::path record = dir / kSavesRecordName;
    const fs::path hidden = make_file(dir / kHidden);
    EXPECT_EQ(remove_left_saves(record), 0u);
    EXPECT_FALSE(fs::exists(record));
    // The first text names a file that exists but breaks off before its closing quote, the second
    // is valid JSON of the wrong shape and the third is empty. Each is replaced by a record with
    // an empty list.
    for (const std::string& text : {std::string("{\"hidden\": [\"") + hidden.string(), std::string("[1,2]"), std::string("")}) {
        std::ofstream(record) << text;
        EXPECT_EQ(remove_left_saves(record), 0u) << text;
        EXPECT_EQ(record_of(record)["hidden"], json::array()) << text;
    }
    EXPECT_TRUE(fs::exists(hidden));
    fs::remove_all(dir);
}

}  // namespace
