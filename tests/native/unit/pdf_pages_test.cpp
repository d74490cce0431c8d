// A PDF's pages drawn outside the page's engine: images of the first pages, and a plain
// refusal for what is no PDF.
#include <gtest/gtest.h>

#include <string>

#include "host/bridge_protocol.hpp"
#include "preview/pdf_pages.hpp"

using namespace vebo;

namespace {

// A PDF of `pages` empty pages, with its cross-reference table.
std::vector<std::uint8_t> blank_pdf(int pages) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >>");
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (auto offset : offsets) {
        std::string number = std::to_string(offset);
        out += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return {out.begin(), out.end()};
}

}  // namespace

TEST(PdfPages, DrawsTheFirstPagesAsPngImagesInOrder) {
    PdfPageLimits limits;
    limits.max_pages = 3;
    limits.longest_side_px = 120;
    auto pages = pdf_pages(blank_pdf(5), limits);
    ASSERT_TRUE(pages) << pages.error();
    ASSERT_EQ(pages->size(), 3u);
    for (const auto& page : *pages) {
        auto png = base64_decode(page.get<std::string>());
        ASSERT_TRUE(png);
        ASSERT_GT(png->size(), 8u);
        EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
    }
}

TEST(PdfPages, RefusesWhatIsNoPdfOrTooBig) {
    const std::string html = "<p>armadilha</p><script>parent.document.title = 'x'</script>";
    PdfPageLimits small;
    small.max_bytes = 100;
    for (const auto& [bytes, limits] : {std::pair{std::vector<std::uint8_t>(html.begin(), html.end()), PdfPageLimits{}},
                                        std::pair{std::vector<std::uint8_t>{}, PdfPageLimits{}},
                                        std::pair{blank_pdf(1), small}}) {
        auto pages = pdf_pages(bytes, limits);
        ASSERT_FALSE(pages);
        EXPECT_EQ(pages.error(), "Não foi possível ler o PDF.");
    }
}
