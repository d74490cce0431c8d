// The pages of a PDF from the service as PNG images, drawn by the desktop's poppler tools in
// processes of their own. The page's engine never opens such a file: its built-in PDF viewer
// runs script, and a crafted file can plant script there (a font's FontMatrix, in the viewer
// that the engine ships); poppler draws pages and runs no script at all.
//
// A preview is bounded whatever the file holds: the native side fetches the PDF from the service
// itself (no argument of tens of megabytes crosses the bridge), the page asks for its pages one
// at a time (each answer is one page), and every drawing process runs under limits of memory and processor time. The images
// of one preview, the time it takes and its number of pages have a ceiling; a window has one
// preview at a time, and closing it (or starting another) stops its drawing at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/result.hpp"

namespace vebo {

struct PdfPageLimits {
    std::size_t max_bytes = 64u << 20;
    unsigned max_pages = 20;
    unsigned longest_side_px = 1400;
    // The images one preview answers, in all: about six pages of noise, far more of text.
    std::size_t max_answer_bytes = 24u << 20;
    // One preview, every page of it.
    std::chrono::milliseconds time = std::chrono::seconds(30);
    // Each drawing process. An ordinary page at 1,400 px needs under 128 MiB of address space;
    // a large photograph's decoder holds its coefficients (about 300 MiB for 48 megapixels).
    std::uint64_t memory_bytes = 512ull << 20;
    unsigned cpu_seconds = 15;
};

struct PdfPreview;

// The preview each window is drawing, by window label.
struct PdfPreviewState {
    PdfPageLimits limits;
    std::mutex mu;
    std::unordered_map<std::string, std::shared_ptr<PdfPreview>> by_window;
};

// Fetches the PDF of preview `id` of `window` from the service at `url`, with `token` as its
// bearer credential, straight into the preview's folder (never more than `max_bytes`); this
// starts the preview, closing the one the window had. Null, or an error text.
Result<json> pdf_fetch(PdfPreviewState& state, const std::string& window, const std::string& id, const std::string& url,
                       const std::string& token);

// Adds `chunk` at `offset` to preview `id` of `window`. Offset 0 starts the preview, closing the
// one the window had. Null, or an error text (too big, out of order, closed).
Result<json> pdf_upload(PdfPreviewState& state, const std::string& window, const std::string& id,
                        std::uint64_t offset, const std::vector<std::uint8_t>& chunk);

// Page `page` (from 1) of the uploaded PDF: { "pages": the document's page count (0 when unknown),
// "image": the PNG in base64, or null when the preview ends before this page (past the last
// page or a limit: size, time, memory or processor time) }. An error text when the first page
// cannot be read (not a PDF, damaged) or the preview was closed.
Result<json> pdf_page(PdfPreviewState& state, const std::string& window, const std::string& id, unsigned page);

// Ends preview `id` of `window`: its drawing process is killed and its file removed. Null.
Result<json> pdf_close(PdfPreviewState& state, const std::string& window, const std::string& id);

}  // namespace vebo
