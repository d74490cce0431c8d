/*
 * Commands on files and the shell first turn the caller's root into a folder through approved;
 * those on files then confine the path below it and work only on the result. The first step that
 * fails ends the command with its error text. code_pick_project takes the folder from the user's
 * own choice and hands it to with_roots. code_run_command registers its run id for as long as the
 * command runs, which is what lets code_cancel_command reach it.
 */
#include "code/code_commands.hpp"

#include "base/paths.hpp"
#include "base/text.hpp"
#include "code/confine.hpp"
#include "code/files.hpp"
#include "code/roots.hpp"
#include "code/runner.hpp"

namespace vebo {

namespace {

// Every file command starts here: the approved folder, then the confined path.
Result<std::string> project_path(App& app, CodeState& state, const std::string& root, const std::string& path) {
    auto folder = approved(app, state, root);
    if (!folder) return Err{folder.error()};
    return confine(*folder, path);
}

// Keeps the error text and turns success into JSON null, for commands that have no value to give.
Result<json> as_null(const Result<Done>& r) {
    if (!r) return Err{r.error()};
    return json(nullptr);
}

}  // namespace

Result<json> code_list_dir(App& app, CodeState& state, const std::string& root, const std::string& path) {
    auto target = project_path(app, state, root, path);
    if (!target) return Err{target.error()};
    return list_dir(*target);
}

Result<json> code_read_file(App& app, CodeState& state, const std::string& root, const std::string& path,
                            const FilePart& part) {
    auto target = project_path(app, state, root, path);
    if (!target) return Err{target.error()};
    // max_bytes alone selects the partial read and its object reply. Without it from_line is
    // ignored and the reply is a plain string.
    if (part.max_bytes) {
        auto read = read_text_part(*target, part.from_line.value_or(1), *part.max_bytes);
        if (!read) return Err{read.error()};
        return json{{"text", std::move(read->text)}, {"size", read->size}, {"cut", read->cut}};
    }
    auto text = read_text(*target);
    if (!text) return Err{text.error()};
    return json(std::move(*text));
}

Result<Bytes> code_read_bytes(App& app, CodeState& state, const std::string& root, const std::string& path) {
    auto target = project_path(app, state, root, path);
    if (!target) return Err{target.error()};
    return read_bytes(*target);
}

Result<json> code_write_file(App& app, CodeState& state, const std::string& root, const std::string& path,
                             const std::string& contents) {
    auto target = project_path(app, state, root, path);
    if (!target) return Err{target.error()};
    return as_null(write_text(*target, contents));
}

Result<json> code_project_approved(App& app, CodeState& state, const std::string& root) {
    // The error text is dropped: whatever made approved fail, the answer is false and not an
    // error.
    return json(approved(app, state, root).ok());
}

Result<json> code_forget_project(App& app, CodeState& state, const std::string& root) {
    return as_null(forget_root(app, state, root));
}

Result<json> code_roots_notice(App& app, CodeState& state) { return take_roots_notice(app, state); }

Result<json> code_cancel_command(CodeState& state, const std::string& run_id) {
    cancel_run(state, run_id);
    return json(nullptr);
}

Result<json> code_computer_info() { return computer_info(); }

Result<json> code_pick_project(App& app, CodeState& state, const Caller& caller,
                               const std::optional<std::string>& suggested) {
    if (caller.label != "main") return Err{"Apenas a janela principal pode escolher projetos."};
    if (!app.pick_folder) return Err{"o seletor de pastas não está disponível"};
    std::optional<std::string> start;
    // A suggestion that is not a folder is dropped without an error, and the picker gets no
    // starting place.
    if (suggested && is_directory(*suggested)) start = suggested;
    auto chosen = app.pick_folder("Escolhe a pasta do projeto", caller.label, start);
    // Closing the picker without a choice is a normal outcome, answered with null.
    if (!chosen) return json(nullptr);

    std::string folder;
    // The checks below look at the resolved path, so a link that leads to the disk's root is
    // refused like the root itself. The same resolved path goes to with_roots and into the reply.
    if (int err = canonicalize(*chosen, folder)) return Err{os_error_text(err)};
    if (!is_directory(folder)) return Err{"Escolhe uma pasta."};
    if (folder == "/") return Err{"Escolhe a pasta de um projeto, e não a raiz do disco."};
    auto approval = with_roots(app, state, folder);
    if (!approval) return Err{approval.error()};
    return json(display_path(folder));
}

Result<json> code_run_command(App& app, CodeState& state, const std::string& root, const std::string& command,
                              const std::optional<std::string>& run_id, std::optional<std::uint64_t> timeout_ms,
                              GitHooks hooks) {
    auto folder = approved(app, state, root);
    if (!folder) return Err{folder.error()};
    // Comes after the approval check, so a refused root leaves no run registered.
    CancelFlag cancel = register_run(state, run_id);
    // The body already runs on a pool thread of its own, so the command runs right here.
    struct Unregister {
        CodeState& state;
        const std::optional<std::string>& id;
        // Runs on each way out, exceptions included, so a finished command does not stay
        // registered. The members are references to the function's own parameters, which outlive
        // this object.
        ~Unregister() { finish_run(state, id); }
    } unregister{state, run_id};
    auto output = run_confined("/bin/bash", *folder, command, clamp_timeout(timeout_ms), cancel, hooks);
    if (!output) return Err{output.error()};
    return output->to_json();
}

}  // namespace vebo
