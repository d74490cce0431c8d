// Approved folders: the picker's approval, code-roots.json (format, order, cap,
// permissions, damaged files) and forgetting.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <map>

#include "code_support.hpp"
#include "support/small_disk.hpp"

using namespace vebo;

namespace {

// What the fake folder picker will answer, and a record of what it was asked, one element for each
// time it was shown. An answer of nullopt means the user cancelled.
struct Picker {
    std::optional<std::string> answer;
    std::vector<std::string> titles, parents;
    std::vector<std::optional<std::string>> starts;
};

// A project without approvals whose picker answers `picker.answer`.
struct Picking : CodeProject {
    // Shared with the callback stored in app. The callback holds its own reference, so the record
    // stays valid even after this member is destroyed, which happens before the base class lets go
    // of app.
    std::shared_ptr<Picker> picker = std::make_shared<Picker>();
    Picking() : CodeProject(false) {
        app->pick_folder = [pk = picker](const std::string& title, const std::string& parent,
                                         const std::optional<std::string>& start) {
            pk->titles.push_back(title);
            pk->parents.push_back(parent);
            pk->starts.push_back(start);
            return pk->answer;
        };
    }
    // Sets the answer before running the command, since the picker is called during it. The label
    // is the window the request seems to come from.
    Answer pick(const std::optional<std::string>& chosen, json suggested = nullptr, const std::string& label = "main") {
        picker->answer = chosen;
        return run("code_pick_project", {{"suggested", suggested}}, label);
    }
    bool is_approved(const fs::path& folder) {
        return run("code_project_approved", {{"root", folder.string()}}).value == json(true);
    }
};

TEST(Roots, FirstApprovalWritesAPrivateFileWithExactlyThatFolder) {
    Picking p;
    // With the data folder gone, the approval has to create it, so the modes checked below are
    // those the code itself sets.
    fs::remove_all(*p.app->data_dir());
    EXPECT_FALSE(p.is_approved(p.root));
    auto a = p.pick(p.root.string());
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.value, p.root.string());
    EXPECT_TRUE(p.is_approved(p.root));
    // Compares the exact text: one path on each line, indented by two spaces, with no line break
    // at the end.
    EXPECT_EQ(file_text(p.roots_json()), "[\n  \"" + p.root.string() + "\"\n]");
    EXPECT_EQ(mode_of(p.roots_json()), 0600u);
    EXPECT_EQ(mode_of(*p.app->data_dir()), 0700u);
    EXPECT_EQ(p.picker->titles, std::vector<std::string>{"Escolhe a pasta do projeto"});
    EXPECT_EQ(p.picker->parents, std::vector<std::string>{"main"});
}

TEST(Roots, ReapprovalMovesToTheEndAndTheListKeepsTheLatest200) {
    Picking p;
    std::vector<std::string> folders;
    for (int i = 0; i < 201; ++i) {
        fs::create_directories(p.root / std::to_string(i));
        folders.push_back((p.root / std::to_string(i)).string());
    }
    // The second approval of folder 0 must move it behind folder 1, not add it twice.
    p.pick(folders[0]);
    p.pick(folders[1]);
    p.pick(folders[0]);
    EXPECT_EQ(json::parse(file_text(p.roots_json())), json({folders[1], folders[0]}));

    // Approving 0 to 200 in order puts 201 different folders through a list of 200, so the oldest,
    // folder 0, falls out: the first left is folder 1 and the last is folder 200.
    for (const auto& f : folders) ASSERT_TRUE(p.pick(f).ok);
    json stored = json::parse(file_text(p.roots_json()));
    ASSERT_EQ(stored.size(), 200u);
    EXPECT_EQ(stored.front(), folders[1]);
    EXPECT_EQ(stored.back(), folders[200]);
    // Their common parent was never approved, so nothing else covers folder 0 once its own entry
    // is gone.
    EXPECT_FALSE(p.is_approved(folders[0]));
}

// The copies of damaged files kept beside code-roots.json, by name, with their content.
std::map<std::string, std::string> damaged_copies(const fs::path& data) {
    // The map sorts by name, so begin() is the copy with the lowest name.
    std::map<std::string, std::string> copies;
    for (const auto& entry : fs::directory_iterator(data)) {
        auto name = entry.path().filename().string();
        if (name.starts_with("code-roots.json.damaged-")) copies[name] = file_text(entry.path());
    }
    return copies;
}

