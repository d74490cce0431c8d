// The file types the save dialog offers, from the page's `filters` option.
#include <gtest/gtest.h>

#include "host/save_filters.hpp"

using namespace vebo;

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
