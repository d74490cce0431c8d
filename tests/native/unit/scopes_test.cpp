// The file-system write scope (downloads folder and picked files) and the opener's URLs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "host/capability.hpp"
#include "host/manifest.hpp"
#include "host/scopes.hpp"
#include "support/test_app.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

// Writes through the scope into a temporary tree and checks where the bytes land, then tries URLs
// against the opener patterns of the built manifest. Tree sets a downloads folder beside a second
// folder, with links from the first into the second, so that a path can look inside and lead
// outside. Each write test builds its own tree, and the destructor removes it. Members are
// initialised in the order they are declared, so root must stay ahead of the two paths made from
// it.
struct Tree {
    fs::path root = vebo::fresh_temp_dir("vebo-scope-");
    fs::path downloads = root / "Downloads";
    fs::path elsewhere = root / "elsewhere";
    Tree() {
        fs::create_directories(downloads / "sub");
        fs::create_directories(elsewhere);
        std::ofstream(elsewhere / "target.txt") << "keep";
        fs::create_directory_symlink(elsewhere, downloads / "to-elsewhere");
        fs::create_symlink(elsewhere / "target.txt", downloads / "file-link.txt");
        fs::create_symlink(elsewhere / "missing.txt", downloads / "dangling-link.txt");
    }
    ~Tree() { fs::remove_all(root); }
};

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The zero byte and 0xff show up a write that stops at a null or treats the data as text.
const std::vector<std::uint8_t> kBytes = {'o', 'l', 0, 0xff, 'a'};

TEST(WriteScope, DownloadsFolderAndPickedFilesOnly) {
    Tree t;
    WriteScope scope(t.downloads);
    // A pick allows that one file and not its folder: other.json beside it is refused below.
    scope.allow_picked((t.elsewhere / "chosen.json").string());
    struct Row {
        fs::path path;
        bool allowed;
        fs::path lands;  // where an allowed write ends up
    };
    // What counts is where a path leads, not how it is spelled: sub/../c.md ends in Downloads and
    // passes, while sub/../../escape.md climbs to the root and is refused. There is no "sub" under
    // elsewhere, yet elsewhere/sub/../chosen.json still matches the picked file, so a missing
    // folder in the middle must not make the check fail.
    const std::vector<Row> rows = {
        {t.downloads / "a.md", true, t.downloads / "a.md"},
        {t.downloads / "sub" / "b.md", true, t.downloads / "sub" / "b.md"},
        {t.downloads / "sub" / ".." / "c.md", true, t.downloads / "c.md"},
        {t.elsewhere / "chosen.json", true, t.elsewhere / "chosen.json"},
        {t.elsewhere / "sub" / ".." / "chosen.json", true, t.elsewhere / "chosen.json"},
        {t.elsewhere / "other.json", false, {}},
        {t.root / "top.md", false, {}},
        {t.downloads / ".." / "escape.md", false, {}},
        {t.downloads / "sub" / ".." / ".." / "escape.md", false, {}},
        {t.downloads / "to-elsewhere" / "through-dir-link.md", false, {}},
        {t.downloads / "file-link.txt", false, {}},
        {t.downloads, false, {}},
        {"Downloads/relative.md", false, {}},
        {"", false, {}},
    };
    for (const auto& row : rows) {
        auto r = write_in_scope(scope, row.path.string(), kBytes);
        EXPECT_EQ(r.ok(), row.allowed) << row.path;
        if (row.allowed) {
            EXPECT_EQ(read_text(row.lands), std::string(kBytes.begin(), kBytes.end())) << row.path;
        } else {
            // The wording ties the refusal to the scope, so a write that failed for some other
            // reason does not pass for one.
            EXPECT_NE(r.error().find("forbidden path"), std::string::npos) << row.path << ": " << r.error();
        }
    }
    // An error alone does not prove that nothing was written, so the places the refused paths lead
    // to are checked as well.
    EXPECT_FALSE(fs::exists(t.root / "escape.md"));
    EXPECT_FALSE(fs::exists(t.elsewhere / "through-dir-link.md"));
    EXPECT_EQ(read_text(t.elsewhere / "target.txt"), "keep");
}

// With its target missing, this link could be taken for a new name in Downloads, and opening it
// for writing in the usual way would create missing.txt in the other folder.
TEST(WriteScope, LinkToAFileThatDoesNotExistYetIsNotFollowed) {
    Tree t;
    WriteScope scope(t.downloads);
    auto r = write_in_scope(scope, (t.downloads / "dangling-link.txt").string(), kBytes);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(fs::exists(t.elsewhere / "missing.txt"));
}

TEST(WriteScope, ReplacesAnExistingFileWhole) {
    Tree t;
    WriteScope scope(t.downloads);
    // The old text is longer than the five new bytes, so a write that did not cut the file would
    // leave its tail behind.
    std::ofstream(t.downloads / "old.txt") << "a much longer previous text";
    ASSERT_TRUE(write_in_scope(scope, (t.downloads / "old.txt").string(), kBytes).ok());
    EXPECT_EQ(read_text(t.downloads / "old.txt"), std::string(kBytes.begin(), kBytes.end()));
}

// The two paths spell the same folder differently, so both writes pass only if links are resolved
// on the scope's side and on the path's side.
TEST(WriteScope, DownloadsFolderReachedThroughALinkStillCounts) {
    Tree t;
    fs::create_directory_symlink(t.downloads, t.root / "dl-link");
    WriteScope scope(t.root / "dl-link");
    EXPECT_TRUE(write_in_scope(scope, (t.downloads / "x.md").string(), kBytes).ok());
    EXPECT_TRUE(write_in_scope(scope, (t.root / "dl-link" / "y.md").string(), kBytes).ok());
}

TEST(OpenerScope, OnlyMailTelAndWebUrls) {
    auto manifest = build_context();
    ASSERT_TRUE(manifest.ok()) << manifest.error();
    // A reference into manifest, which has to stay alive while the rows run.
    const auto& patterns = manifest->capability.opener_allow;
    struct Row {
        const char* url;
        bool allowed;
    };
    // The scheme is matched without regard to case, as HTTPS shows. Web URLs need both slashes, so
    // "https:/x" is refused, while mailto and tel take none. A bare host has no scheme and is
    // refused too.
    for (auto row : {Row{"https://example.com/a?b=c", true}, Row{"http://127.0.0.1:3100/x", true},
                     Row{"HTTPS://example.com", true}, Row{"mailto:ana@example.com", true}, Row{"tel:+351210000000", true},
                     Row{"file:///etc/passwd", false}, Row{"morquelta://auth?state=a&code=b", false},
                     Row{"javascript:alert(1)", false}, Row{"vebochat://localhost/", false}, Row{"https:/x", false},
                     Row{"ftp://example.com", false}, Row{"", false}, Row{"example.com", false}}) {
        EXPECT_EQ(opener_allows(patterns, row.url), row.allowed) << row.url;
    }
}

}  // namespace
