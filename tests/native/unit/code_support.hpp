// A test app with the code workspace's state and an approved project folder.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "code/code_state.hpp"
#include "code/roots.hpp"
#include "pagina/browser_state.hpp"
#include "support/call.hpp"
#include "support/test_app.hpp"

namespace vebo {

namespace fs = std::filesystem;

// Replaces earlier content. The temporary stream closes at the end of the statement, so a script
// written here can be made executable and run straight after.
inline void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A failed stat gives 0, the same as a file with no mode bits. The mask drops the file type:
// 0100644 becomes 0644.
inline unsigned mode_of(const fs::path& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets an environment variable for one scope and puts the old value back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied first, because setenv and unsetenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    // Empty means the variable was unset, which the destructor restores with unsetenv; a variable
    // set to "" is kept as such.
    std::optional<std::string> old_;
};

struct CodeProject {
    std::unique_ptr<App> app = make_test_app();
    fs::path root = fs::canonical(fresh_temp_dir("vebo-project-"));

    explicit CodeProject(bool approve = true) {
        app->manage(std::make_shared<CodeState>());
        app->manage(std::make_shared<BrowserState>());
        if (approve) approve_folder(root);
    }
    // Runs before the members are destroyed, so app can still name its data folder. The error_code
    // overloads keep a failed removal from throwing out of the destructor.
    ~CodeProject() {
        std::error_code ec;
        fs::remove_all(root, ec);
        if (auto d = app->data_dir()) fs::remove_all(*d, ec);
    }

    CodeState& state() { return app->state<CodeState>(); }
    void approve_folder(const fs::path& folder) {
        auto r = with_roots(*app, state(), folder.string());
        if (!r) throw std::runtime_error(r.error());
    }
    fs::path roots_json() { return *app->data_dir() / "code-roots.json"; }
    Answer run(const std::string& name, json args, const std::string& label = "main") {
        return call(*app, name, std::move(args), label);
    }
};

}  // namespace vebo
