#include "preview/pdf_pages.hpp"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/process.hpp"
#include "host/bridge_protocol.hpp"

namespace vebo {

namespace fs = std::filesystem;

namespace {

const char* const kUnreadable = "Não foi possível ler o PDF.";

// A private folder (0700) that goes with this object, whatever happens to the render.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "vebochat-pdf-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs pdftoppm to its end, or kills it at the deadline. Whether it ended well.
bool draw_pages(const fs::path& folder, const PdfPageLimits& limits) {
    SpawnSpec spec;
    spec.program = "/usr/bin/pdftoppm";  // Debian's poppler-utils
    spec.args = {"-png", "-f", "1", "-l", std::to_string(limits.max_pages), "-scale-to",
                 std::to_string(limits.longest_side_px), (folder / "in.pdf").string(), (folder / "page").string()};
    spec.cwd = folder.string();
    auto pid = spawn_process(spec);
    if (!pid) return false;
    ExitWatch watch(*pid);
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    for (;;) {
        int status = 0, err = 0;
        ChildState state = poll_child(*pid, status, err);
        if (state == ChildState::Exited) return exit_code(status) == 0;
        if (state == ChildState::Failed || std::chrono::steady_clock::now() >= deadline) {
            kill_tree(*pid);
            wait_child(*pid);
            return false;
        }
        watch.wait(std::chrono::milliseconds(50));
    }
}

}  // namespace

Result<json> pdf_pages(const std::vector<std::uint8_t>& pdf, const PdfPageLimits& limits) {
    if (pdf.empty() || pdf.size() > limits.max_bytes) return Err{kUnreadable};
    ScratchFolder folder;
    if (folder.path().empty()) return Err{kUnreadable};
    {
        std::ofstream out(folder.path() / "in.pdf", std::ios::binary);
        out.write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
        if (!out.flush()) return Err{kUnreadable};
    }
    if (!draw_pages(folder.path(), limits)) return Err{kUnreadable};

    // page-1.png … or page-01.png …: the same width for every number, so names sort as pages.
    std::vector<fs::path> images;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        if (entry.path().extension() == ".png") images.push_back(entry.path());
    }
    std::sort(images.begin(), images.end());
    if (images.empty()) return Err{kUnreadable};
    json pages = json::array();
    for (const auto& image : images) {
        std::ifstream in(image, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        pages.push_back(base64_encode(bytes));
    }
    return pages;
}

}  // namespace vebo
