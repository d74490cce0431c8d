#include "code/code_commands.hpp"

#include "lib/not_ready.hpp"

namespace vebo {

Result<json> code_list_dir(App&, CodeState&, const std::string&, const std::string&) {
    return not_ready("code_list_dir");
}
Result<json> code_read_file(App&, CodeState&, const std::string&, const std::string&) {
    return not_ready("code_read_file");
}
Result<Bytes> code_read_bytes(App&, CodeState&, const std::string&, const std::string&) {
    return not_ready("code_read_bytes");
}
Result<json> code_write_file(App&, CodeState&, const std::string&, const std::string&, const std::string&) {
    return not_ready("code_write_file");
}
Result<json> code_project_approved(App&, CodeState&, const std::string&) { return json(false); }
Result<json> code_forget_project(App&, CodeState&, const std::string&) { return not_ready("code_forget_project"); }
Result<json> code_cancel_command(CodeState&, const std::string&) { return json(nullptr); }
Result<json> code_computer_info() { return json{{"name", "O meu computador"}, {"platform", "linux"}}; }
Result<json> code_pick_project(App&, CodeState&, const Caller&, const std::optional<std::string>&) {
    return not_ready("code_pick_project");
}
Result<json> code_run_command(App&, CodeState&, const std::string&, const std::string&,
                              const std::optional<std::string>&, std::optional<std::uint64_t>) {
    return not_ready("code_run_command");
}

}  // namespace vebo
