// Saving a file of the service straight to disk: the whole body in place at the end, and on any
// failure (an error reply, a disk that fills, a stall, a body cut short, a path that is no file
// of the service) nothing left beside the destination and the file already there untouched.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/app.hpp"
#include "host/saves_in_progress.hpp"
#include "host/service_save.hpp"
#include "support/small_disk.hpp"
#include "support/test_app.hpp"
#include "support/tiny_server.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

using Page = TinyServer::Page;

// Runs saves against a small local server and checks both the answer and the state of the
// destination folder. outcome folds a result into one short string that a table can compare, while
// text_of and entries_in look at the disk: what the destination holds, and whether anything lies
// beside it. The first test takes transfers that finish or fail, the second a stop that comes from
// another thread, and the third the way from the app's save dialog to the file. In each, the
// replies are put on the server before a save asks for them.
std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names that begin with a dot are counted too, so a leftover hidden file raises the number.
std::size_t entries_in(const fs::path& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
    return n;
}

// Errors are told apart only by the no-space message. A null value means saved, and it is tested
// before the lookups because it has no status or body to read.
std::string outcome(const Result<json>& r) {
    if (!r) return r.error() == kSaveNoSpace ? "no space" : "error";
    if (r->is_null()) return "saved";
    if (r->contains("stopped")) return "stopped";
    return "status " + std::to_string((*r)["status"].get<long>()) + " " + (*r)["body"].get<std::string>();
}

