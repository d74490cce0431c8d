// Every file command first proves its folder approved and its path inside that folder,
// with links resolved: a table of ways out, each refused with its own message.
#include <gtest/gtest.h>

#include "code/confine.hpp"
#include "code_support.hpp"

using namespace vebo;

namespace {

// The answer when the folder itself is refused, whatever the path; a bad path in an approved
// folder gets another message.
constexpr const char* kNoAccess =
    "O Vebo Code não tem acesso a esta pasta. Escolhe-a no seletor de pastas para a autorizar.";

// An approved project beside a second folder that is never approved, with links leading out, in,
// nowhere and round in a circle.
struct Layout : CodeProject {
    fs::path outside = fs::canonical(fresh_temp_dir("vebo-outside-"));
    // Built from outside, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    fs::path root_link = outside / "link-to-project";

    Layout() {
        write_file(root / "README", "readme");
        write_file(root / "src/main.c", "int main;");
        write_file(outside / "secret.txt", "secret");
        fs::create_symlink(outside / "secret.txt", root / "link-out-file");
        fs::create_symlink(outside, root / "link-out-dir");
        // The target is never created. A write that followed this link would make root/not-yet,
        // which the first test checks for at its end.
        fs::create_symlink(root / "not-yet", root / "dangling");
        // The two links point at each other, so resolving either one ends in the system's "too
        // many levels" error.
        fs::create_symlink(root / "loop-b", root / "loop-a");
        fs::create_symlink(root / "loop-a", root / "loop-b");
        fs::create_symlink(root / "src/main.c", root / "link-in");
        fs::create_symlink(root, root_link);
    }
    // Removing the tree deletes link-to-project as a link and leaves the project behind it alone.
    // The error code keeps a failed removal from throwing out of a destructor.
    ~Layout() {
        std::error_code ec;
        fs::remove_all(outside, ec);
    }
};

TEST(Confine, RefusesEveryWayOutOfTheProject) {
    Layout p;
    const std::string out = "caminho fora do projeto: ";
    const std::string abs_secret = (p.outside / "secret.txt").string();
    struct Row {
        const char* command;
        std::string root;
        std::string path;
        std::string error;
    };
    // The message repeats the path as the caller gave it, not as resolved. The path with a zero
    // byte is built with its length, 10 (3 + 1 + 6), because a plain literal would end at "src".
    // The last rows fail on the root, even where the path alone would be fine.
    const std::vector<Row> rows = {
        {"code_read_file", p.root, "../" + p.outside.filename().string() + "/secret.txt",
         out + "../" + p.outside.filename().string() + "/secret.txt"},
        {"code_read_file", p.root, "src/../../x", out + "src/../../x"},
        {"code_read_file", p.root, abs_secret, out + abs_secret},
        {"code_read_file", p.root, "/etc/hosts", out + "/etc/hosts"},
        {"code_read_file", p.root, "link-out-file", out + "link-out-file"},
        {"code_list_dir", p.root, "link-out-dir", out + "link-out-dir"},
        {"code_write_file", p.root, "link-out-dir/new.txt", out + "link-out-dir/new.txt"},
        {"code_write_file", p.root, "dangling", out + "dangling"},
        {"code_read_file", p.root, "dangling/x", out + "dangling/x"},
        {"code_read_file", p.root, "loop-a", "Too many levels of symbolic links (os error 40)"},
        {"code_write_file", p.root, "README/x", "Not a directory (os error 20)"},
        {"code_read_file", p.root, std::string("src\0main.c", 10), "Caminho inválido."},
        {"code_read_file", p.root, "src/\xff\xfe", "Caminho inválido."},
        {"code_read_file", p.outside, "secret.txt", kNoAccess},
        {"code_read_file", (p.root / "link-out-dir").string(), "secret.txt", kNoAccess},
        {"code_read_file", "", "README", kNoAccess},
        {"code_read_file", "relative/folder", "README", kNoAccess},
        {"code_run_command", p.outside, "", kNoAccess},
    };
    for (const auto& row : rows) {
        // One set of arguments serves every row. The shell command would leave a file named
        // escaped behind if it ever ran.
        json args = {{"root", row.root}, {"path", row.path}, {"contents", "x"}, {"command", "touch escaped"}};
        auto a = p.run(row.command, args);
        EXPECT_FALSE(a.ok) << row.command << " " << row.path;
        EXPECT_EQ(a.error, row.error) << row.command << " " << row.path;
    }
    // An error reply is not enough: the refusal must come before any effect. These are the files
    // that the write through link-out-dir, the command and the write through the dangling link
    // would have made.
    EXPECT_FALSE(fs::exists(p.outside / "new.txt"));
    EXPECT_FALSE(fs::exists(p.outside / "escaped"));
    EXPECT_FALSE(fs::exists(p.root / "not-yet"));
}

TEST(Confine, ResolvesPathsInsideTheProject) {
    Layout p;
    const std::string r = p.root.string();
    struct Row {
        std::string path;
        std::string expected;
    };
    // Parts of a path need not exist: "a//b/../c" becomes a/c though there is no folder a, and in
    // "src/x/../../README" the missing x is cancelled by the first "..". A link that stays inside
    // comes back as its target.
    for (const auto& row : std::vector<Row>{
             {"", r},
             {".", r},
             {"src/./main.c", r + "/src/main.c"},
             {"a//b/../c", r + "/a/c"},
             {r + "/README", r + "/README"},
             {"link-in", r + "/src/main.c"},
             {"novo/pasta/f.txt", r + "/novo/pasta/f.txt"},
             {"src/x/../../README", r + "/README"},
         }) {
        // Calls confine directly, so the resolved path itself can be compared; the commands show
        // only their outcome.
        auto got = confine(r, row.path);
        ASSERT_TRUE(got.ok()) << row.path << ": " << got.error();
        EXPECT_EQ(*got, row.expected) << row.path;
    }
}

TEST(Confine, RootThroughALinkWorksInTheCanonicalFolder) {
    Layout p;
    auto a = p.run("code_read_file", {{"root", p.root_link.string()}, {"path", "README"}});
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.value, "readme");
    // The write is checked through the real folder, which shows that the link led to the approved
    // project and not to a copy of it.
    auto w = p.run("code_write_file", {{"root", p.root_link.string()}, {"path", "made.txt"}, {"contents", "m"}});
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(file_text(p.root / "made.txt"), "m");
    EXPECT_TRUE(fs::is_symlink(p.root_link));
}

