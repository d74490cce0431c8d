// Approved folders: the picker's approval, code-roots.json (format, order, cap,
// permissions, damaged files) and forgetting.
#include <gtest/gtest.h>

#include "code_support.hpp"

using namespace vebo;

namespace {

struct Picker {
    std::optional<std::string> answer;
    std::vector<std::string> titles, parents;
    std::vector<std::optional<std::string>> starts;
};

// A project without approvals whose picker answers `picker.answer`.
struct Picking : CodeProject {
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
    fs::remove_all(*p.app->data_dir());
    EXPECT_FALSE(p.is_approved(p.root));
    auto a = p.pick(p.root.string());
    ASSERT_TRUE(a.ok) << a.error;
    EXPECT_EQ(a.value, p.root.string());
    EXPECT_TRUE(p.is_approved(p.root));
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
    p.pick(folders[0]);
    p.pick(folders[1]);
    p.pick(folders[0]);
    EXPECT_EQ(json::parse(file_text(p.roots_json())), json({folders[1], folders[0]}));

    for (const auto& f : folders) ASSERT_TRUE(p.pick(f).ok);
    json stored = json::parse(file_text(p.roots_json()));
    ASSERT_EQ(stored.size(), 200u);
    EXPECT_EQ(stored.front(), folders[1]);
    EXPECT_EQ(stored.back(), folders[200]);
    EXPECT_FALSE(p.is_approved(folders[0]));
}

TEST(Roots, DamagedFilesApproveNothingAndAreNotRewritten) {
    CodeProject seed(false);
    const std::string folder = seed.root.string();
    for (const std::string& content : {std::string("not json"), "[\"" + folder + "\", 1]", std::string("{}"),
                                      "[\"" + folder + "\"] x", std::string("[]"), "[\"" + folder + "\xff\"]"}) {
        CodeProject p(false);
        write_file(p.roots_json(), content);
        EXPECT_EQ(p.run("code_project_approved", {{"root", folder}}).value, json(false)) << content;
        EXPECT_EQ(file_text(p.roots_json()), content);
    }
}

TEST(Roots, UnusableEntriesAreIgnoredAndDroppedAtTheNextWrite) {
    Picking p;
    fs::path gone = fresh_temp_dir("vebo-gone-");
    fs::path other = fresh_temp_dir("vebo-other-");
    fs::path link = other.string() + "-link";
    fs::create_symlink(other, link);
    fs::remove_all(gone);
    // A stored link counts only as itself: its target is not approved through it.
    write_file(p.roots_json(), json({gone.string(), "relative/x", p.root.string(), link.string()}).dump());
    EXPECT_TRUE(p.is_approved(p.root));
    EXPECT_FALSE(p.is_approved(other));
    fs::create_directories(p.root / "new");
    ASSERT_TRUE(p.pick((p.root / "new").string()).ok);
    EXPECT_EQ(json::parse(file_text(p.roots_json())), json({p.root.string(), link.string(), (p.root / "new").string()}));
    fs::remove(link);
    fs::remove_all(other);
}

TEST(Roots, ASaveThatFailsIsReportedAndDoesNotApprove) {
    Picking p;
    fs::path blocker = *p.app->data_dir() / "file";
    write_file(blocker, "x");
    p.app->set_data_dir(blocker / "data");
    auto a = p.pick(p.root.string());
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.error, "Não foi possível guardar as pastas do Vebo Code: Not a directory (os error 20)");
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
    EXPECT_FALSE(p.is_approved(p.root));
    EXPECT_EQ(p.picker->titles.size(), 5u);  // the refused caller never saw a picker
}

TEST(Roots, SuggestedFolderOnlyWhenItIsAnExistingFolder) {
    Picking p;
    write_file(p.root / "file", "x");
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
    fs::path gone = p.root.string() + "-gone";
    fs::create_directories(sub);
    fs::create_directories(gone);
    p.pick(p.root.string());
    p.pick(sub.string());
    p.pick(gone.string());
    fs::remove_all(gone);

    EXPECT_EQ(p.run("code_forget_project", {{"root", gone.string()}}).value, json(nullptr));
    EXPECT_EQ(p.run("code_forget_project", {{"root", p.root.string()}}).value, json(nullptr));
    EXPECT_EQ(json::parse(file_text(p.roots_json())), json({sub.string()}));
    EXPECT_TRUE(p.is_approved(sub));
    EXPECT_FALSE(p.is_approved(p.root));

    fs::remove(p.roots_json());
    EXPECT_EQ(p.run("code_forget_project", {{"root", "/not/listed"}}).value, json(nullptr));
    EXPECT_FALSE(fs::exists(p.roots_json()));
}

TEST(Roots, FileTextEscapesLikeJson) {
    EXPECT_EQ(*roots_text({}), "[]");
    EXPECT_EQ(*roots_text({"/a\"b\\c", std::string("/t\tn\n\x01/ç")}),
              "[\n  \"/a\\\"b\\\\c\",\n  \"/t\\tn\\n\\u0001/ç\"\n]");
    EXPECT_FALSE(roots_text({"/ok", "/bad\xff"}).has_value());
}

}  // namespace
