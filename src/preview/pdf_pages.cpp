/*
 * Keeps at most one PDF preview per window and turns its pages into PNG images with external
 * tools. The file arrives first, in one download or in consecutive pieces, and lands as in.pdf in
 * the preview's private folder; page requests then count the pages once and draw one page per
 * call. The window map is guarded by the state's mutex, while a preview's own counters are guarded
 * by its busy mark. Closing or replacing a preview only sets its closed flag, which a running
 * transfer or drawing notices by itself.
 */
#include "preview/pdf_pages.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <optional>
#include <system_error>

#include "base/process.hpp"
#include "host/bridge_protocol.hpp"
#include "host/http.hpp"
#include "host/regular_file.hpp"

namespace vebo {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kUnreadable = "Não foi possível ler o PDF.";
// The text names the limit, so it has to change together with PdfPageLimits::max_bytes.
const char* const kTooBig = "Este PDF é grande demais para pré-visualizar (mais de 64 MB). Descarrega-o para o abrir.";
const char* const kClosed = "A pré-visualização foi fechada.";
const char* const kBusy = "A pré-visualização ainda está a desenhar a página anterior.";

// A private folder (0700) that goes with this object, whatever happens to the render.
class ScratchFolder {
public:
    // mkdtemp fills in the X characters in place. When it fails, path_ stays empty, which
    // start_preview tests and the destructor skips.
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

}  // namespace

struct PdfPreview {
    std::string id;
    ScratchFolder folder;
    std::atomic<bool> closed{false};
    // Set by the one call working on the preview (a piece arriving or a page drawing); a
    // second call meanwhile is refused, so the fields below have one user at a time.
    std::atomic<bool> busy{false};
    // Bytes stored so far, and so also the only offset at which the next uploaded piece is
    // accepted.
    std::uint64_t received = 0;
    std::optional<unsigned> page_count;
    // Set by the first page request and shared by every tool run of the preview. run_tool reads it
    // without a test, so it must be set before any tool starts.
    std::optional<Clock::time_point> deadline;
    std::size_t answered = 0;
    bool ended = false;  // a limit was reached: no further page is drawn
};

namespace {

// The difference matters to pdf_page: Failed on page 1 becomes an error text, while OverLimit ends
// the preview with a null image, and Closed is always an error.
enum class Drawn { Done, Failed, OverLimit, Closed };

// Runs one poppler tool under the limits, to its end, or kills it at the deadline or when the
// preview closes.
Drawn run_tool(const PdfPreview& preview, const PdfPageLimits& limits, const std::string& program,
               std::vector<std::string> args, int stdout_fd = -1) {
    SpawnSpec spec;
    spec.program = program;
    spec.args = std::move(args);
    // The tools run inside the preview's folder, which is why their arguments are plain names such
    // as "in.pdf" and "page".
    spec.cwd = preview.folder.path().string();
    spec.stdout_fd = stdout_fd;
    spec.max_address_space = limits.memory_bytes;
    spec.max_cpu_seconds = limits.cpu_seconds;
    auto pid = spawn_process(spec);
    if (!pid) return Drawn::Failed;
    ExitWatch watch(*pid);
    for (;;) {
        int status = 0, err = 0;
        ChildState state = poll_child(*pid, status, err);
        if (state == ChildState::Exited) {
            if (WIFSIGNALED(status)) return Drawn::OverLimit;  // out of processor time, or aborted out of memory
            return exit_code(status) == 0 ? Drawn::Done : Drawn::Failed;
        }
        // Read once, so that the decision to kill and the outcome returned below agree even if the
        // preview is closed in between.
        const bool closed = preview.closed.load();
        if (closed || state == ChildState::Failed || Clock::now() >= *preview.deadline) {
            kill_tree(*pid);
            wait_child(*pid);
            return closed ? Drawn::Closed : state == ChildState::Failed ? Drawn::Failed : Drawn::OverLimit;
        }
        // The closed flag and the deadline are looked at only between waits, so this length bounds
        // how late either is noticed.
        watch.wait(std::chrono::milliseconds(50));
    }
}

// Sends pdfinfo's output to a file in the folder and searches it line by line. `outcome` is Done
// only when a number is returned; output without a page line counts as Failed.
std::optional<unsigned> count_pages(const PdfPreview& preview, const PdfPageLimits& limits, Drawn& outcome) {
    const fs::path info = preview.folder.path() / "info.txt";
    int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        outcome = Drawn::Failed;
        return std::nullopt;
    }
    outcome = run_tool(preview, limits, "/usr/bin/pdfinfo", {"in.pdf"}, fd);
    close(fd);
    if (outcome != Drawn::Done) return std::nullopt;
    // The document's own title and the like come first; more than this of them is no PDF to show.
    const FileRead text = read_regular_file(info.string(), 4u << 20, PastBound::cut);
    for (std::size_t at = 0; at < text.bytes.size();) {
        // On a last line without a newline find gives npos, so the minimum makes the line end at
        // the end of the text.
        const std::size_t end = std::min(text.bytes.find('\n', at), text.bytes.size());
        unsigned pages = 0;
        // The match starts at the beginning of a line, so "Title: Pages: 3" is passed over. The
        // space in the format takes any run of blanks: "Pages:      12" gives 12.
        if (std::sscanf(text.bytes.substr(at, end - at).c_str(), "Pages: %u", &pages) == 1) return pages;
        at = end + 1;
    }
    outcome = Drawn::Failed;
    return std::nullopt;
}

Drawn draw_page(const PdfPreview& preview, const PdfPageLimits& limits, unsigned page, std::vector<std::uint8_t>& png) {
    const std::string number = std::to_string(page);
    // Equal first and last page numbers select one page, and -singlefile keeps the number out of
    // the file name, so the result is page.png whatever the page.
    Drawn outcome = run_tool(preview, limits, "/usr/bin/pdftoppm",  // Debian's poppler-utils
                             {"-png", "-f", number, "-l", number, "-singlefile", "-scale-to",
                              std::to_string(limits.longest_side_px), "in.pdf", "page"});
    const fs::path image = preview.folder.path() / "page.png";
    if (outcome == Drawn::Done) {
        const FileRead read = read_regular_file(image.string(), limits.max_answer_bytes);
        png.assign(read.bytes.begin(), read.bytes.end());
        if (read.refusal == FileRefusal::too_large) outcome = Drawn::OverLimit;
        else if (png.empty()) outcome = Drawn::Failed;
    }
    // Removed after every run, so a later run that leaves no image reads as empty and fails
    // instead of answering this page again.
    std::error_code ignored;
    fs::remove(image, ignored);
    return outcome;
}

// The id must match too: a late call for a preview that was since replaced finds nothing, rather
// than reaching the window's new one.
std::shared_ptr<PdfPreview> find_preview(PdfPreviewState& state, const std::string& window, const std::string& id) {
    std::lock_guard lock(state.mu);
    auto it = state.by_window.find(window);
    if (it == state.by_window.end() || it->second->id != id) return nullptr;
    return it->second;
}

// Holds the preview's busy mark for one call.
class BusyMark {
public:
    // exchange gives the earlier value, so only the call that found false holds the mark. A
    // refused call must not clear it on leaving, since it belongs to the other call. The preview
    // has to outlive the mark, so callers declare their shared_ptr first.
    explicit BusyMark(PdfPreview& p) : p_(p), held_(!p.busy.exchange(true)) {}
    ~BusyMark() {
        if (held_) p_.busy.store(false);
    }
    BusyMark(const BusyMark&) = delete;
    BusyMark& operator=(const BusyMark&) = delete;
    bool held() const { return held_; }

private:
    PdfPreview& p_;
    bool held_;
};

// Takes the window's preview `id` for one call: the preview, or the error to answer.
Result<std::shared_ptr<PdfPreview>> take(PdfPreviewState& state, const std::string& window, const std::string& id) {
    auto preview = find_preview(state, window, id);
    if (!preview || preview->closed.load()) return Err{kClosed};
    return preview;
}

json page_answer(const PdfPreview& preview, const std::vector<std::uint8_t>* png) {
    return json{{"pages", preview.page_count.value_or(0)}, {"image", png ? json(base64_encode(*png)) : json(nullptr)}};
}

}  // namespace

