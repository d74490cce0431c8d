// Reading the update feed: version order and the choice of this platform's entry; what an
// installation folder declares.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "host/updater.hpp"
#include "support/test_app.hpp"

using namespace vebo;

namespace {

// compare_versions answers exactly 1, 0 or -1 for its first argument against its second, since the
// rows are matched by value and not merely by sign.
TEST(UpdaterVersions, SemanticOrder) {
    struct Row {
        const char* a;
        const char* b;
        int order;
    };
    // "0.10.0" above "0.9.9" shows the parts compared as numbers, because as text '1' sorts before
    // '9'. A leading "v" and a "+build.7" suffix count for nothing. A prerelease ranks below its
    // own release but above the release before it. Within prereleases 2 comes before 10, a word
    // beats a number, and a longer list beats its own prefix.
    for (auto row : {Row{"0.6.7", "0.6.6", 1}, Row{"0.6.6", "0.6.6", 0}, Row{"0.6.5", "0.6.6", -1},
                     Row{"0.10.0", "0.9.9", 1}, Row{"1.0.0", "0.99.99", 1}, Row{"v0.6.6", "0.6.6", 0},
                     Row{"0.6.6+build.7", "0.6.6", 0}, Row{"0.6.7-beta.1", "0.6.6", 1}, Row{"0.6.6-beta.1", "0.6.6", -1},
                     Row{"1.0.0-alpha", "1.0.0-alpha.1", -1}, Row{"1.0.0-alpha.2", "1.0.0-alpha.10", -1},
                     Row{"1.0.0-alpha.beta", "1.0.0-alpha.1", 1}, Row{"1.0.0-rc.1", "1.0.0-beta.11", 1}}) {
        auto c = compare_versions(row.a, row.b);
        ASSERT_TRUE(c.has_value()) << row.a << " vs " << row.b;
        EXPECT_EQ(*c, row.order) << row.a << " vs " << row.b;
    }
    // Text that isn't exactly three numeric parts gives an empty optional instead of an order, and
    // so does a hyphen with no prerelease after it.
    for (const char* bad : {"", "1.2", "1.2.3.4", "a.b.c", "1.2.x", "1.2.3-", "1..3", "-1.2.3"}) {
        EXPECT_FALSE(compare_versions(bad, "0.6.6").has_value()) << bad;
    }
}

// The feeds below are read against this baseline: "0.7.0" is newer than the installed 0.6.6, and
// "0.6.6-rc.1" is not.
UpdaterConfig config() {
    UpdaterConfig c;
    c.current_version = "0.6.6";
    c.target = "linux-x86_64";
    return c;
}

// Two platforms are listed, with different addresses and signatures, so that taking the wrong
// entry shows up in the values.
json feed(const char* version) {
    return {{"version", version},
            {"notes", "Correções"},
            {"pub_date", "2025-05-01T12:00:00Z"},
            {"platforms",
             {{"darwin-x86_64", {{"url", "https://x/mac.tar.gz"}, {"signature", "mac"}}},
              {"linux-x86_64", {{"url", "https://x/linux.tar.gz"}, {"signature", "c2ln"}}}}}};
}

TEST(UpdaterFeed, PicksTheLinuxEntryOfANewerVersion) {
    auto r = pick_update(feed("0.7.0"), config());
    // The answer has two layers: the outer result fails on a bad feed, and the optional inside is
    // empty when there is no update. Both must be checked before the double dereference.
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_TRUE(r->has_value());
    const Update& u = **r;
    EXPECT_EQ(u.version, "0.7.0");
    EXPECT_EQ(u.current_version, "0.6.6");
    EXPECT_EQ(u.body, "Correções");
    EXPECT_EQ(u.date, "2025-05-01T12:00:00Z");
    EXPECT_EQ(u.url, "https://x/linux.tar.gz");
    EXPECT_EQ(u.signature, "c2ln");
    EXPECT_FALSE(u.size.has_value());

    json sized = feed("0.7.0");
    sized["platforms"]["linux-x86_64"]["size"] = 98765432;
    auto s = pick_update(sized, config());
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ((*s)->size, std::optional<std::uint64_t>(98765432));
}

TEST(UpdaterFeed, NothingNewerAnswersNone) {
    for (const char* v : {"0.6.6", "0.6.5", "0.6.6-rc.1"}) {
        auto r = pick_update(feed(v), config());
        ASSERT_TRUE(r.ok()) << v << ": " << r.error();
        EXPECT_FALSE(r->has_value()) << v;
    }
    // A version that is not newer needs no entry for this platform.
    json old = feed("0.6.0");
    old["platforms"].erase("linux-x86_64");
    EXPECT_FALSE(pick_update(old, config())->has_value());
}

TEST(UpdaterFeed, MalformedFeedsFail) {
    // The two feeds with a part removed keep the newer version "0.7.0", because an old version
    // would be answered with none before its missing entry mattered.
    json no_entry = feed("0.7.0");
    no_entry["platforms"].erase("linux-x86_64");
    json no_signature = feed("0.7.0");
    no_signature["platforms"]["linux-x86_64"].erase("signature");
    json bad_version = feed("latest");
    struct Row {
        json feed;
        // A fragment the error text must contain, so that each feed fails for its own reason.
        const char* mentions;
    };
    std::vector<Row> rows = {{no_entry, "linux-x86_64"},
                             {no_signature, "signature"},
                             {bad_version, "latest"},
                             {json::array(), "object"}};
    // A size may be left out, but when present it must be a positive whole number; an explicit
    // null is refused too.
    for (const json& size : {json(0), json(-5), json(1.5), json("100"), json(nullptr)}) {
        json bad_size = feed("0.7.0");
        bad_size["platforms"]["linux-x86_64"]["size"] = size;
        rows.push_back({bad_size, "size"});
    }
    for (const auto& row : rows) {
        auto r = pick_update(row.feed, config());
        ASSERT_FALSE(r.ok()) << row.feed.dump();
        EXPECT_NE(r.error().find(row.mentions), std::string::npos) << r.error();
    }
}

// The installation file names the application and its version; anything else, or nothing,
// is not an installation of it.
TEST(UpdaterInstallation, OnlyAFolderThatDeclaresThisApplicationIsOne) {
    const auto dir = fresh_temp_dir("vebo-installation-");
    struct Row {
        const char* name;
        // Written byte for byte, so it may hold text that isn't JSON.
        std::optional<std::string> file;  // the installation file's text; none: no file
        std::optional<std::string> version;
        const char* mentions;  // empty: accepted
    };
    const std::string ours = R"({ "identifier": "com.vebochat.desktop", "version": "0.7.0" })";
    // The oversized row is the accepted text followed by 70000 spaces. That is still valid JSON,
    // so its length alone must cause the refusal.
    const std::vector<Row> rows = {
        {"ours", ours, std::nullopt, ""},
        {"ours, of that version", ours, "0.7.0", ""},
        {"ours, of that version with a v", ours, "v0.7.0", ""},
        {"no file", std::nullopt, std::nullopt, "holds no vebochat-install.json"},
        {"another application", R"({ "identifier": "org.other.app", "version": "0.7.0" })", std::nullopt, "another application"},
        {"no identifier", R"({ "version": "0.7.0" })", std::nullopt, "another application"},
        {"not JSON", "identifier=com.vebochat.desktop", std::nullopt, "not an installation file"},
        {"too large", ours + std::string(70000, ' '), std::nullopt, "not an installation file"},
        {"an older version", R"({ "identifier": "com.vebochat.desktop", "version": "0.6.5" })", "0.7.0", "declares version \"0.6.5\""},
        {"no version", R"({ "identifier": "com.vebochat.desktop" })", "0.7.0", "declares version \"\""},
    };
    for (const auto& row : rows) {
        const auto folder = dir / row.name;
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the folder is checked.
        if (row.file) std::ofstream(folder / kInstallationFile) << *row.file;
        auto checked = check_installation(folder, "com.vebochat.desktop", row.version);
        if (!*row.mentions) {
            EXPECT_TRUE(checked.ok()) << row.name << ": " << checked.error();
        } else {
            ASSERT_FALSE(checked.ok()) << row.name;
            EXPECT_NE(checked.error().find(row.mentions), std::string::npos) << row.name << ": " << checked.error();
        }
    }
    // A directory that bears the installation file's name exists on disk but can't be read as one.
    std::filesystem::create_directories(dir / "folder as file" / kInstallationFile);
    EXPECT_FALSE(check_installation(dir / "folder as file", "com.vebochat.desktop").ok());
    std::filesystem::remove_all(dir);
}

}  // namespace
