// The code workspace's commands on project folders, files and shell commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "code/code_state.hpp"
#include "code/command_env.hpp"
#include "host/app.hpp"
#include "host/invoke.hpp"

namespace vebo {

// Which part of a file code_read_file answers: without `max_bytes`, the whole file as text;
// with it, {"text", "size", "cut"}: at most that many bytes from the start of `from_line`.
struct FilePart {
    std::optional<std::uint64_t> max_bytes;
    std::optional<std::uint64_t> from_line;
};

// Answered on the command lane.
Result<json> code_list_dir(App& app, CodeState& state, const std::string& root, const std::string& path);
Result<json> code_read_file(App& app, CodeState& state, const std::string& root, const std::string& path,
                            const FilePart& part = {});
Result<Bytes> code_read_bytes(App& app, CodeState& state, const std::string& root, const std::string& path);
Result<json> code_write_file(App& app, CodeState& state, const std::string& root, const std::string& path,
                             const std::string& contents);
Result<json> code_project_approved(App& app, CodeState& state, const std::string& root);
Result<json> code_forget_project(App& app, CodeState& state, const std::string& root);
// What the user is to be told about a damaged code-roots.json (once), or null.
Result<json> code_roots_notice(App& app, CodeState& state);
Result<json> code_cancel_command(CodeState& state, const std::string& run_id);
Result<json> code_computer_info();

// Run on a pool thread.
Result<json> code_pick_project(App& app, CodeState& state, const Caller& caller,
                               const std::optional<std::string>& suggested);
Result<json> code_run_command(App& app, CodeState& state, const std::string& root, const std::string& command,
                              const std::optional<std::string>& run_id, std::optional<std::uint64_t> timeout_ms,
                              GitHooks hooks);

}  // namespace vebo