namespace {

// A new preview for `window`, in place of the one it had (whose drawing stops).
Result<std::shared_ptr<PdfPreview>> start_preview(PdfPreviewState& state, const std::string& window, const std::string& id) {
    auto fresh = std::make_shared<PdfPreview>();
    fresh->id = id;
    // Tested before the map is touched, so a failure here leaves the window's current preview
    // running.
    if (fresh->folder.path().empty()) return Err{kUnreadable};
    std::shared_ptr<PdfPreview> previous;
    {
        std::lock_guard lock(state.mu);
        previous = std::exchange(state.by_window[window], fresh);
    }
    // The old preview is flagged, and possibly destroyed with its folder, after the lock is
    // released, so deleting files does not hold up other windows.
    if (previous) previous->closed.store(true);
    return fresh;
}

}  // namespace

Result<json> pdf_fetch(PdfPreviewState& state, const std::string& window, const std::string& id, const std::string& url,
                       const std::string& token) {
    auto started = start_preview(state, window, id);
    if (!started) return Err{started.error()};
    PdfPreview& preview = **started;
    BusyMark mark(preview);
    // The preview is already in the map, so another call with the same id may have taken the mark
    // first.
    if (!mark.held()) return Err{kBusy};
    std::ofstream out(preview.folder.path() / "in.pdf", std::ios::binary);
    bool too_big = false;
    HttpRequest request;
    request.url = url;
    request.headers = {{"authorization", "Bearer " + token}};
    request.timeout_ms = std::chrono::duration_cast<std::chrono::milliseconds>(state.limits.time).count();
    request.follow_redirects = false;  // the credential goes to the service and nowhere else
    HttpReceiver receiver;
    receiver.on_head = [](const HttpHead&) {};
    receiver.on_data = [&](const char* data, std::size_t size) {
        if (preview.closed.load()) return false;
        // Written as a subtraction because received never exceeds max_bytes, so it cannot wrap.
        // With 67,000,000 of 67,108,864 bytes stored, a piece of 108,865 is refused and one of
        // 108,864 fits.
        if (size > state.limits.max_bytes - preview.received) {
            too_big = true;
            return false;
        }
        out.write(data, static_cast<std::streamsize>(size));
        preview.received += size;
        return static_cast<bool>(out);
    };
    auto head = http_get(request, receiver);
    // Closing flushes the last buffered bytes, so the test of `out` below also covers a failure in
    // that final write.
    out.close();
    // Has to come before the closed test: pdf_close sets that flag on this very preview, and the
    // answer would become kClosed.
    if (too_big) {
        (void)pdf_close(state, window, id);
        return Err{kTooBig};
    }
    if (preview.closed.load()) return Err{kClosed};
    if (!head || !out) return Err{kUnreadable};
    return json(nullptr);
}

