// The native saves that are running, and a record on disk of the hidden files they write
// (".vebo-write-<hex>" beside each destination). A save that is stopped, fails or ends with the
// app removes its hidden file; the record is there for the case where the app itself ends
// without a chance to (a crash, a kill): the next start removes what it names.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vebo {

inline constexpr const char* kSavesRecordName = "saves-in-progress.json";

struct SavesInProgress {
    struct Save {
        std::atomic<bool> stop{false};
        std::string hidden;  // the hidden file, once made
    };

    std::filesystem::path record;  // the record file; empty: nothing kept on disk
    std::mutex mu;
    std::unordered_map<std::string, std::shared_ptr<Save>> saves;  // by the page's id
    bool quitting = false;
};

// A name that the hidden file of a save has: ".vebo-write-" and 16 lowercase hex digits.
bool is_hidden_save_name(std::string_view name);

// Starts save `id`; its stop flag, or null when that id runs already or the app is quitting.
std::shared_ptr<SavesInProgress::Save> begin_save(SavesInProgress& saves, const std::string& id);

// Notes the hidden file save `id` now writes, in the record too.
void note_hidden_file(SavesInProgress& saves, const std::string& id, const std::string& path);

// Save `id` is over (its hidden file renamed or removed): off the record.
void end_save(SavesInProgress& saves, const std::string& id);

// Asks save `id` to stop; it removes its hidden file itself. False when no such save runs.
bool stop_save(SavesInProgress& saves, const std::string& id);

// The app is quitting: every save stops, its hidden file is removed now (the process may end
// before the save's own thread gets to it), the record is cleared, and no save starts after.
void stop_all_saves(SavesInProgress& saves);

// At start-up: removes the hidden files that `record` names (only an entry that is still a
// regular file under a hidden save's name, a link never followed) and clears the record. The
// number removed.
std::size_t remove_left_saves(const std::filesystem::path& record);

}  // namespace vebo
