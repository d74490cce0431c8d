// A PDF's pages drawn outside the page's engine: sent in pieces, drawn one page at a time as
// PNG images within the preview's limits, a plain refusal for what is no PDF, and a drawing
// process that dies with the preview that asked for it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/process.hpp"
#include "host/bridge_protocol.hpp"
#include "preview/pdf_pages.hpp"

using namespace vebo;

namespace {

const char* const kWindow = "main";

// Objects 1… as a PDF with its cross-reference table; the first two are the catalog and the page tree.
std::vector<std::uint8_t> pdf_of(const std::vector<std::string>& objects) {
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

// `pages` pages (objects 3…), each with `page_extra` in its dictionary; then `more`.
std::vector<std::uint8_t> pages_pdf(int pages, const std::string& page_extra = "", const std::vector<std::string>& more = {}) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] " + page_extra + " >>");
    objects.insert(objects.end(), more.begin(), more.end());
    return pdf_of(objects);
}

// One page filled by a shading whose PostScript function makes noise of every point: seconds
// of drawing at full size.
std::vector<std::uint8_t> slow_pdf() {
    const std::string fn = "{ 2 copy 13 mul exch 42 mul add sin 43758 mul dup floor sub 3 1 roll "
                           "17 mul exch 54 mul add sin 43758 mul dup floor sub dup }";
    return pages_pdf(1, "/Resources << /Shading << /Sh1 4 0 R >> >> /Contents 6 0 R",
                     {"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 200 0 300] /Function 5 0 R >>",
                      "<< /FunctionType 4 /Domain [0 200 0 300] /Range [0 1 0 1 0 1] /Length " +
                          std::to_string(fn.size()) + " >>\nstream\n" + fn + "\nendstream",
                      "<< /Length 7 >>\nstream\n/Sh1 sh\nendstream"});
}

// Sends `pdf` in pieces of `piece` bytes.
Result<json> upload(PdfPreviewState& state, const std::string& id, const std::vector<std::uint8_t>& pdf, std::size_t piece = 1000) {
    Result<json> last = json(nullptr);
    for (std::size_t at = 0; at < pdf.size() && last; at += piece) {
        std::vector<std::uint8_t> chunk(pdf.begin() + at, pdf.begin() + std::min(pdf.size(), at + piece));
        last = pdf_upload(state, kWindow, id, at, chunk);
    }
    return last;
}

bool is_png(const json& image) {
    auto png = base64_decode(image.get<std::string>());
    return png && png->size() > 8 && std::string(png->begin() + 1, png->begin() + 4) == "PNG";
}

// Children of this process still alive (or unreaped).
int live_children() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        if (std::sscanf(line.c_str() + line.rfind(')') + 2, "%c %d", &state, &ppid) == 2 && ppid == getpid()) ++count;
    }
    return count;
}

}  // namespace

TEST(PdfPages, DrawsPagesOneAtATimeUntilThePreviewsLimits) {
    struct Case {
        const char* name;
        PdfPageLimits limits;
        int pages;
        unsigned drawn;  // pages with an image before the first null
    };
    PdfPageLimits small;
    small.longest_side_px = 120;
    PdfPageLimits two_pages = small;
    two_pages.max_pages = 2;
    PdfPageLimits tiny_answer = small;
    tiny_answer.max_answer_bytes = 1;
    for (const auto& c : {Case{"every page", small, 3, 3}, Case{"at most max_pages", two_pages, 5, 2},
                          Case{"the answer's ceiling", tiny_answer, 3, 0}}) {
        PdfPreviewState state;
        state.limits = c.limits;
        ASSERT_TRUE(upload(state, c.name, pages_pdf(c.pages), 100)) << c.name;
        unsigned drawn = 0;
        for (unsigned page = 1; page <= static_cast<unsigned>(c.pages); ++page) {
            auto answer = pdf_page(state, kWindow, c.name, page);
            ASSERT_TRUE(answer) << c.name << ": " << answer.error();
            EXPECT_EQ((*answer)["pages"], c.pages) << c.name;
            if ((*answer)["image"].is_null()) break;
            EXPECT_TRUE(is_png((*answer)["image"])) << c.name;
            ++drawn;
        }
        EXPECT_EQ(drawn, c.drawn) << c.name;
        // Past the end, or past a limit, every page is null.
        EXPECT_TRUE((*pdf_page(state, kWindow, c.name, c.drawn + 1))["image"].is_null()) << c.name;
    }
}