Result<json> pdf_upload(PdfPreviewState& state, const std::string& window, const std::string& id,
                        std::uint64_t offset, const std::vector<std::uint8_t>& chunk) {
    std::shared_ptr<PdfPreview> preview;
    if (offset == 0) {
        auto started = start_preview(state, window, id);
        if (!started) return Err{started.error()};
        preview = *started;
    } else {
        auto taken = take(state, window, id);
        if (!taken) return Err{taken.error()};
        preview = *taken;
    }
    BusyMark mark(*preview);
    if (!mark.held()) return Err{kBusy};
    // A repeated or skipped piece is refused without changing anything. Offset 0 never fails here,
    // because it has just started a new preview.
    if (offset != preview->received) return Err{kUnreadable};
    if (chunk.size() > state.limits.max_bytes - preview->received) {
        (void)pdf_close(state, window, id);
        return Err{kTooBig};
    }
    // Appending is enough, since each preview has its own new folder and the file starts out
    // empty.
    std::ofstream out(preview->folder.path() / "in.pdf", std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    if (!out) return Err{kUnreadable};
    preview->received += chunk.size();
    return json(nullptr);
}

Result<json> pdf_page(PdfPreviewState& state, const std::string& window, const std::string& id, unsigned page) {
    auto taken = take(state, window, id);
    if (!taken) return Err{taken.error()};
    PdfPreview& preview = **taken;
    BusyMark mark(preview);
    if (!mark.held()) return Err{kBusy};
    const PdfPageLimits& limits = state.limits;
    if (preview.received == 0) return Err{kUnreadable};
    // The clock starts at the first page request, not at the transfer, and keeps running between
    // requests.
    if (!preview.deadline) preview.deadline = Clock::now() + limits.time;

    // A limit reached ends the preview with the pages drawn so far (perhaps none); a first page
    // that cannot be read is an error.
    auto stop = [&](Drawn outcome) -> Result<json> {
        if (outcome == Drawn::Closed) return Err{kClosed};
        preview.ended = true;
        if (page == 1 && outcome == Drawn::Failed) return Err{kUnreadable};
        return page_answer(preview, nullptr);
    };
    if (!preview.page_count) {
        Drawn outcome = Drawn::Failed;
        preview.page_count = count_pages(preview, limits, outcome);
        if (!preview.page_count || *preview.page_count == 0) {
            // Clears a count of zero so that the next request counts again. A count of zero comes
            // with Done, which is turned into Failed here.
            preview.page_count.reset();
            return stop(outcome == Drawn::Done ? Drawn::Failed : outcome);
        }
    }
    if (page == 0) return Err{kUnreadable};
    // Asking past the end also ends the preview: for a document of 3 pages, page 4 answers 3 pages
    // and a null image, and page 2 asked afterwards gets a null image too.
    if (preview.ended || page > *preview.page_count || page > limits.max_pages || Clock::now() >= *preview.deadline) {
        return stop(Drawn::OverLimit);
    }

    std::vector<std::uint8_t> png;
    Drawn outcome = draw_page(preview, limits, page, png);
    if (outcome != Drawn::Done) return stop(outcome);
    // Counts PNG bytes before base64. With 20 of the 24 MiB answered, a page of 5 MiB is withheld
    // and the preview ends.
    if (png.size() > limits.max_answer_bytes - preview.answered) return stop(Drawn::OverLimit);
    preview.answered += png.size();
    return page_answer(preview, &png);
}

// An id that is not the window's current one changes nothing and still answers null. The caller
// must not hold state.mu, which is locked here and is not recursive.
Result<json> pdf_close(PdfPreviewState& state, const std::string& window, const std::string& id) {
    std::shared_ptr<PdfPreview> preview;
    {
        std::lock_guard lock(state.mu);
        auto it = state.by_window.find(window);
        if (it != state.by_window.end() && it->second->id == id) {
            preview = std::move(it->second);
            state.by_window.erase(it);
        }
    }
    // A drawing in progress sees this within its polling interval and kills its process; the
    // folder goes with the last holder.
    if (preview) preview->closed.store(true);
    return json(nullptr);
}

}  // namespace vebo
