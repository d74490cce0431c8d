// The pages of a PDF from the service as PNG images, drawn by the desktop's poppler tools in
// a process of their own. The page's engine never opens such a file: its built-in PDF viewer
// runs script, and a crafted file can plant script there (a font's FontMatrix, in the viewer
// that the engine ships); poppler draws pages and runs no script at all.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/result.hpp"

namespace vebo {

struct PdfPageLimits {
    std::size_t max_bytes = 64u << 20;
    unsigned max_pages = 20;
    unsigned longest_side_px = 1400;
    std::chrono::milliseconds time = std::chrono::seconds(30);
};

// The first pages of `pdf`, in order, each as PNG bytes encoded in base64; an error text
// when the file cannot be read (not a PDF, damaged, too big, or too slow to draw).
Result<json> pdf_pages(const std::vector<std::uint8_t>& pdf, const PdfPageLimits& limits = {});

}  // namespace vebo