// A damaged file is kept aside, never written over; the whole paths at the start of a
// cut-short array stay approved, and the user is told once.
TEST(Roots, DamagedFilesAreKeptAsideAndTheirReadablePathsKept) {
    // This project only supplies two real folders to name in the damaged files; each row then gets
    // a project with its own data folder. Since inner lies in folder, approving folder covers
    // inner too.
    CodeProject seed(false);
    const std::string folder = seed.root.string();
    fs::create_directories(seed.root / "inner");
    const std::string inner = (seed.root / "inner").string();
    struct Row {
        std::string content;
        std::vector<std::string> approved;
    };
    // After damage, a path counts only if it is complete up to its closing quote and is valid
    // UTF-8. Text after a closed array does not spoil the paths in it, and neither does a tail of
    // zero bytes.
    const std::vector<Row> rows = {
        {"not json", {}},
        {"", {}},
        {"{}", {}},
        {"[\"" + folder + "\", 1]", {}},  // whole JSON of another shape: nothing in it counts
        {"[\"" + folder + "\xff\"]", {}},
        {"[\"" + folder + "\"] x", {folder}},
        {"[\n  \"" + inner + "\",\n  \"" + folder, {inner}},  // the cut path would name a folder above
        {"[\n  \"" + inner + "\",\n" + std::string(40, '\0'), {inner}},
    };
    for (const auto& row : rows) {
        CodeProject p(false);
        // The file must be in place before the first command, which is what reads it.
        write_file(p.roots_json(), row.content);
        // folder is approved only where it is listed itself, while inner is approved by either
        // entry, so any non-empty list will do for the next check.
        EXPECT_EQ(p.run("code_project_approved", {{"root", folder}}).value, json(row.approved == std::vector{folder}));
        EXPECT_EQ(p.run("code_project_approved", {{"root", inner}}).value, json(!row.approved.empty()));
        auto copies = damaged_copies(*p.app->data_dir());
        ASSERT_EQ(copies.size(), 1u) << row.content;
        EXPECT_EQ(copies.begin()->second, row.content) << "the copy holds the damaged bytes";
        // Besides the copy, a sound file with just the rescued paths takes the place of the
        // damaged one.
        EXPECT_EQ(json::parse(file_text(p.roots_json())), json(row.approved)) << row.content;
        auto notice = p.run("code_roots_notice", json::object()).value;
        ASSERT_TRUE(notice.is_string()) << row.content;
        EXPECT_EQ(notice.get<std::string>(), kRootsDamaged + (*p.app->data_dir() / copies.begin()->first).string());
        // The first query uses the notice up; asking again gives null.
        EXPECT_EQ(p.run("code_roots_notice", json::object()).value, json(nullptr)) << "told once";
    }
    CodeProject healthy(false);
    write_file(healthy.roots_json(), "[]");
    EXPECT_EQ(healthy.run("code_roots_notice", json::object()).value, json(nullptr));
    EXPECT_EQ(file_text(healthy.roots_json()), "[]") << "a sound file is not rewritten";
    EXPECT_TRUE(damaged_copies(*healthy.app->data_dir()).empty());
}

// Something that is no list of ours in the file's place is kept aside without being read (a
// read of /dev/zero or of a pipe would never end), and the answer comes at once.
TEST(Roots, ADeviceAPipeOrAHugeFileIsSetAsideUnread) {
    CodeProject seed(false);
    const std::string folder = seed.root.string();
    // make puts the object in the file's place, and copy_type is what must be found under the
    // damaged name: the object itself, not its contents.
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> make;
        fs::file_type copy_type;
        bool approved;
    };
    const std::vector<Row> rows = {
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, fs::file_type::symlink, false},
        {"pipe without a writer", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, fs::file_type::fifo,
         false},
        {"100 MB file",
         [&](const fs::path& f) {
             // One whole path, then zero bytes up to 100 MiB. That path is rescued, as in a small
             // file that was cut short.
             write_file(f, "[\n  \"" + folder + "\",\n");
             fs::resize_file(f, 100ull << 20);
         },
         fs::file_type::regular, true},
    };
    for (const auto& row : rows) {
        CodeProject p(false);
        row.make(p.roots_json());
        EXPECT_EQ(p.run("code_project_approved", {{"root", folder}}).value, json(row.approved)) << row.name;
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(*p.app->data_dir())) {
            if (entry.path().filename().string().starts_with("code-roots.json.damaged-")) copies.push_back(entry.path());
        }
        ASSERT_EQ(copies.size(), 1u) << row.name;
        // symlink_status does not follow links, so the first row must show the link itself and not
        // the device it leads to.
        EXPECT_EQ(fs::symlink_status(copies[0]).type(), row.copy_type) << row.name;
        // A regular file now stands in the old place, so later reads cannot reach the device or
        // the pipe again.
        EXPECT_EQ(fs::symlink_status(p.roots_json()).type(), fs::file_type::regular) << row.name;
        EXPECT_EQ(json::parse(file_text(p.roots_json())), row.approved ? json::array({folder}) : json::array()) << row.name;
        EXPECT_TRUE(p.run("code_roots_notice", json::object()).value.is_string()) << row.name;
    }
}

