/*
 * Finds, downloads, verifies and installs an application update. check_for_update fetches a JSON
 * feed from the configured endpoints, and pick_update turns it into an Update when its version is
 * newer than the current one. download_and_install saves the archive in a Staging folder beside
 * the installed one, checks its minisign signature, unpacks it there and swaps the two folders;
 * nothing is unpacked before the signature has passed. Both network paths go through http_get,
 * with a Transfer that receives the body. UpdaterState keeps updates under numeric ids behind a
 * mutex.
 */
#include "host/updater.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace vebo {

namespace fs = std::filesystem;

namespace {

// ---- HTTP -------------------------------------------------------------------------------

void init_libraries() {
    static std::once_flag once;
    // http_get and verify_minisign both come through here, so either may be the first to run, and
    // threads that arrive together wait for the one initialisation.
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        if (sodium_init() < 0) std::fputs("libsodium could not start\n", stderr);
    });
}

// State and callbacks of one request. libcurl gets its address as the write callback's user
// pointer, so it must stay in place until http_get returns. on_data must be set before the
// request, since on_body calls it without a test; on_start may stay empty.
struct Transfer {
    CURL* curl = nullptr;
    bool started = false;
    std::function<void(std::optional<std::uint64_t>)> on_start;
    std::function<bool(const char*, std::size_t)> on_data;  // false stops the transfer

    // Called for every chunk of the body and once more after a successful transfer; the flag lets
    // on_start run a single time, before the first on_data.
    void start() {
        if (started) return;
        started = true;
        // libcurl reports -1 for an unknown length. That becomes nullopt, which keeps it apart
        // from a known length of 0.
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (on_start) on_start(length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
    }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->start();
    // Taking fewer bytes than were offered makes libcurl end the transfer with a write error; that
    // is how a false from on_data stops it.
    return t->on_data(data, size * count) ? size * count : 0;
}

// Names follow a stricter rule than values: a name must be non-empty ASCII without spaces, control
// characters or colons, while a value may be empty and may hold spaces and bytes above 0x7f. The
// loop variable is unsigned so that such bytes do not turn negative and fall below ' '.
bool header_text_ok(const std::string& text, bool is_name) {
    if (is_name && text.empty()) return false;
    for (unsigned char c : text) {
        if (c == '\r' || c == '\n' || c == '\0') return false;
        if (is_name && (c <= ' ' || c == ':' || c >= 0x7f)) return false;
    }
    return true;
}

// GETs `url` (http or https only, redirects followed), handing the body to the transfer.
Result<Done> http_get(const std::string& url, const FeedRequest& request, Transfer& t) {
    init_libraries();
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        // A line break in a name or value would smuggle in headers of its own.
        if (!header_text_ok(name, true) || !header_text_ok(value, false)) {
            curl_slist_free_all(headers);
            return Err{"invalid header: " + name};
        }
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        curl_slist_free_all(headers);
        return Err{"could not start an HTTP request"};
    }
    t.curl = curl;
    char error[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Makes a status of 400 or above fail the request, so that the text of an error page is not
    // handed to on_data as if it were a feed or an archive.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts, which do not work reliably in a program
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "VeboChat-updater");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled transfer ends instead of holding its thread for ever.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together the two limits end a transfer that stays under 1 byte per second for 60 seconds; a
    // slow download that keeps moving is not cut off by them.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    if (request.timeout_ms) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(*request.timeout_ms));
    // libcurl keeps the pointer and does not copy the list, so the list is freed only after the
    // request is over.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // The status has to be read before the clean-up below, which destroys the handle that holds
    // it.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) t.start();  // an empty body still starts
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    t.curl = nullptr;
    if (code == CURLE_HTTP_RETURNED_ERROR) return Err{url + " answered with status " + std::to_string(status)};
    // The buffer was zeroed at the start, so an empty first byte means libcurl wrote no detail and
    // the general text for the code is used.
    if (code != CURLE_OK) return Err{std::string("request to ") + url + " failed: " + (*error ? error : curl_easy_strerror(code))};
    return Done{};
}

// ---- versions ---------------------------------------------------------------------------