TEST(Confine, ARootDeletedAfterApprovalLosesAccess) {
    CodeProject p;
    write_file(p.root / "f", "x");
    // This read has to succeed first, or the refusal below could come from a folder that was never
    // approved.
    ASSERT_TRUE(p.run("code_read_file", {{"root", p.root.string()}, {"path", "f"}}).ok);
    fs::remove_all(p.root);
    auto a = p.run("code_read_file", {{"root", p.root.string()}, {"path", "f"}});
    EXPECT_EQ(a.error, kNoAccess);
    // The approval query must agree with the file commands: a folder that no longer exists counts
    // as not approved.
    EXPECT_EQ(p.run("code_project_approved", {{"root", p.root.string()}}).value, json(false));
}

TEST(Confine, SubfoldersAreApprovedThroughTheirParentButNotLookalikes) {
    CodeProject p;
    fs::create_directories(p.root / "src");
    // The sibling's path is the root's with a "2" added, so a comparison of plain text beginnings
    // would wrongly take it for part of the project.
    fs::path sibling = p.root.string() + "2";
    fs::create_directories(sibling);
    EXPECT_EQ(p.run("code_project_approved", {{"root", (p.root / "src").string()}}).value, json(true));
    // The same folder spelled "src//." is still recognised, so the root is normalised before it is
    // compared.
    EXPECT_EQ(p.run("code_project_approved", {{"root", (p.root / "src/").string() + "/."}}).value, json(true));
    EXPECT_EQ(p.run("code_project_approved", {{"root", sibling.string()}}).value, json(false));
    // Lying under an approved folder is not enough; the folder must exist.
    EXPECT_EQ(p.run("code_project_approved", {{"root", (p.root / "nope").string()}}).value, json(false));
    // The sibling lies beside the project, not in it, so the test removes it itself.
    fs::remove_all(sibling);
}

}  // namespace