// A later approval, and a later start that finds the file damaged again, keep every copy.
TEST(Roots, LaterApprovalsAndStartsNeverLoseADamagedCopy) {
    Picking p;
    // The array breaks off inside its second element; the path before it is whole and stays
    // approved.
    write_file(p.roots_json(), "[\"" + p.root.string() + "\", tru");
    ASSERT_TRUE(p.pick(p.root.string()).ok);
    fs::create_directories(p.root / "b");
    ASSERT_TRUE(p.pick((p.root / "b").string()).ok);
    // Approving the rescued folder again does not double it, and b goes after it.
    EXPECT_EQ(json::parse(file_text(p.roots_json())), json({p.root.string(), (p.root / "b").string()}));
    const std::string second_damage = "[\"" + p.root.string() + "\"";
    write_file(p.roots_json(), second_damage);
    for (int start = 0; start < 2; ++start) {  // a new process each time, on the same folder
        // Dropping the loaded list makes the next command read the file again, as a new process
        // would.
        p.state().roots.reset();
        EXPECT_TRUE(p.is_approved(p.root));
        // The first start repaired the file, so it is damaged again for the second. With the copy
        // from the first approval that makes three, although two of them have equal content.
        if (start == 0) write_file(p.roots_json(), second_damage);
    }
    auto copies = damaged_copies(*p.app->data_dir());
    ASSERT_EQ(copies.size(), 3u);
    // The earliest damage has the lowest name, so later copies neither replace it nor sort before
    // it.
    EXPECT_EQ(copies.begin()->second, "[\"" + p.root.string() + "\", tru");
}

// Where no copy can be made, the damaged file is not written over: the approval fails.
TEST(Roots, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
    SmallDisk disk(64 * 1024);
    // The test needs a file system of its own, and is skipped where one cannot be mounted.
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    Picking p;
    p.app->set_data_dir(disk.dir());
    write_file(p.roots_json(), "[\"" + p.root.string() + "\", tru");
    // Only now, with the damaged file written, is the disk closed to writing, so that setting the
    // file aside is what fails.
    disk.make_read_only();
    EXPECT_TRUE(p.is_approved(p.root)) << "what could be read still counts";
    // The folder already counts as approved, yet approving it still has to save the list, and that
    // must fail while the damaged file has no copy.
    auto a = p.pick(p.root.string());
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, std::string(kRootsNotSaved) +
                           "o ficheiro danificado não pôde ser guardado à parte: Read-only file system (os error 30)");
    EXPECT_EQ(file_text(p.roots_json()), "[\"" + p.root.string() + "\", tru");
    EXPECT_EQ(p.run("code_roots_notice", json::object()).value, json(nullptr)) << "no copy to point to";
}

TEST(Roots, UnusableEntriesAreIgnoredAndDroppedAtTheNextWrite) {
    Picking p;
    fs::path gone = fresh_temp_dir("vebo-gone-");
    fs::path other = fresh_temp_dir("vebo-other-");
    fs::path link = other.string() + "-link";
    fs::create_symlink(other, link);
    // Removed only after its path was taken, which leaves an entry for a folder that no longer
    // exists.
    fs::remove_all(gone);
    // A stored link counts only as itself: its target is not approved through it.
    write_file(p.roots_json(), json({gone.string(), "relative/x", p.root.string(), link.string()}).dump());
    EXPECT_TRUE(p.is_approved(p.root));
    EXPECT_FALSE(p.is_approved(other));
    fs::create_directories(p.root / "new");
    ASSERT_TRUE(p.pick((p.root / "new").string()).ok);
    // The missing folder and the relative path are gone, while the link is written back though it
    // approves nothing. The kept entries hold their order, with the new folder last.
    EXPECT_EQ(json::parse(file_text(p.roots_json())), json({p.root.string(), link.string(), (p.root / "new").string()}));
    fs::remove(link);
    fs::remove_all(other);
}

TEST(Roots, ASaveThatFailsIsReportedAndDoesNotApprove) {
    Picking p;
    // The data folder is placed below a regular file, so it cannot be created and the save fails
    // with error 20.
    fs::path blocker = *p.app->data_dir() / "file";
    write_file(blocker, "x");
    p.app->set_data_dir(blocker / "data");
    auto a = p.pick(p.root.string());
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, "Não foi possível guardar as pastas do Vebo Code: Not a directory (os error 20)");
    // The list in memory must not run ahead of the file: a folder that could not be saved stays
    // refused.
    EXPECT_FALSE(p.is_approved(p.root));
}

