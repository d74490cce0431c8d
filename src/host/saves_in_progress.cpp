/*
 * Tracks running saves by id and mirrors their hidden files to a record on disk. A save goes
 * through begin_save, note_hidden_file once its file exists, and end_save; a stop request just
 * sets a flag that the save's own thread reads. One mutex guards the map, the hidden paths and the
 * quitting flag, and is held while the record is written. remove_left_saves works from the record
 * alone, without that mutex, so it belongs before the first save.
 */
#include "host/saves_in_progress.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "host/atomic_write.hpp"
#include "host/regular_file.hpp"
#include "host/result.hpp"

namespace vebo {

namespace {

constexpr std::string_view kHiddenPrefix = ".vebo-write-";
constexpr std::size_t kHiddenDigits = 16;
constexpr std::uint64_t kMaxRecord = 1u << 20;

// Called with the lock held, so that the record follows the saves in the order they changed.
void write_record(const SavesInProgress& saves) {
    // With no record path the saves are still tracked in memory.
    if (saves.record.empty()) return;
    json hidden = json::array();
    for (const auto& [id, save] : saves.saves) {
        if (!save->hidden.empty()) hidden.push_back(save->hidden);
    }
    // A record that cannot be written costs only the clean-up after a crash; the save goes on.
    (void)write_atomically(saves.record.string(), json{{"hidden", hidden}}.dump());
}

// Deletes on the word of a file on disk, so the path must be absolute, carry a hidden save's name
// and be a regular file itself. lstat looks at a link rather than its target, so a link is left
// alone.
bool remove_if_hidden_file(const std::string& path) {
    const std::filesystem::path file(path);
    if (!file.is_absolute() || !is_hidden_save_name(file.filename().string())) return false;
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0;
}

}  // namespace

bool is_hidden_save_name(std::string_view name) {
    // The length is tested first, 12 + 16 = 28 characters, so the digit check below covers exactly
    // 16.
    if (name.size() != kHiddenPrefix.size() + kHiddenDigits || name.substr(0, kHiddenPrefix.size()) != kHiddenPrefix) {
        return false;
    }
    return std::all_of(name.begin() + kHiddenPrefix.size(), name.end(),
                       [](char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'); });
}

std::shared_ptr<SavesInProgress::Save> begin_save(SavesInProgress& saves, const std::string& id) {
    std::lock_guard lock(saves.mu);
    if (saves.quitting || saves.saves.count(id)) return nullptr;
    auto save = std::make_shared<SavesInProgress::Save>();
    // The map and the caller share the Save, so its stop flag outlives the map entry for as long
    // as the caller holds it.
    saves.saves.emplace(id, save);
    return save;
}

void note_hidden_file(SavesInProgress& saves, const std::string& id, const std::string& path) {
    std::lock_guard lock(saves.mu);
    auto it = saves.saves.find(id);
    if (it == saves.saves.end()) return;
    it->second->hidden = path;
    write_record(saves);
}

void end_save(SavesInProgress& saves, const std::string& id) {
    std::lock_guard lock(saves.mu);
    auto it = saves.saves.find(id);
    if (it == saves.saves.end()) return;
    // Read before the erase. A save that made no hidden file was not in the record, which then
    // needs no rewrite.
    const bool recorded = !it->second->hidden.empty();
    saves.saves.erase(it);
    if (recorded) write_record(saves);
}

bool stop_save(SavesInProgress& saves, const std::string& id) {
    std::lock_guard lock(saves.mu);
    auto it = saves.saves.find(id);
    if (it == saves.saves.end()) return false;
    it->second->stop = true;
    return true;
}

void stop_all_saves(SavesInProgress& saves) {
    std::lock_guard lock(saves.mu);
    saves.quitting = true;
    for (auto& [id, save] : saves.saves) {
        save->stop = true;
        if (!save->hidden.empty()) remove_if_hidden_file(save->hidden);
        // Cleared so that the record written below names nothing, and the end_save that follows on
        // the save's thread does not write it again.
        save->hidden.clear();
    }
    write_record(saves);
}

std::size_t remove_left_saves(const std::filesystem::path& record) {
    FileRead read = read_regular_file(record.string(), kMaxRecord);
    if (read.refusal == FileRefusal::missing) return 0;
    std::size_t removed = 0;
    if (read) {
        // Parsing without exceptions: damaged text gives a discarded value, which is not an object
        // and so names no files.
        const json parsed = json::parse(read.bytes, nullptr, false);
        const json* hidden = parsed.is_object() && parsed.contains("hidden") ? &parsed["hidden"] : nullptr;
        if (hidden && hidden->is_array()) {
            for (const auto& entry : *hidden) {
                if (!entry.is_string()) continue;
                if (remove_if_hidden_file(entry.get<std::string>())) ++removed;
            }
        }
    }
    (void)write_atomically(record.string(), json{{"hidden", json::array()}}.dump());
    return removed;
}

}  // namespace vebo
