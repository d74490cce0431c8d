// The page's theme choice kept for the next start, and the colours the window starts in.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "host/theme_choice.hpp"
#include "support/small_disk.hpp"
#include "support/test_app.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

TEST(ThemeChoice, KeepsLightOrDarkAndForgetsTheRest) {
    const fs::path dir = fresh_temp_dir("vebo-theme-") / "not-yet-made";
    EXPECT_EQ(read_theme_choice(dir), std::nullopt) << "nothing kept yet";
    for (const char* choice : {"dark", "light"}) {
        ASSERT_TRUE(keep_theme_choice(dir, choice));
        EXPECT_EQ(read_theme_choice(dir), choice);
    }
    ASSERT_TRUE(keep_theme_choice(dir, std::nullopt));
    EXPECT_EQ(read_theme_choice(dir), std::nullopt) << "back to the desktop's";
    std::ofstream(dir / "window-theme") << "sepia\n";
    EXPECT_EQ(read_theme_choice(dir), std::nullopt) << "an unknown value counts as no choice";
    fs::remove_all(dir.parent_path());
}

// What is no theme choice of ours is moved aside unread, and the start goes on with none; a
// folder stays where it is (it may hold anything).
TEST(ThemeChoice, ADeviceAPipeOrAHugeFileIsMovedAside) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool moved;
    };
    const std::vector<Row> rows = {
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, true},
        {"pipe without a writer", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, true},
        {"100 MB file", [](const fs::path& f) { std::ofstream(f) << "dark\n"; fs::resize_file(f, 100ull << 20); }, true},
        {"folder", [](const fs::path& f) { fs::create_directories(f / "x"); }, false},
    };
    for (const auto& row : rows) {
        const fs::path dir = fresh_temp_dir("vebo-theme-");
        row.make(dir / "window-theme");
        EXPECT_EQ(read_theme_choice(dir), std::nullopt) << row.name;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        ASSERT_EQ(names.size(), 1u) << row.name;
        EXPECT_EQ(names[0].starts_with("window-theme.damaged-"), row.moved) << row.name;
        if (row.moved) {
            ASSERT_TRUE(keep_theme_choice(dir, "light")) << row.name;
            EXPECT_EQ(read_theme_choice(dir), "light") << row.name;
        }
        fs::remove_all(dir);
    }
}

// A choice that cannot be kept is said, and the one kept before stays as it was.
TEST(ThemeChoice, AFolderThatCannotBeWrittenAnswersAnError) {
    SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    ASSERT_TRUE(keep_theme_choice(disk.dir(), "dark"));
    disk.make_read_only();
    for (const std::optional<std::string>& choice : {std::optional<std::string>("light"), std::optional<std::string>()}) {
        auto kept = keep_theme_choice(disk.dir(), choice);
        ASSERT_FALSE(kept.ok());
        EXPECT_EQ(kept.error(), std::string(kThemeNotKept) + "a pasta da app (" + disk.dir().string() +
                                    ") está só de leitura. Verifica as permissões dessa pasta e do disco onde está.");
        EXPECT_EQ(read_theme_choice(disk.dir()), "dark");
    }
}

// The window shows these colours until the page paints, so they must be the page's own.
TEST(ThemeChoice, StartColoursAreThePalettesBackground) {
    std::ifstream palette(fs::path(VEBO_SOURCE_DIR) / "web/styles/palette.css");
    ASSERT_TRUE(palette) << "the page's palette moved";
    std::stringstream text;
    text << palette.rdbuf();
    const std::string expected =
        std::string("--background: light-dark(") + kLightBackground + ", " + kDarkBackground + ");";
    EXPECT_NE(text.str().find(expected), std::string::npos) << "the palette no longer says " << expected;
}

}  // namespace