TEST(Roots, PickerAnswers) {
    Picking p;
    fs::create_directories(p.root / "real");
    fs::create_symlink(p.root / "real", p.root / "via-link");
    write_file(p.root / "file", "x");
    struct Row {
        std::optional<std::string> chosen;
        std::string label;
        bool ok;
        json value;  // the reply, or the failure text
    };
    // The choice is resolved before it is stored, so picking via-link answers with real.
    // Cancelling is a success with a null value.
    const std::vector<Row> rows = {
        {std::nullopt, "main", true, nullptr},
        {(p.root / "via-link").string(), "main", true, (p.root / "real").string()},
        {"/", "main", false, "Escolhe a pasta de um projeto, e não a raiz do disco."},
        {(p.root / "file").string(), "main", false, "Escolhe uma pasta."},
        {(p.root / "missing").string(), "main", false, "No such file or directory (os error 2)"},
        {p.root.string(), "settings", false, "Apenas a janela principal pode escolher projetos."},
    };
    for (const auto& row : rows) {
        auto a = p.pick(row.chosen, nullptr, row.label);
        EXPECT_EQ(a.ok, row.ok) << row.chosen.value_or("(cancel)");
        EXPECT_EQ(a.ok ? a.value : json(a.error), row.value) << row.chosen.value_or("(cancel)");
    }
    EXPECT_TRUE(p.is_approved(p.root / "real"));
    // Approval reaches down to subfolders, never up to the parent. The last row, which offered
    // this folder from another window, changed nothing either.
    EXPECT_FALSE(p.is_approved(p.root));
    EXPECT_EQ(p.picker->titles.size(), 5u);  // the refused caller never saw a picker
}

TEST(Roots, SuggestedFolderOnlyWhenItIsAnExistingFolder) {
    Picking p;
    write_file(p.root / "file", "x");
    // Each call is cancelled, so nothing gets approved; only the start folder handed to the picker
    // matters. A file, a missing path and no suggestion at all open the picker without one, and
    // none is an error.
    p.pick(std::nullopt, p.root.string());
    p.pick(std::nullopt, (p.root / "file").string());
    p.pick(std::nullopt, (p.root / "missing").string());
    p.pick(std::nullopt);
    std::vector<std::optional<std::string>> expected = {p.root.string(), std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(p.picker->starts, expected);
}

TEST(Roots, ForgetRemovesOnlyTheEqualEntry) {
    Picking p;
    fs::path sub = p.root / "sub";
    // Its text begins like the root's, but it is a separate folder, and it is deleted before it is
    // forgotten. It can therefore only be found by its stored path, not by looking it up on disk.
    fs::path gone = p.root.string() + "-gone";
    fs::create_directories(sub);
    fs::create_directories(gone);
    p.pick(p.root.string());
    p.pick(sub.string());
    p.pick(gone.string());
    fs::remove_all(gone);

    EXPECT_EQ(p.run("code_forget_project", {{"root", gone.string()}}).value, json(nullptr));
    EXPECT_EQ(p.run("code_forget_project", {{"root", p.root.string()}}).value, json(nullptr));
    // Forgetting the root leaves sub, although sub lies inside it and was covered by the root as
    // well.
    EXPECT_EQ(json::parse(file_text(p.roots_json())), json({sub.string()}));
    EXPECT_TRUE(p.is_approved(sub));
    EXPECT_FALSE(p.is_approved(p.root));

    // With the file gone, forgetting an unlisted folder must not write a new one.
    fs::remove(p.roots_json());
    EXPECT_EQ(p.run("code_forget_project", {{"root", "/not/listed"}}).value, json(nullptr));
    EXPECT_FALSE(fs::exists(p.roots_json()));
}

TEST(Roots, FileTextEscapesLikeJson) {
    EXPECT_EQ(*roots_text({}), "[]");
    // Quotes, backslashes and control characters are escaped, while "ç" is written as it is. The
    // hex escape ends at the slash, which is no hex digit, so it makes the single byte 1.
    EXPECT_EQ(*roots_text({"/a\"b\\c", std::string("/t\tn\n\x01/ç")}),
              "[\n  \"/a\\\"b\\\\c\",\n  \"/t\\tn\\n\\u0001/ç\"\n]");
    // One path that is not UTF-8 leaves the whole list without a text, even with a good path
    // beside it.
    EXPECT_FALSE(roots_text({"/ok", "/bad\xff"}).has_value());
}

}  // namespace
