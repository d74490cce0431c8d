// Installing an update: the installation checks, the download into a staging folder beside
// the installed one, the signature check, unpacking with unsafe entries refused, and the
// swap into place.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "host/atomic_write.hpp"
#include "host/http.hpp"
#include "host/regular_file.hpp"
#include "host/split.hpp"
#include "host/updater.hpp"

namespace vebo {

namespace fs = std::filesystem;

namespace {

// A folder beside the installed one (same file system, so the swap is one rename). It
// goes away with whatever is left in it.
class Staging {
public:
    static Result<Staging> create(const fs::path& install_dir) {
        std::string pattern = (install_dir.parent_path() / ("." + install_dir.filename().string() + ".update-XXXXXX"))
                                  .string();
        if (!mkdtemp(pattern.data())) {
            return Err{"the install folder is not writable: " + install_dir.parent_path().string() + ": " +
                       std::strerror(errno)};
        }
        return Staging(pattern);
    }
    Staging(Staging&& other) noexcept : dir_(std::move(other.dir_)) { other.dir_.clear(); }
    Staging& operator=(Staging&&) = delete;
    ~Staging() {
        if (dir_.empty()) return;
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
            archive_entry_set_hardlink(entry, (into / *target).c_str());
        }
        if (archive_write_header(out, entry) < ARCHIVE_WARN) {
            return finish(Err{"could not unpack " + *name + ": " + archive_text(out)});
        }
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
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
    if (archive_write_close(out) < ARCHIVE_WARN) return finish(Err{"could not unpack the update: " + archive_text(out)});
    if (entries == 0) return finish(Err{"the update archive is empty"});
    return finish(Done{});
}

// Flushes everything written on the file system that holds `folder`.
int sync_tree(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

// Puts `fresh` where `installed` is, in one step where the file system allows it.
Result<Done> swap_into_place(const fs::path& fresh, const fs::path& installed, const fs::path& spare) {
    struct stat st {};
    if (::stat(installed.c_str(), &st) == 0) ::chmod(fresh.c_str(), st.st_mode & 07777);
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE) == 0) return Done{};
    if (errno != EINVAL && errno != ENOSYS) {
        return Err{"could not replace the install folder " + installed.string() + ": " + std::strerror(errno)};
    }
    // No exchange on this file system: two renames, undone if the second fails.
    if (::rename(installed.c_str(), spare.c_str()) != 0) {
        return Err{"could not replace the install folder " + installed.string() + ": " + std::strerror(errno)};
    }
    if (::rename(fresh.c_str(), installed.c_str()) != 0) {
        std::string why = std::strerror(errno);
        ::rename(spare.c_str(), installed.c_str());
        return Err{"could not replace the install folder " + installed.string() + ": " + why};
    }
    return Done{};
}

// The installation file is a line of JSON; anything much larger is not one.
constexpr std::uintmax_t kMaxInstallationFileBytes = 64 * 1024;

std::string download_limit_text(const Update& update, std::uint64_t limit) {
    return update.size ? "the " + std::to_string(limit) + " bytes the update feed announced"
                       : std::to_string(limit) + " bytes, the most an update may be";
}

json event(const char* name, json data = nullptr) {
    json e = {{"event", name}};
    if (!data.is_null()) e["data"] = std::move(data);
    return e;
}

}  // namespace

fs::path installed_folder() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

