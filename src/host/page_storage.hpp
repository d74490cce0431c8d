// The page's own storage as the engine keeps it under the application-data folder ("webview/"):
// what the page can learn about the folder when a write of its fails, and the setting aside of a
// database of the page that the engine can no longer open, so that the page can make it anew.
#pragma once

#include <filesystem>
#include <string>

#include "host/app.hpp"

namespace vebo {

// The engine's folder of one IndexedDB database of the app's own page: the origin's folder, then
// the SHA-256 of the database's name in upper-case hexadecimal.
std::filesystem::path page_database_folder(const std::filesystem::path& data_dir, const std::string& name);

// { folder, advice }: the data folder, and why a write there fails and what to do (null when the
// folder shows nothing wrong).
Result<json> storage_problem(App& app);

// Moves the named database's folder out of the engine's reach, under "webview-damaged/", and
// answers where it went. Refused while the data folder is full, read-only or not writable: a
// database that fails to open there is not damaged, and moving it would leave the page with none.
// Null when the engine holds no such folder.
Result<json> set_aside_page_database(App& app, const std::string& name);

}  // namespace vebo
