/*
 * Walks the process tree and reads names and memory from the text files under a /proc-like root.
 * Children come from the per-thread "children" lists where those exist, and otherwise from the
 * parent ids in every process's stat file. descendants_of builds the whole subtree on either
 * source, and the engine and web lists are successive filters of it by process name. Nothing is
 * locked or cached, so each call sees the processes as they are while it reads.
 */
#include "host/process_tree.hpp"

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

namespace vebo {

namespace fs = std::filesystem;

namespace {

// /proc files are small; the bound only guards a folder that is not /proc.
constexpr std::size_t kMostRead = 64 * 1024;

// An unreadable file gives an empty string, which the parsers here turn into "no value". The
// buffer starts at full size and is cut to gcount, since reading to the end of a short file sets
// the stream's fail state but still reports the bytes it got.
std::string read_small(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::string text(kMostRead, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// Skips leading blanks because from_chars does not, and ignores whatever follows the digits: "\t
// 2048 kB" gives 2048. Text without a number, or one too large for the type, gives nullopt.
template <typename Number>
std::optional<Number> number_at(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// Writing the number back and comparing rejects names that merely start with digits or have
// leading zeros: "42" passes, "42x" and "042" do not.
std::optional<pid_t> pid_named(const std::string& name) {
    auto pid = number_at<pid_t>(name);
    if (!pid || std::to_string(*pid) != name) return std::nullopt;
    return pid;
}

std::vector<pid_t> numbers_in(std::string_view text) {
    std::vector<pid_t> pids;
    while (!text.empty()) {
        const auto start = text.find_first_not_of(" \n");
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        // The last number may have no separator after it; min turns npos into the remaining
        // length, so remove_prefix stays within the text.
        const auto end = std::min(text.find_first_of(" \n"), text.size());
        if (auto pid = number_at<pid_t>(text.substr(0, end))) pids.push_back(*pid);
        text.remove_prefix(end);
    }
    return pids;
}

// Each thread lists the children it started; kernels built without that list are scanned.
std::optional<std::vector<pid_t>> children_from_tasks(pid_t pid, const fs::path& proc) {
    std::error_code error;
    fs::directory_iterator tasks(proc / std::to_string(pid) / "task", error);
    // An empty list, not nullopt: a process that has gone has no children, and nullopt would send
    // the caller into a scan of all processes.
    if (error) return std::vector<pid_t>{};
    std::vector<pid_t> children;
    bool listed = false;
    for (const auto& task : tasks) {
        const fs::path list = task.path() / "children";
        if (!fs::exists(list, error)) continue;
        listed = true;
        for (pid_t child : numbers_in(read_small(list))) children.push_back(child);
    }
    // nullopt means that no thread offered a list at all, which differs from lists that are
    // present but empty.
    if (!listed) return std::nullopt;
    return children;
}

// Every process's parent, from one pass over /proc.
std::multimap<pid_t, pid_t> children_by_parent(const fs::path& proc) {
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(proc, error)) {
        auto pid = pid_named(entry.path().filename().string());
        if (!pid) continue;
        if (auto parent = parent_in_stat(read_small(entry.path() / "stat"))) children.emplace(*parent, *pid);
    }
    return children;
}

}  // namespace

std::optional<std::uint64_t> resident_bytes_in_status(std::string_view status) {
    constexpr std::string_view kKey = "VmRSS:";
    // The key counts only at the start of a line, so the search goes on past a match in the middle
    // of one.
    std::size_t at = status.find(kKey);
    while (at != std::string_view::npos && at != 0 && status[at - 1] != '\n') at = status.find(kKey, at + 1);
    if (at == std::string_view::npos) return std::nullopt;
    auto line = status.substr(at + kKey.size());
    line = line.substr(0, line.find('\n'));
    auto kib = number_at<std::uint64_t>(line);
    // The unit is required because the result is scaled by 1024: "VmRSS: 2048 kB" gives 2097152
    // bytes.
    if (!kib || line.find("kB") == std::string_view::npos) return std::nullopt;
    return *kib * 1024;
}

std::optional<pid_t> parent_in_stat(std::string_view stat) {
    // "<pid> (<name>) <state> <ppid> ...": the name ends at the last parenthesis.
    const auto name_end = stat.rfind(')');
    // At least three characters must follow the parenthesis, a space, the state and a space, so
    // the substr below starts inside the text. In "7 (a b) S 42 7" the rest is "S 42 7" and the
    // parent 42.
    if (name_end == std::string_view::npos || name_end + 4 > stat.size()) return std::nullopt;
    auto rest = stat.substr(name_end + 2);  // "<state> <ppid> ..."
    const auto space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    return number_at<pid_t>(rest.substr(space + 1));
}

std::vector<pid_t> children_of(pid_t pid, const fs::path& proc) {
    if (auto listed = children_from_tasks(pid, proc)) return *listed;
    std::vector<pid_t> children;
    const auto all = children_by_parent(proc);
    for (auto [at, end] = all.equal_range(pid); at != end; ++at) children.push_back(at->second);
    return children;
}

std::vector<pid_t> descendants_of(pid_t pid, const fs::path& proc) {
    // Without the threads' lists, one pass over /proc serves the whole walk.
    std::optional<std::multimap<pid_t, pid_t>> all;
    // The choice between lists and scan is made once, on `pid` itself, and holds for every level
    // of the walk.
    if (!children_from_tasks(pid, proc)) all = children_by_parent(proc);
    auto children = [&](pid_t parent) {
        if (!all) return children_from_tasks(parent, proc).value_or(std::vector<pid_t>{});
        std::vector<pid_t> found;
        for (auto [at, end] = all->equal_range(parent); at != end; ++at) found.push_back(at->second);
        return found;
    };
    std::vector<pid_t> found;
    // Holding `pid` from the start keeps it out of the result, and the set ends the walk even if
    // changing parents make a process turn up twice.
    std::set<pid_t> seen{pid};
    for (pid_t child : children(pid)) {
        if (seen.insert(child).second) found.push_back(child);
    }
    // `found` is both the result and the queue, so parents come before their children. It grows
    // inside the loop, which is why it is walked by index: push_back may invalidate iterators.
    for (std::size_t i = 0; i < found.size(); ++i) {
        for (pid_t child : children(found[i])) {
            if (seen.insert(child).second) found.push_back(child);
        }
    }
    return found;
}

std::string process_name(pid_t pid, const fs::path& proc) {
    std::string name = read_small(proc / std::to_string(pid) / "comm");
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

std::optional<std::uint64_t> resident_bytes(pid_t pid, const fs::path& proc) {
    return resident_bytes_in_status(read_small(proc / std::to_string(pid) / "status"));
}

std::vector<pid_t> engine_processes_of(pid_t pid, const fs::path& proc) {
    std::vector<pid_t> engine;
    for (pid_t child : descendants_of(pid, proc)) {
        if (process_name(child, proc).starts_with("WebKit")) engine.push_back(child);
    }
    return engine;
}

// The name is read again here, so a process that ended since the engine filter reads as empty and
// drops out.
std::vector<pid_t> web_processes_of(pid_t pid, const fs::path& proc) {
    std::vector<pid_t> web;
    for (pid_t child : engine_processes_of(pid, proc)) {
        // "WebKitWebProcess", cut to the kernel's 15 characters.
        if (process_name(child, proc).starts_with("WebKitWebProces")) web.push_back(child);
    }
    return web;
}

}  // namespace vebo
