// Self-update: read the release feed, download the archive named for this platform,
// check its minisign signature against the built-in public key, unpack it beside the
// installed folder and swap it into place.
//
// Feed (JSON at the service origin + "/descargas/desktop/latest.json"):
//   { "version": "0.6.7", "notes": "…", "pub_date": "2025-05-01T12:00:00Z",
//     "platforms": { "linux-x86_64": { "url": "https://…/VeboChat_0.6.7_linux-x86_64.tar.gz",
//                                      "signature": "<base64 of the .minisig file's text>",
//                                      "size": 98765432 } } }
// ("size", the archive's bytes, is optional.) The Linux archive is a gzip-compressed tar of
// the installed folder's contents (its entries are relative to the folder, no top-level
// folder of their own).
//
// An installed folder holds the installation file (kInstallationFile), written by the build:
//   { "identifier": "com.vebochat.desktop", "version": "0.6.7" }
// Only a folder whose file names this application is ever replaced, and an update's folder
// must hold one naming it and the version the feed announced.
//
// One file a part: updater_feed.cpp (the feed over HTTP), updater_version.cpp,
// updater_signature.cpp, updater_install.cpp (unpacking and the swap).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/http.hpp"
#include "host/result.hpp"

namespace vebo {

inline constexpr const char* kInstallationFile = "vebochat-install.json";

struct UpdaterConfig {
    std::vector<std::string> endpoints;  // tried in order until one answers
    std::string pubkey;                  // base64 of the minisign public key file
    std::string current_version;
    std::string target;                  // the feed's platform key, e.g. "linux-x86_64"
    std::filesystem::path install_dir;   // the folder that an update replaces
    std::string identifier;              // the application's, as its installation file names it
    // The largest download of an update whose feed entry states no size.
    std::uint64_t max_download_bytes = std::uint64_t(1) << 30;
};

struct Update {
    std::string version;
    std::string current_version;
    std::string date;
    std::string body;
    std::string url;
    std::string signature;
    std::optional<std::uint64_t> size;  // the archive's bytes, when the feed states them
};

// What the page may add to the feed's request.
struct FeedRequest {
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::uint64_t> timeout_ms;
};

// The updater's GET of `url`: redirects followed, an error status a failure, the URL named
// in a failed transfer, `extra`'s headers and time limit.
HttpRequest updater_request(const std::string& url, const FeedRequest& extra);

// "linux-" and this build's processor, the key of this platform's feed entry.
std::string default_target();
// The folder that holds the running executable.
std::filesystem::path installed_folder();

// Semantic versions (a leading "v" allowed): negative, zero or positive as a is older,
// equal or newer than b; none when either cannot be read.
std::optional<int> compare_versions(const std::string& a, const std::string& b);

// The update the feed offers, none when its version is not newer than ours.
Result<std::optional<Update>> pick_update(const json& feed, const UpdaterConfig& config);
Result<std::optional<Update>> check_for_update(const UpdaterConfig& config, const FeedRequest& request);

// Checks `file` against a minisign signature (both texts may come as base64).
Result<Done> verify_minisign(const std::string& pubkey, const std::string& signature, const std::filesystem::path& file);

// Whether `folder` holds an installation of the application `identifier` (of `version`, when
// given), as its installation file declares.
Result<Done> check_installation(const std::filesystem::path& folder, const std::string& identifier,
                                const std::optional<std::string>& version = std::nullopt);

// Progress of a download, in the order Started {contentLength}, Progress {chunkLength}…,
// Finished, each as {"event": name, "data": {…}}.
using UpdateEvents = std::function<void(const json& event)>;

// Checks that the installed folder is the application's own (before anything is made or
// moved), downloads at most the stated size (else `max_download_bytes`), verifies (before
// anything is unpacked), unpacks into a staging folder next to the installed folder, checks
// that the unpacked folder is an installation of the announced version, and swaps the two.
// The installed folder is unchanged on failure.
Result<Done> download_and_install(const UpdaterConfig& config, const Update& update, const UpdateEvents& events);

// The updates handed to the page by `check`, by the id the page gets back.
class UpdaterState {
public:
    explicit UpdaterState(UpdaterConfig config) : config_(std::move(config)) {}
    const UpdaterConfig& config() const { return config_; }

    std::uint64_t remember(Update update);
    std::optional<Update> find(std::uint64_t id) const;
    // One install at a time: false while another runs.
    bool begin_install() { return !installing_.exchange(true); }
    void end_install() { installing_ = false; }

private:
    const UpdaterConfig config_;
    mutable std::mutex mu_;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, Update> updates_;
    std::atomic<bool> installing_{false};
};

}  // namespace vebo