const std::string kOld = "the file already there";
// 300 KB, more than the 64 KB disk can take. The bytes repeat every 251 places (byte 36 is 252 %
// 251 = 1), a step that does not line up with blocks of 1024 or 4096, so a block lost or written
// out of place changes the text.
const std::string kBody = [] {
    std::string body(300 * 1024, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
    return body;
}();

struct Case {
    const char* name;
    Page page;  // served at /api/files/f1 and /api/work/files/s1/f1
    std::string path;
    bool small_disk;       // the destination on a disk of 64 KB
    std::string expected;  // "saved", "status <n> <body>", "no space" or "error"
};

TEST(ServiceSave, SavesTheWholeBodyOrLeavesTheDestinationAsItWas) {
    // Two rows declare 10 bytes and send 3: one then stalls, the other ends early, and both must
    // fail. The expected "status 302 " ends in a space because the redirect has an empty body. The
    // last three rows expect "error" and not a status, so their paths are turned down instead of a
    // server reply being passed on.
    const Case cases[] = {
        {"a body with no declared length, streamed whole", Page(200, kBody, {}, false), "/api/files/f1", false, "saved"},
        {"an error reply", Page(404, "{\"error\":\"Ficheiro não encontrado.\"}"), "/api/files/f1", false,
         "status 404 {\"error\":\"Ficheiro não encontrado.\"}"},
        {"a redirect, not followed", Page(302, "", {{"Location", "http://elsewhere.invalid/x"}}), "/api/files/f1", false,
         "status 302 "},
        {"a file of a task", Page(200, kBody, {}, false), "/api/work/files/s1/f1", false, "saved"},
        {"a disk that fills", Page(200, kBody), "/api/files/f1", true, "no space"},
        {"a stall after the first bytes", Page(200, "abc", {{"Content-Length", "10"}}, false, true), "/api/files/f1", false,
         "error"},
        {"a body cut short", Page(200, "abc", {{"Content-Length", "10"}}, false), "/api/files/f1", false, "error"},
        {"another endpoint", Page(200, "x"), "/api/conversations", false, "error"},
        {"a step up from the files", Page(200, "x"), "/api/files/..", false, "error"},
        {"an encoded step up from the task files", Page(200, "x"), "/api/work/files/%2E%2e/f1", false, "error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SmallDisk> disk;
        fs::path folder;
        if (c.small_disk) {
            disk.emplace(64 * 1024);
            // Where the small disk cannot be mounted, only this row is skipped, with its reason
            // printed, and the rest still run.
            if (!disk->mounted()) {
                std::cout << "skipped (" << c.name << "): " << disk->why_not() << "\n";
                continue;
            }
            folder = disk->dir();
        } else {
            folder = fresh_temp_dir("vebo-save-");
        }
        const fs::path destination = folder / "grande.png";
        std::ofstream(destination, std::ios::binary) << kOld;
        TinyServer server;
        server.put("/api/files/f1", c.page);
        server.put("/api/work/files/s1/f1", c.page);
        ServiceSaveLimits limits;
        // The stalled row has to wait this limit out, so it is kept to one second.
        limits.stall = std::chrono::seconds(1);
        const auto saved =
            save_service_file(server.url(""), {c.path, "tok", "vebochat-desktop/1 (linux)"}, destination.string(), limits);
        EXPECT_EQ(outcome(saved), c.expected);
        // Every result other than "saved", error replies included, must leave the old text in
        // place.
        EXPECT_EQ(text_of(destination), c.expected == "saved" ? kBody : kOld);
        EXPECT_EQ(entries_in(folder), 1u) << "something was left beside the destination";
        if (c.expected == "saved") {
            // This looks at the request as the server received it. The line end in the searched
            // text rules out a longer token.
            EXPECT_NE(server.request_head(c.path).find("authorization: Bearer tok\r\n"), std::string::npos);
        }
        if (!c.small_disk) fs::remove_all(folder);
    }
}

TEST(ServiceSave, TellsHowFarItGotAndAStopMidWayLeavesNothing) {
    // A body that drips: its first bytes, then nothing more for longer than the test waits.
    TinyServer server;
    server.put("/api/files/f1", Page(200, "abc", {{"Content-Length", "1000"}}, false, true));
    const fs::path folder = fresh_temp_dir("vebo-save-");
    const fs::path destination = folder / "sem-fim.bin";
    // Set by the user thread and read by the save through the stopped callback, so it has to be
    // atomic.
    std::atomic<bool> stop{false};
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> told;
    std::string hidden;
    SaveWatch watch;
    watch.progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) { told.emplace_back(received, total); };
    watch.on_hidden_file = [&](const std::string& path) { hidden = path; };
    watch.stopped = [&] { return stop.load(); };
    ServiceSaveLimits limits;
    // At 60 seconds the stall limit cannot come first, so the save has to end through the stop
    // raised after about 300 ms.
    limits.stall = std::chrono::seconds(60);

    // The user presses "Cancelar" while the body holds back its next byte.
    std::thread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const auto saved = save_service_file(server.url(""), {"/api/files/f1", "tok", ""}, destination.string(), limits, watch);
    // Joined ahead of the assertions: a fatal one returns from the test, and destroying a thread
    // that is still joinable ends the program.
    user.join();
    EXPECT_EQ(outcome(saved), "stopped");
    ASSERT_FALSE(told.empty());
    // The first report comes before any byte is counted: 0 of the 1000 that the header declares.
    EXPECT_EQ(told.front(), std::make_pair(std::uint64_t{0}, std::optional<std::uint64_t>{1000}));
    EXPECT_EQ(fs::path(hidden).parent_path(), folder);
    EXPECT_TRUE(is_hidden_save_name(fs::path(hidden).filename().string()));
    // The destination did not exist beforehand, so an empty folder means the hidden file is gone
    // and nothing was put in its place.
    EXPECT_EQ(entries_in(folder), 0u);
    fs::remove_all(folder);
}

TEST(ServiceSave, AsksWhereOnlyForAFileOfTheServiceAndSavesNothingWhenCancelled) {
    TinyServer server;
    server.put("/api/files/f1", Page(200, "whole"));
    // Jobs handed to this runner are run at once on the calling thread, so the test has nothing to
    // wait for.
    App app(Settings{server.url(""), "com.vebochat.test", ""}, [](Runtime::Job job) { job(); });
    app.manage(std::make_shared<SavesInProgress>());
    const fs::path folder = fresh_temp_dir("vebo-save-");
    std::optional<std::string> choice;
    int asked = 0;
    std::string proposed;
    // choice is captured by reference and read at each call: empty stands for a cancelled dialog,
    // and the path set further down is what the next call picks.
    app.pick_save_file = [&](const std::string& suggested, const std::string&) {
        ++asked;
        proposed = suggested;
        return choice;
    };

    // A path outside the service's files and a request without a token are both refused before the
    // dialog opens, so asked stays at 0.
    EXPECT_FALSE(service_save(app, "main", "x.png", {"/api/conversations", "tok", ""}, "s1"));
    EXPECT_FALSE(service_save(app, "main", "x.png", {"/api/files/f1", std::nullopt, ""}, "s1"));
    EXPECT_EQ(asked, 0);

    auto cancelled = service_save(app, "main", "relatório.pdf", {"/api/files/f1", "tok", ""}, "s1");
    ASSERT_TRUE(cancelled);
    // Cancelling is a success with saved false, not an error. The empty request head below shows
    // that the file was not fetched before a place was chosen.
    EXPECT_EQ(*cancelled, json({{"saved", false}}));
    EXPECT_EQ(proposed, "relatório.pdf");
    EXPECT_EQ(server.request_head("/api/files/f1"), "");

    choice = (folder / "relatório.pdf").string();
    auto saved = service_save(app, "main", "relatório.pdf", {"/api/files/f1", "tok", ""}, "s1");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, json({{"saved", true}}));
    EXPECT_EQ(text_of(*choice), "whole");
    fs::remove_all(folder);
}

}  // namespace