Result<Done> check_installation(const fs::path& folder, const std::string& identifier,
                                const std::optional<std::string>& version) {
    if (identifier.empty()) return Err{"no application identifier is configured"};
    const fs::path file = folder / kInstallationFile;
    const FileRead read = read_regular_file(file.string(), kMaxInstallationFileBytes);
    if (read.refusal == FileRefusal::missing || read.refusal == FileRefusal::folder ||
        read.refusal == FileRefusal::not_regular) {
        return Err{folder.string() + " holds no " + kInstallationFile};
    }
    const json declared = json::parse(read.bytes, nullptr, false);
    if (!declared.is_object()) return Err{file.string() + " is not an installation file"};
    auto field = [&](const char* key) {
        auto it = declared.find(key);
        return it != declared.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (field("identifier") != identifier) {
        return Err{file.string() + " names another application (\"" + field("identifier") + "\")"};
    }
    if (version) {
        const std::string declared_version = field("version");
        auto order = compare_versions(declared_version, *version);
        if (!order || *order != 0) {
            return Err{file.string() + " declares version \"" + declared_version + "\", not \"" + *version + "\""};
        }
    }
    return Done{};
}

Result<Done> download_and_install(const UpdaterConfig& config, const Update& update, const UpdateEvents& events) {
    fs::path installed = config.install_dir.lexically_normal();
    if (!installed.has_filename()) installed = installed.parent_path();  // a trailing separator
    std::error_code ec;
    if (installed.empty() || !fs::is_directory(installed, ec)) {
        return Err{"the install folder does not exist: " + installed.string()};
    }
    // Before anything is made or moved: only the application's own folder is ever replaced,
    // never a shared one that merely holds its executable (/usr/bin).
    if (auto own = check_installation(installed, config.identifier); !own) {
        return Err{"the install folder is not this application's installation, so it is not replaced: " + own.error()};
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
    int write_error = 0;
    // An endless or oversized download stops instead of filling the disk.
    const std::uint64_t limit = update.size.value_or(config.max_download_bytes);
    std::uint64_t received = 0;
    bool too_large = false;
    HttpReceiver receiver;
    receiver.on_head = [&](const HttpHead& head) {
        too_large = head.content_length && *head.content_length > limit;
        emit(event("Started", {{"contentLength", head.content_length ? json(*head.content_length) : json(nullptr)}}));
    };
    receiver.on_data = [&](const char* data, std::size_t size) {
        if (too_large || size > limit - received) {
            too_large = true;
            return false;
        }
        received += size;
        if (std::fwrite(data, 1, size, sink) != size) {
            write_error = errno ? errno : EIO;
            return false;
        }
        emit(event("Progress", {{"chunkLength", size}}));
        return true;
    };
    auto got = http_get(updater_request(update.url, FeedRequest{}), receiver);
    // Flushed here, so a disk that fills at the last block is heard of now, not at the swap.
    if (!write_error && (std::fflush(sink) != 0 || ::fsync(fileno(sink)) != 0)) write_error = errno;
    if (std::fclose(sink) != 0 && !write_error) write_error = errno;
    if (too_large) return Err{"the update download is larger than " + download_limit_text(update, limit) + "; it was stopped"};
    if (write_error) {
        return Err{"could not write the download in " + staging->dir().string() + ": " + std::strerror(write_error)};
    }
    if (!got) return Err{"could not download the update: " + got.error()};
    emit(event("Finished"));

    auto verified = verify_minisign(config.pubkey, update.signature, archive_file);
    if (!verified) return verified;
    if (::mkdir(unpacked.c_str(), 0755) != 0) return Err{"could not create " + unpacked.string() + ": " + std::strerror(errno)};
    auto unpacked_ok = unpack(archive_file, unpacked);
    if (!unpacked_ok) return unpacked_ok;
    // A signed archive of another release must not pass for the one the feed announced.
    if (auto declared = check_installation(unpacked, config.identifier, update.version); !declared) {
        return Err{"the update is not an installation of version " + update.version + ": " + declared.error()};
    }
    // Every unpacked file on the disk before the swap: a crash after it must not leave an
    // installation of empty files.
    if (int err = sync_tree(unpacked)) return Err{"could not write the update to the disk: " + std::string(std::strerror(err))};
    auto swapped = swap_into_place(unpacked, installed, staging->dir() / "previous");
    if (!swapped) return swapped;
    if (int err = sync_folder(installed.parent_path().string())) {
        return Err{"could not write the update to the disk: " + std::string(std::strerror(err))};
    }
    return swapped;
}

}  // namespace vebo
