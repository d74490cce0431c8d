// What the save dialog takes from the page: the file types of its `filters` option, and the folder it starts in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/save_filters.hpp"

using namespace vebo;

// Turns JSON filter lists into names with glob patterns, and picks a start folder from a candidate
// and a fallback. Each extension gains the prefix "*.", so "htm" becomes "*.htm", and a filter
// without a name is called after its pattern, as "*.md" is. The folder test makes real entries on
// the disk, because the choice depends on what the path turns out to be there.
TEST(SaveFilters, ReadsNamesAndExtensions) {
    const auto filters = save_filters(json::parse(R"([
        {"name": "JSON", "extensions": ["json"]},
        {"name": "Páginas", "extensions": ["html", "htm"]},
        {"extensions": ["md"]}
    ])"));
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].name, "JSON");
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.json"});
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.html", "*.htm"}));
    EXPECT_EQ(filters[2].name, "*.md");
}

// Two of the five entries remain. "Mistura" keeps "txt" and loses the number and the empty string,
// and the entry whose name is a number keeps its extension but is called "*.csv". "Vazia" is left
// without a pattern and drops out whole. An object or a null in place of the array gives an empty
// list.
TEST(SaveFilters, LeavesOutWhatIsNotOfTheShape) {
    const auto filters = save_filters(json::parse(R"([
        {"name": "Vazia", "extensions": [""]},
        {"name": "Mistura", "extensions": ["txt", 3, ""]},
        {"name": "Sem lista"},
        "json",
        {"name": 7, "extensions": ["csv"]}
    ])"));
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "Mistura");
    EXPECT_EQ(filters[0].patterns, std::vector<std::string>{"*.txt"});
    EXPECT_EQ(filters[1].name, "*.csv");
    EXPECT_TRUE(save_filters(json::object()).empty());
    EXPECT_TRUE(save_filters(nullptr).empty());
}

TEST(SaveStartFolder, TheUserFolderWhenItExistsElseHome) {
    // The process id in the name keeps test runs side by side from sharing this folder.
    const auto base = std::filesystem::temp_directory_path() / ("vebo-save-start-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "Documentos");
    std::ofstream(base / "ficheiro") << "x";
    const std::string home = "/home/ana";
    const struct {
        std::string user_folder;
        bool named;
        std::string expected;
    } rows[] = {
        {(base / "Documentos").string(), true, (base / "Documentos").string()},
        {(base / "Sumido").string(), true, home},  // named but not there
        {(base / "ficheiro").string(), true, home},  // not a folder
        {"", true, home},
        {"", false, home},  // the desktop names none
    };
    for (const auto& row : rows) {
        EXPECT_EQ(save_start_folder(row.named ? row.user_folder.c_str() : nullptr, home), row.expected) << row.user_folder;
    }
    std::filesystem::remove_all(base);
}
