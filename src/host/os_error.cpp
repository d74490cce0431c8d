#include "host/os_error.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vebo {

std::string os_error_text(int err) {
    char buf[256];
    // GNU strerror_r: returns a pointer to the text, which may or may not be `buf`.
    const char* text = strerror_r(err, buf, sizeof buf);
    return std::string(text) + " (os error " + std::to_string(err) + ")";
}

std::string storage_failure_text(int err, const std::filesystem::path& folder) {
    // "a pasta da app (…)", and "na pasta da app (…)" where the sentence writes into it.
    const std::string named = "a pasta da app (" + folder.string() + ")";
    const std::string into = "n" + named;
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "o disco está cheio. Liberta espaço no disco e tenta novamente.";
        case EROFS:
            return named + " está só de leitura. Verifica as permissões dessa pasta e do disco onde está.";
        case EACCES:
        case EPERM:
            return "a app não tem permissão para escrever " + into + ". Verifica as permissões dessa pasta.";
        case EIO:
            return "o disco falhou ao escrever " + into + ". Verifica o disco e as permissões dessa pasta.";
        default:
            return "não foi possível escrever " + into +
                   ". Verifica as permissões dessa pasta e se há espaço livre no disco.";
    }
}

int folder_write_problem(const std::filesystem::path& folder) {
    // The nearest folder that exists: the app's own may not have been made yet.
    std::filesystem::path at = folder;
    std::error_code ec;
    while (!at.empty() && !std::filesystem::exists(at, ec) && at.has_parent_path() && at != at.parent_path()) {
        at = at.parent_path();
    }
    struct statvfs fs {};
    if (statvfs(at.c_str(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY) return EROFS;
        constexpr unsigned long long kLeastFree = 1ull << 20;
        if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kLeastFree) return ENOSPC;
    }
    if (access(at.c_str(), W_OK | X_OK) != 0) return errno == EROFS ? EROFS : EACCES;
    return 0;
}

}  // namespace vebo
