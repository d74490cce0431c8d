// The app's own child processes as /proc shows them: which processes descend from a process, what
// each is called and how much memory it holds. Everything reads /proc (or a folder laid out like
// it, for tests) and answers with what it found; a process that ends meanwhile is simply missing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vebo {

inline const std::filesystem::path kProcRoot = "/proc";

// The resident size a /proc/<pid>/status text gives (its VmRSS line), in bytes.
std::optional<std::uint64_t> resident_bytes_in_status(std::string_view status);

// The parent process id in a /proc/<pid>/stat text (the name may hold spaces and parentheses).
std::optional<pid_t> parent_in_stat(std::string_view stat);

// The processes whose parent is `pid`, in no set order.
std::vector<pid_t> children_of(pid_t pid, const std::filesystem::path& proc = kProcRoot);

// Every process below `pid`: children, their children, and so on.
std::vector<pid_t> descendants_of(pid_t pid, const std::filesystem::path& proc = kProcRoot);

// The process's short name (/proc/<pid>/comm, at most 15 characters), empty when it is gone.
std::string process_name(pid_t pid, const std::filesystem::path& proc = kProcRoot);

std::optional<std::uint64_t> resident_bytes(pid_t pid, const std::filesystem::path& proc = kProcRoot);

// The engine's helper processes below `pid` (web, network and GPU processes, whose names start
// with "WebKit"), and those of them that run pages.
std::vector<pid_t> engine_processes_of(pid_t pid, const std::filesystem::path& proc = kProcRoot);
std::vector<pid_t> web_processes_of(pid_t pid, const std::filesystem::path& proc = kProcRoot);

}  // namespace vebo