struct Version {
    std::uint64_t core[3] = {0, 0, 0};
    // The identifiers after the hyphen, "beta" and "2" for 1.4.0-beta.2; empty for a plain
    // release.
    std::vector<std::string> pre;
};

bool all_digits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        auto at = text.find(sep, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// Reads three dotted numbers with an optional leading v, pre-release and build part:
// "v1.4.0-beta.2+77" gives the core 1, 4, 0 and the identifiers "beta" and "2". The build part is
// cut off first because it may contain hyphens, which would otherwise be taken for the start of a
// pre-release.
std::optional<Version> parse_version(std::string text) {
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.erase(0, 1);
    text = text.substr(0, text.find('+'));
    auto dash = text.find('-');
    Version v;
    if (dash != std::string::npos) {
        v.pre = split(text.substr(dash + 1), '.');
        for (const auto& id : v.pre) {
            if (id.empty()) return std::nullopt;
        }
        text.erase(dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        // Eighteen digits always fit in 64 bits, so stoull cannot throw. An empty piece, as in
        // "1..0", fails all_digits.
        if (!all_digits(core[i]) || core[i].size() > 18) return std::nullopt;
        v.core[i] = std::stoull(core[i]);
    }
    return v;
}

int compare_identifiers(const std::string& a, const std::string& b) {
    bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
        // Compares numbers as text, so their size has no limit: without leading zeros the longer
        // one is larger, which puts 9 before 10, and at equal length the text order is the numeric
        // order.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    }
    if (an != bn) return an ? -1 : 1;  // numeric identifiers sort first
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- minisign ---------------------------------------------------------------------------

std::optional<std::vector<unsigned char>> from_base64(const std::string& text) {
    // Decoded bytes never outnumber the characters they came from, so the text's size is enough
    // room; the vector is cut to the real length afterwards.
    std::vector<unsigned char> out(text.size());
    std::size_t length = 0;
    // Spaces and line ends are skipped. With no end pointer given, libsodium fails on leftover
    // characters instead of stopping quietly before them.
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

// The text of a key or signature file, given either as that text or as its base64.
std::optional<std::string> minisign_text(const std::string& value) {
    if (value.rfind("untrusted comment:", 0) == 0) return value;
    auto bytes = from_base64(value);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Drops empty lines and the \r of Windows line ends. verify_minisign counts on this: it takes the
// key from the last line and addresses the signature's lines by index, which a trailing newline
// would otherwise upset.
std::vector<std::string> text_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (auto& line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

Err bad_signature(const std::string& why) { return Err{"the update signature is invalid: " + why}; }

Result<std::vector<unsigned char>> read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Err{"could not read " + file.string()};
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Hashes the file in pieces of 64 KiB, so a large archive is not held in memory as read_all would
// hold it.
Result<std::vector<unsigned char>> blake2b_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Err{"could not read " + file.string()};
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    std::vector<char> chunk(1 << 16);
    // The last read usually comes up short and sets the stream's fail state, yet its gcount bytes
    // are still hashed before the loop tests the stream again. Only bad() tells a real read error
    // from the end of the file.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        crypto_generichash_update(&state, reinterpret_cast<unsigned char*>(chunk.data()),
                                  static_cast<unsigned long long>(in.gcount()));
    }
    if (in.bad()) return Err{"could not read " + file.string()};
    std::vector<unsigned char> digest(crypto_generichash_BYTES_MAX);
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

// ---- unpacking and the swap -------------------------------------------------------------

// A folder beside the installed one (same file system, so the swap is one rename). It
// goes away with whatever is left in it.
class Staging {
public:
    // mkdtemp replaces the six X characters inside the string itself, so afterwards the pattern is
    // the real path: for /opt/app, a folder /opt/.app.update- followed by six characters.
    static Result<Staging> create(const fs::path& install_dir) {
        std::string pattern = (install_dir.parent_path() / ("." + install_dir.filename().string() + ".update-XXXXXX"))
                                  .string();
        if (!mkdtemp(pattern.data())) {
            return Err{"the install folder is not writable: " + install_dir.parent_path().string() + ": " +
                       std::strerror(errno)};
        }
        return Staging(pattern);
    }
    // The source's path is emptied so that its destructor does not delete the folder the new
    // object now owns.
    Staging(Staging&& other) noexcept : dir_(std::move(other.dir_)) { other.dir_.clear(); }
    Staging& operator=(Staging&&) = delete;
    ~Staging() {
        if (dir_.empty()) return;
        // The overload with an error code is used because a destructor must not throw; a folder
        // that cannot be removed is left behind silently.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& dir() const { return dir_; }

private:
    explicit Staging(fs::path dir) : dir_(std::move(dir)) {}
    fs::path dir_;
};

// An entry path that stays inside the folder: relative, with no ".." component. Leading
// "./" is dropped; the folder itself gives an empty path.
std::optional<std::string> contained_entry_path(const char* raw) {
    if (!raw || !*raw || raw[0] == '/') return std::nullopt;
    std::string out;
    // Empty and "." pieces vanish, so "./bin//app" becomes "bin/app". Any ".." is refused, even in
    // "a/../b", which would stay inside the folder.
    for (const auto& part : split(raw, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

std::string archive_text(archive* a) {
    const char* s = archive_error_string(a);
    return s ? s : "unknown error";
}

Result<Done> unpack(const fs::path& archive_file, const fs::path& into) {
    archive* in = archive_read_new();
    archive_read_support_filter_gzip(in);
    archive_read_support_format_tar(in);
    archive* out = archive_write_disk_new();
    // Entries are re-rooted in the staging folder below (so they are absolute by then);
    // the secure flags keep a symbolic link or ".." from carrying a write outside it.
    archive_write_disk_set_options(out, ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                            ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_write_disk_set_standard_lookup(out);
    // Each return after this point goes through finish, which frees both handles. The error text
    // is built as its argument, and so is read from the handle before the handle is freed.
    auto finish = [&](Result<Done> r) {
        archive_read_free(in);
        archive_write_free(out);
        return r;
    };
    if (archive_read_open_filename(in, archive_file.c_str(), 1 << 16) != ARCHIVE_OK) {
        return finish(Err{"could not open the update archive: " + archive_text(in)});
    }
    std::size_t entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        int r = archive_read_next_header(in, &entry);
        if (r == ARCHIVE_EOF) break;
        // libarchive's codes fall as they get worse, so a comparison below ARCHIVE_WARN lets plain
        // warnings pass and stops on real failures. The same test is used for the writing calls.
        if (r < ARCHIVE_WARN) return finish(Err{"could not read the update archive: " + archive_text(in)});
        auto name = contained_entry_path(archive_entry_pathname(entry));
        if (!name) return finish(Err{std::string("the update archive has an unsafe entry: ") + archive_entry_pathname(entry)});
        if (name->empty()) continue;  // the folder itself
        auto type = archive_entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) {
            return finish(Err{"the update archive has an entry of an unsupported kind: " + *name});
        }
        archive_entry_set_pathname(entry, (into / *name).c_str());
        if (const char* link = archive_entry_hardlink(entry)) {
            auto target = contained_entry_path(link);
            if (!target || target->empty()) return finish(Err{"the update archive has an unsafe link: " + *name});
            // A tar hard link names its target by its path within the archive. Without the same
            // re-rooting as the entry's own path it would be looked up from the process's working
            // folder.
            archive_entry_set_hardlink(entry, (into / *target).c_str());
        }
        if (archive_write_header(out, entry) < ARCHIVE_WARN) {
            return finish(Err{"could not unpack " + *name + ": " + archive_text(out)});
        }
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        // Each block comes with its offset in the file, so holes in sparse files are kept. The
        // loop also ends on a warning, and the test after it accepts nothing but a proper end of
        // the entry.
        while ((r = archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK) {
            if (archive_write_data_block(out, block, size, offset) < ARCHIVE_WARN) {
                return finish(Err{"could not unpack " + *name + ": " + archive_text(out)});
            }
        }
        if (r != ARCHIVE_EOF) return finish(Err{"could not read the update archive: " + archive_text(in)});
        if (archive_write_finish_entry(out) < ARCHIVE_WARN) {
            return finish(Err{"could not unpack " + *name + ": " + archive_text(out)});
        }
        ++entries;
    }
    // Closing applies what libarchive put off, such as the times and permissions of folders, so it
    // has to succeed before the tree is swapped in.
    if (archive_write_close(out) < ARCHIVE_WARN) return finish(Err{"could not unpack the update: " + archive_text(out)});
    // The folder's own entry was skipped without being counted, so an archive holding only "./" is
    // refused here instead of replacing the installation with an empty folder.
    if (entries == 0) return finish(Err{"the update archive is empty"});
    return finish(Done{});
}

// Puts `fresh` where `installed` is, in one step where the file system allows it.
Result<Done> swap_into_place(const fs::path& fresh, const fs::path& installed, const fs::path& spare) {
    struct stat st {};
    // The new folder arrives with the mode it was created with, so it takes over the installed
    // folder's permission bits first; the mask removes the file type from st_mode.
    if (::stat(installed.c_str(), &st) == 0) ::chmod(fresh.c_str(), st.st_mode & 07777);
    // After the exchange the old installation lies at the path of `fresh`, inside the staging
    // folder, and is deleted with it. In the two-step way below it ends up at `spare`, which the
    // caller also places there.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) == 0) return Done{};
    // These two errors say that the file system or the kernel does not offer the exchange. Any
    // other one is final and leaves the installed folder as it was.
    if (errno != EINVAL && errno != ENOSYS) {
        return Err{"could not replace the install folder " + installed.string() + ": " + std::strerror(errno)};
    }
    // No exchange on this file system: two renames, undone if the second fails.
    if (::rename(installed.c_str(), spare.c_str()) != 0) {
        return Err{"could not replace the install folder " + installed.string() + ": " + std::strerror(errno)};
    }
    if (::rename(fresh.c_str(), installed.c_str()) != 0) {
        // The text is taken before the undoing rename, which may overwrite errno.
        std::string why = std::strerror(errno);
        ::rename(spare.c_str(), installed.c_str());
        return Err{"could not replace the install folder " + installed.string() + ": " + why};
    }
    return Done{};
}

// A null `data` leaves the key out altogether: "Finished" is sent as an object with only "event",
// while "Started" keeps its "data" object even when the length within it is null.
json event(const char* name, json data = nullptr) {
    json e = {{"event", name}};
    if (!data.is_null()) e["data"] = std::move(data);
    return e;
}

}  // namespace

// Settled at compile time, so it names the architecture of the build and not of the machine: a
// 32-bit x86 build gives linux-i686 on a 64-bit system too.
std::string default_target() {
#if defined(__x86_64__)
    return "linux-x86_64";
#elif defined(__aarch64__)
    return "linux-aarch64";
#elif defined(__i386__)
    return "linux-i686";
#elif defined(__arm__)
    return "linux-armv7";
#else
    return "linux-unknown";
#endif
}

// Follows the kernel's link to the running executable, so the working folder and the way the
// program was started do not matter. On failure the path is empty, which download_and_install
// refuses.
fs::path installed_folder() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Gives -1, 0 or 1 as `a` is older than, equal to or newer than `b`, and nothing when either
// cannot be parsed. 1.4.0-beta.2 comes before 1.4.0-beta.10, and both before 1.4.0; build parts do
// not count.
std::optional<int> compare_versions(const std::string& a, const std::string& b) {
    auto va = parse_version(a), vb = parse_version(b);
    if (!va || !vb) return std::nullopt;
    for (int i = 0; i < 3; ++i) {
        if (va->core[i] != vb->core[i]) return va->core[i] < vb->core[i] ? -1 : 1;
    }
    // A pre-release comes before its release.
    if (va->pre.empty() || vb->pre.empty()) return va->pre.empty() == vb->pre.empty() ? 0 : (va->pre.empty() ? 1 : -1);
    for (std::size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i) {
        if (int c = compare_identifiers(va->pre[i], vb->pre[i])) return c;
    }
    if (va->pre.size() == vb->pre.size()) return 0;
    // With all shared identifiers equal, the longer list is the newer one: 1.0.0-beta comes before
    // 1.0.0-beta.1.
    return va->pre.size() < vb->pre.size() ? -1 : 1;
}

// Has three outcomes: an error for an unusable feed, an empty optional when the feed's version is
// the same or older, and otherwise the update. The version is compared before the platform is
// looked up, so an up-to-date application gets no error from a feed without its platform.
Result<std::optional<Update>> pick_update(const json& feed, const UpdaterConfig& config) {
    // A missing key and a value of another type both read as "". The notes and the date may
    // therefore be absent, while an empty version, url or signature is refused further down.
    auto text = [&](const json& object, const char* key) -> std::string {
        auto it = object.find(key);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (!feed.is_object()) return Err{"the update feed is not a JSON object"};
    Update u;
    u.version = text(feed, "version");
    u.current_version = config.current_version;
    auto order = compare_versions(u.version, config.current_version);
    if (!order) return Err{"the update feed has an invalid version: \"" + u.version + "\""};
    if (*order <= 0) return std::optional<Update>();
    u.body = text(feed, "notes");
    u.date = text(feed, "pub_date");
    const json* entry = nullptr;
    if (auto p = feed.find("platforms"); p != feed.end() && p->is_object()) {
        if (auto e = p->find(config.target); e != p->end() && e->is_object()) entry = &*e;
    }
    if (!entry) return Err{"the update feed has no entry for " + config.target};
    u.url = text(*entry, "url");
    u.signature = text(*entry, "signature");
    if (u.url.empty() || u.signature.empty()) return Err{"the update feed's entry for " + config.target + " lacks its url or signature"};
    return std::optional<Update>(std::move(u));
}

// Tries the endpoints in order. Only a failed request or invalid JSON leads to the next one; the
// first feed that parses decides the result, even when pick_update rejects it. If none parses, the
// error tells of the last one tried.
Result<std::optional<Update>> check_for_update(const UpdaterConfig& config, const FeedRequest& request) {
    if (config.endpoints.empty()) return Err{"no update endpoint is configured"};
    std::string last_error;
    for (const auto& endpoint : config.endpoints) {
        std::string body;
        Transfer t;
        t.on_data = [&](const char* data, std::size_t size) {
            body.append(data, size);
            return true;
        };
        auto got = http_get(endpoint, request, t);
        if (!got) {
            last_error = got.error();
            continue;
        }
        // The false turns exceptions off, so broken JSON comes back as a discarded value.
        json feed = json::parse(body, nullptr, false);
        if (feed.is_discarded()) {
            last_error = "the update feed at " + endpoint + " is not valid JSON";
            continue;
        }
        return pick_update(feed, config);
    }
    return Err{"could not read the update feed: " + last_error};
}

// Succeeds only when two signatures match the public key: the one over the file and the one over
// the trusted comment. The signature text needs four non-empty lines: a comment, the file's
// signature, the trusted comment and the signature over that.
Result<Done> verify_minisign(const std::string& pubkey, const std::string& signature, const fs::path& file) {
    init_libraries();
    auto key_text = minisign_text(pubkey);
    if (!key_text) return bad_signature("the public key is not valid base64");
    auto key_lines = text_lines(*key_text);
    auto key = key_lines.empty() ? std::nullopt : from_base64(key_lines.back());
    // The decoded key is 2 bytes of algorithm, 8 of key id and 32 of Ed25519 key, 42 in all. A
    // signature has the same first 10 bytes and then 64 more, 74 in all, which is why both are
    // read from offset 10.
    if (!key || key->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || (*key)[0] != 'E' || (*key)[1] != 'd') {
        return bad_signature("the public key is malformed");
    }
    auto sig_text = minisign_text(signature);
    if (!sig_text) return bad_signature("not valid base64");
    auto lines = text_lines(*sig_text);
    const std::string trusted_prefix = "trusted comment: ";
    if (lines.size() < 4 || lines[2].rfind(trusted_prefix, 0) != 0) return bad_signature("malformed signature file");
    auto sig = from_base64(lines[1]);
    auto global = from_base64(lines[3]);
    if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES) {
        return bad_signature("malformed signature file");
    }
    // Comparing the key ids only gives a clearer message for a wrong key; the proof is in the
    // signature checks that follow.
    if (std::memcmp(sig->data() + 2, key->data() + 2, 8) != 0) return bad_signature("signed with another key");
    const unsigned char* pk = key->data() + 10;
    const unsigned char* sig_bytes = sig->data() + 10;

    // "ED" signs the file's BLAKE2b-512 digest; "Ed" (legacy) the file itself.
    Result<std::vector<unsigned char>> message = Err{""};
    if ((*sig)[0] == 'E' && (*sig)[1] == 'D') {
        message = blake2b_of(file);
    } else if ((*sig)[0] == 'E' && (*sig)[1] == 'd') {
        message = read_all(file);
    } else {
        return bad_signature("unsupported signature algorithm");
    }
    if (!message) return bad_signature(message.error());
    if (crypto_sign_verify_detached(sig_bytes, message->data(), message->size(), pk) != 0) {
        return bad_signature("the archive does not match its signature");
    }
    // The trusted comment is signed together with the signature.
    std::vector<unsigned char> signed_comment(sig_bytes, sig_bytes + crypto_sign_BYTES);
    const std::string comment = lines[2].substr(trusted_prefix.size());
    // The signed bytes are the 64 of the file's signature followed by the comment without its
    // prefix, so both must be joined in this order.
    signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
    if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), pk) != 0) {
        return bad_signature("the trusted comment does not match");
    }
    return Done{};
}

// The events cover the download only: Started once, Progress for each chunk written, then
// Finished. Verification, unpacking and the swap report through the result alone, so Finished does
// not mean that the update is installed.
Result<Done> download_and_install(const UpdaterConfig& config, const Update& update, const UpdateEvents& events) {
    fs::path installed = config.install_dir.lexically_normal();
    if (!installed.has_filename()) installed = installed.parent_path();  // a trailing separator
    std::error_code ec;
    if (installed.empty() || !fs::is_directory(installed, ec)) {
        return Err{"the install folder does not exist: " + installed.string()};
    }
    // Made first: a folder that cannot be written fails before anything is downloaded.
    auto staging = Staging::create(installed);
    if (!staging) return Err{staging.error()};
    const fs::path archive_file = staging->dir() / "update.tar.gz";
    const fs::path unpacked = staging->dir() / "unpacked";

    std::FILE* sink = std::fopen(archive_file.c_str(), "wb");
    if (!sink) return Err{"could not write the download in " + staging->dir().string() + ": " + std::strerror(errno)};
    auto emit = [&](const json& e) {
        if (events) events(e);
    };
    bool write_failed = false;
    Transfer t;
    t.on_start = [&](std::optional<std::uint64_t> length) {
        emit(event("Started", {{"contentLength", length ? json(*length) : json(nullptr)}}));
    };
    t.on_data = [&](const char* data, std::size_t size) {
        if (std::fwrite(data, 1, size, sink) != size) {
            write_failed = true;
            return false;
        }
        emit(event("Progress", {{"chunkLength", size}}));
        return true;
    };
    auto got = http_get(update.url, FeedRequest{}, t);
    // Closing writes out what is still buffered, so a full disk may show only here. It must also
    // come before the verification, which opens the file again by its name.
    bool closed = std::fclose(sink) == 0;
    // Tested before `got`, because a failed write also makes the request fail, with a libcurl
    // message that would hide the disk as the cause.
    if (write_failed || !closed) return Err{"could not write the download in " + staging->dir().string()};
    if (!got) return Err{"could not download the update: " + got.error()};
    emit(event("Finished"));

    auto verified = verify_minisign(config.pubkey, update.signature, archive_file);
    if (!verified) return verified;
    if (::mkdir(unpacked.c_str(), 0755) != 0) return Err{"could not create " + unpacked.string() + ": " + std::strerror(errno)};
    auto unpacked_ok = unpack(archive_file, unpacked);
    if (!unpacked_ok) return unpacked_ok;
    return swap_into_place(unpacked, installed, staging->dir() / "previous");
}

// The id is taken and the counter raised under the one lock, so two threads cannot get the same
// id; remembering an equal update again gives it a new id.
std::uint64_t UpdaterState::remember(Update update) {
    std::lock_guard lock(mu_);
    auto id = next_id_++;
    updates_[id] = std::move(update);
    return id;
}

// Returns a copy that stays valid after the lock is released. The entry is kept, so the same id
// can be looked up again.
std::optional<Update> UpdaterState::find(std::uint64_t id) const {
    std::lock_guard lock(mu_);
    auto it = updates_.find(id);
    if (it == updates_.end()) return std::nullopt;
    return it->second;
}

}  // namespace vebo
