// The page's theme choice kept for the next start, and the colours the window starts in.
#include <gtest/gtest.h>

#include <fstream>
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