TEST(PdfPages, RefusesWhatIsNoPdfTooBigOrOutOfOrder) {
    const std::string html = "<p>armadilha</p><script>parent.document.title = 'x'</script>";
    PdfPreviewState state;
    state.limits.max_bytes = 3000;

    ASSERT_TRUE(upload(state, "html", {html.begin(), html.end()}));
    EXPECT_EQ(pdf_page(state, kWindow, "html", 1).error(), "Não foi possível ler o PDF.");

    // Over the size limit: refused, and the preview is gone.
    std::vector<std::uint8_t> big(2000, ' ');
    ASSERT_TRUE(pdf_upload(state, kWindow, "big", 0, big));
    EXPECT_EQ(pdf_upload(state, kWindow, "big", 2000, big).error(),
              "Este PDF é grande demais para pré-visualizar (mais de 64 MB). Descarrega-o para o abrir.");
    EXPECT_EQ(pdf_page(state, kWindow, "big", 1).error(), "A pré-visualização foi fechada.");

    ASSERT_TRUE(pdf_upload(state, kWindow, "gap", 0, big));
    EXPECT_EQ(pdf_upload(state, kWindow, "gap", 2500, big).error(), "Não foi possível ler o PDF.");
    // Another window's preview, and one never started, are unknown here.
    EXPECT_EQ(pdf_page(state, "other", "gap", 1).error(), "A pré-visualização foi fechada.");
    EXPECT_EQ(pdf_upload(state, kWindow, "never", 10, big).error(), "A pré-visualização foi fechada.");
}

TEST(PdfPages, ClosingOrReplacingAPreviewKillsItsDrawing) {
    for (bool replace : {false, true}) {
        PdfPreviewState state;
        ASSERT_TRUE(upload(state, "slow", slow_pdf()));
        Result<json> answer = json(nullptr);
        std::thread drawing([&] { answer = pdf_page(state, kWindow, "slow", 1); });
        // Wait until the drawing process runs, then end the preview under it.
        for (int i = 0; i < 200 && live_children() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GT(live_children(), 0);
        if (replace) {
            ASSERT_TRUE(upload(state, "next", pages_pdf(1)));
        } else {
            ASSERT_TRUE(pdf_close(state, kWindow, "slow"));
        }
        drawing.join();
        ASSERT_FALSE(answer) << (replace ? "replaced" : "closed");
        EXPECT_EQ(answer.error(), "A pré-visualização foi fechada.");
        EXPECT_EQ(live_children(), 0);
    }
}

TEST(PdfPages, TooSlowAPdfEndsWithNoPage) {
    PdfPreviewState state;
    state.limits.time = std::chrono::milliseconds(300);
    ASSERT_TRUE(upload(state, "slow", slow_pdf()));
    auto answer = pdf_page(state, kWindow, "slow", 1);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE((*answer)["image"].is_null());
    EXPECT_EQ(live_children(), 0);
}

TEST(SpawnLimits, TheChildRunsUnderTheAddressSpaceAndCpuLimits) {
    char path[] = "/tmp/vebo-limits-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    SpawnSpec spec;
    spec.program = "/bin/sh";
    spec.args = {"-c", "ulimit -v; ulimit -t; ulimit -c"};
    spec.stdout_fd = fd;
    spec.max_address_space = 256ull << 20;
    spec.max_cpu_seconds = 7;
    auto pid = spawn_process(spec);
    ASSERT_TRUE(pid) << pid.error();
    EXPECT_EQ(exit_code(wait_child(*pid)), 0);
    close(fd);
    std::ifstream in(path);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    unlink(path);
    EXPECT_EQ(text, "262144\n7\n0\n");  // KiB, seconds, no core file
}
