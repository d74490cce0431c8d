// The updater against a feed and archives served by the test itself, signed with a key
// pair the test makes with minisign.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "host/gtk/desktop.hpp"
#include "host/updater.hpp"
#include "support/https_server.hpp"
#include "support/small_disk.hpp"
#include "support/test_app.hpp"
#include "support/tiny_server.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

// Reading a missing file gives an empty string, so a comparison with it fails as a plain mismatch
// instead of throwing.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the parent folders and replaces what the file held. The stream is a temporary, so the text
// is flushed and closed before the function returns and a following tar or slurp sees all of it.
void spit(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Turns each 3 bytes into four 6-bit letters. "hello" gives "aGVs" for "hel", then the tail "lo"
// gives "bG8=".
std::string base64(const std::string& text) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for texts shorter than two bytes.
    // The casts to unsigned char keep bytes from 0x80 up from turning negative and spilling into
    // the higher bits.
    for (; i + 2 < text.size(); i += 3) {
        unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
        for (int k = 18; k >= 0; k -= 6) out += table[(v >> k) & 63];
    }
    // One or two bytes are left here. The missing ones count as zero bits: two bytes give three
    // letters and one "=", a single byte gives two letters and "==".
    if (i < text.size()) {
        unsigned v = (unsigned char)text[i] << 16 | (i + 1 < text.size() ? (unsigned char)text[i + 1] << 8 : 0);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < text.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Answers 0 only when the shell command succeeded. The text reaches the shell unquoted, so paths
// put into it must hold no spaces or shell characters.
int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

const std::string kIdentifier = "com.vebochat.desktop";

// The contents of an installation file. untouched() compares the file on disk with a fresh call of
// this, so both must come from the same function to match byte for byte.
std::string installation_file(const std::string& identifier, const std::string& version) {
    return json{{"identifier", identifier}, {"version", version}}.dump();
}

// A temporary workshop: a minisign key pair, archives, an installed folder and a feed.
struct Workshop {
    // Declared before install, whose initializer is built from it.
    fs::path dir = vebo::fresh_temp_dir("vebo-update-");
    fs::path install = dir / "opt" / "vebochat";
    TinyServer server;
    // Stays empty when the key pair could not be made, which is how NEED_MINISIGN knows to skip
    // the test.
    std::string pubkey;  // base64 of the public key file, as in the build settings

    Workshop() {
        // -W makes a secret key without a password, so neither this nor the later signing stops at
        // a prompt. On failure the constructor returns early and leaves pubkey empty and the
        // install folder unmade.
        if (run("minisign -G -W -f -p " + (dir / "key.pub").string() + " -s " + (dir / "key.sec").string()) != 0) return;
        pubkey = base64(slurp(dir / "key.pub"));
        spit(install / "vebochat", "old binary");
        // No archive carries this file, so its absence after an update shows that the folder was
        // replaced and not merely written over.
        spit(install / "old-only.txt", "old");
        spit(install / kInstallationFile, installation_file(kIdentifier, "0.6.6"));
    }
    ~Workshop() { fs::remove_all(dir); }

    // Packs `files` (path → contents) and an installation file declaring `version` (none
    // without one) as a .tar.gz, "vebochat" executable; answers the archive's path.
    fs::path pack(const std::string& name, const std::map<std::string, std::string>& files,
                  const std::optional<std::string>& version = "0.7.0") {
        // Each name has its own source folder. Reusing a name in one Workshop would pack the
        // earlier call's files along with the new ones.
        fs::path src = dir / ("src-" + name);
        for (const auto& [path, contents] : files) spit(src / path, contents);
        if (version) spit(src / kInstallationFile, installation_file(kIdentifier, *version));
        // A file written by spit is not executable, and tar records the mode it finds, so the bit
        // must be set before packing.
        if (fs::exists(src / "vebochat")) ::chmod((src / "vebochat").c_str(), 0755);
        fs::path archive = dir / (name + ".tar.gz");
        // Packing "." from inside the source folder puts the files at the top of the archive, with
        // no folder wrapped around them.
        EXPECT_EQ(run("tar -czf " + archive.string() + " -C " + src.string() + " ."), 0);
        return archive;
    }
    // Leaves the signature beside the archive as <archive>.minisig and answers it in base64, the
    // form the feed carries. The text given with -t becomes the trusted comment, which
    // RefusedUpdatesChangeNothing looks up and alters.
    std::string sign(const fs::path& archive, const std::string& flags = "") {
        fs::path sig = archive.string() + ".minisig";
        EXPECT_EQ(run("minisign -S " + flags + " -s " + (dir / "key.sec").string() + " -m " + archive.string() + " -x " +
                      sig.string() + " -t 'vebochat update'"),
                  0);
        return base64(slurp(sig));
    }
    // A feed that offers the archive at `url` as 0.7.0 of `size` bytes (none: unstated).
    static json feed(const std::string& url, const std::string& signature, std::optional<std::uint64_t> size = std::nullopt) {
        // Filed under default_target(), the same target that config() asks for; otherwise the
        // check would have no matching platform to offer.
        json entry = {{"url", url}, {"signature", signature}};
        if (size) entry["size"] = *size;
        return {{"version", "0.7.0"},
                {"notes", "Notas"},
                {"pub_date", "2025-05-01T12:00:00Z"},
                {"platforms", {{default_target(), entry}}}};
    }
    // Serves the archive and its feed.
    Update offer(const fs::path& archive, const std::string& signature, std::optional<std::uint64_t> size = std::nullopt) {
        server.put("/" + archive.filename().string(), {200, slurp(archive)});
        server.put("/descargas/desktop/latest.json",
                   {200, feed(server.url("/" + archive.filename().string()), signature, size).dump()});
        // The update comes from a real check and not from a hand-made struct, so the install tests
        // work with what the updater itself read from the feed.
        auto found = check_for_update(config(), {});
        EXPECT_TRUE(found.ok() && *found) << (found.ok() ? "nothing offered" : found.error());
        // An EXPECT does not stop the test, so a failed check still has to answer something: an
        // empty Update. The two stars unwrap first the result and then the optional inside it.
        return found.ok() && *found ? **found : Update{};
    }
    // The running version, 0.6.6, matches the installation file the constructor wrote and is older
    // than the 0.7.0 of the feed.
    UpdaterConfig config() const {
        return {{server.url("/descargas/desktop/latest.json")}, pubkey, "0.6.6", default_target(), install, kIdentifier};
    }
    // Names in the install folder's parent: the folder itself and any staging left over.
    std::vector<std::string> beside_install() const {
        // Directory order is unspecified, which does no harm here because callers compare with a
        // list of a single name.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(install.parent_path())) names.push_back(e.path().filename().string());
        return names;
    }
    // Looks at the folder's contents and also at its siblings, so a refused update that left a
    // staging folder behind fails even when the old files are intact.
    bool untouched() const {
        return slurp(install / "vebochat") == "old binary" && fs::exists(install / "old-only.txt") &&
               slurp(install / kInstallationFile) == installation_file(kIdentifier, "0.6.6") &&
               beside_install() == std::vector<std::string>{"vebochat"};
    }
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test body.
#define NEED_MINISIGN(w) \
    if ((w).pubkey.empty()) GTEST_SKIP() << "minisign is not installed"

TEST(UpdaterCheck, AsksTheFeedWithTheGivenHeadersAndAnswersOnlyNewerVersions) {
    Workshop w;
    NEED_MINISIGN(w);
    const std::string feed_path = "/descargas/desktop/latest.json";
    // This test only asks whether the version is offered and downloads nothing, so the url and
    // signature need not lead to a real archive.
    json feed = {{"version", "0.7.0"}, {"platforms", {{default_target(), {{"url", "https://x/a.tar.gz"}, {"signature", "c2ln"}}}}}};
    w.server.put(feed_path, {200, feed.dump()});
    FeedRequest request{{{"x-vebo-client", "desktop/0.6.6 linux"}}, 30000};
    auto found = check_for_update(w.config(), request);
    ASSERT_TRUE(found.ok()) << found.error();
    ASSERT_TRUE(*found);
    EXPECT_EQ((*found)->version, "0.7.0");
    const std::string head = w.server.request_head(feed_path);
    EXPECT_NE(head.find("x-vebo-client: desktop/0.6.6 linux"), std::string::npos) << head;
    // The first letter is left out so that both "Authorization" and "authorization" would be
    // found.
    EXPECT_EQ(head.find("uthorization"), std::string::npos) << head;

    // The feed now offers the version already running. That is a successful check with an empty
    // optional, not an error.
    feed["version"] = "0.6.6";
    w.server.put(feed_path, {200, feed.dump()});
    found = check_for_update(w.config(), request);
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_FALSE(*found);

    // Valid JSON, but no feed is that long: read no further than a generous cap.
    w.server.put(feed_path, {200, std::string(2 << 20, ' ') + feed.dump()});
    // The body starts with 2 << 20 = 2097152 spaces, twice the 1048576 bytes in the message. JSON
    // allows leading spaces, so the length is the only reason to refuse it.
    found = check_for_update(w.config(), request);
    ASSERT_FALSE(found.ok());
    EXPECT_NE(found.error().find("is larger than 1048576 bytes"), std::string::npos) << found.error();

    w.server.put(feed_path, {500, "oops"});
    found = check_for_update(w.config(), request);
    ASSERT_FALSE(found.ok());
    EXPECT_NE(found.error().find("500"), std::string::npos) << found.error();

    // The line break in this value would start a second header in the request, so the whole check
    // must fail.
    auto injected = check_for_update(w.config(), FeedRequest{{{"x-a", "b\r\nauthorization: Bearer x"}}, {}});
    EXPECT_FALSE(injected.ok());
}

TEST(UpdaterInstall, GoodSignatureSwapsTheNewFolderInWithProgress) {
    Workshop w;
    NEED_MINISIGN(w);
    // The second file lies in a subfolder, so unpacking has to create folders as well as files.
    auto archive = w.pack("good", {{"vebochat", "new binary"}, {"lib/data.bin", std::string(200000, 'x')}});
    Update update = w.offer(archive, w.sign(archive));

    std::vector<json> events;
    auto installed = download_and_install(w.config(), update, [&](const json& e) { events.push_back(e); });
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(slurp(w.install / "vebochat"), "new binary");
    EXPECT_EQ(slurp(w.install / "lib" / "data.bin").size(), 200000u);
    // Present before the update and not in the archive: the new folder took the old one's place
    // instead of being merged into it.
    EXPECT_FALSE(fs::exists(w.install / "old-only.txt"));
    EXPECT_TRUE(check_installation(w.install, kIdentifier, "0.7.0").ok()) << "the next update finds its installation";
    // The mode set by pack must survive unpacking, or the updated program could not be started.
    EXPECT_NE(fs::status(w.install / "vebochat").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(w.beside_install(), std::vector<std::string>{"vebochat"}) << "no staging folder is left behind";

    // Started, at least one Progress and Finished. Fewer would leave the loop below with nothing
    // to check.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), json({{"event", "Started"}, {"data", {{"contentLength", fs::file_size(archive)}}}}));
    EXPECT_EQ(events.back(), json({{"event", "Finished"}}));
    std::uint64_t received = 0;
    // Skips the first and last events, checked above. Each chunkLength is the size of one piece
    // and not a running total, so together they must add up to the archive's size.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "Progress");
        received += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(received, fs::file_size(archive));
}

TEST(UpdaterInstall, RefusedUpdatesChangeNothing) {
    Workshop w;
    NEED_MINISIGN(w);
    auto good = w.pack("good", {{"vebochat", "new binary"}});
    const std::string good_sig = w.sign(good);

    auto tampered = w.dir / "tampered.tar.gz";
    fs::copy_file(good, tampered);
    std::string bytes = slurp(tampered);
    // Flipping one bit is sure to change the byte while the length stays the same, so only the
    // signature can tell the two archives apart.
    bytes[bytes.size() / 2] ^= 0x01;
    spit(tampered, bytes);

    std::string sig_text = slurp(good.string() + ".minisig");
    std::string forged_comment = sig_text;
    // "vebochat update" is 15 characters long and only its case changes. The signature over the
    // archive itself still holds, so the refusal must come from the separate signature that covers
    // the trusted comment.
    forged_comment.replace(forged_comment.find("vebochat update"), 15, "vebochat UPDATE");

    Workshop other;  // a second key pair
    auto foreign = other.pack("foreign", {{"vebochat", "new binary"}});
    fs::copy_file(foreign, w.dir / "foreign.tar.gz");

    fs::create_directories(w.dir / "up" / "inner");
    spit(w.dir / "up" / "evil.txt", "escaped");
    auto unsafe = w.dir / "unsafe.tar.gz";
    // -P stops tar from stripping the leading "../" from the entry's name. The archive is later
    // signed with the right key, so it is refused for its path and not for its signature.
    ASSERT_EQ(run("cd " + (w.dir / "up" / "inner").string() + " && tar -czPf " + unsafe.string() + " ../evil.txt"), 0);

    // Signed releases that are not what the feed announces.
    auto older = w.pack("older", {{"vebochat", "older binary"}}, "0.6.5");
    // std::nullopt leaves out the installation file, which pack would otherwise write for 0.7.0.
    auto anonymous = w.pack("anonymous", {{"vebochat", "new binary"}}, std::nullopt);
    const auto good_size = fs::file_size(good);
    // Large enough to arrive in several pieces, so a length the server leaves unsaid stays unknown.
    std::string noise(200000, '\0');
    // Random bytes hardly compress, so the archive stays well above the 100000-byte limits of the
    // last two rows. The fixed seed gives the same noise on each run.
    std::mt19937 random(7);
    for (auto& c : noise) c = static_cast<char>(random());
    auto big = w.pack("big", {{"vebochat", "new binary"}, {"noise.bin", noise}});
    const std::string big_sig = w.sign(big);

    struct Row {
        const char* name;
        fs::path archive;
        std::string signature;
        // A piece of the expected error, so that a row refused for some other reason does not
        // pass.
        const char* mentions;
        std::optional<std::uint64_t> stated_size = std::nullopt;
        std::uint64_t cap = UpdaterConfig{}.max_download_bytes;
        bool length_sent = true;  // the server announces the archive's length
    };
    // The first four rows fail on the signature. The next three are properly signed and must be
    // refused for what they contain, and the last five for their size, down to a single byte too
    // many.
    const std::vector<Row> rows = {
        {"tampered archive", tampered, good_sig, "signature"},
        {"forged trusted comment", good, base64(forged_comment), "signature"},
        {"signed by another key", w.dir / "foreign.tar.gz", other.sign(foreign), "signature"},
        {"not a signature", good, base64("hello"), "signature"},
        {"entry outside the folder", unsafe, w.sign(unsafe), "unsafe"},
        {"older release offered as 0.7.0", older, w.sign(older), "declares version \"0.6.5\", not \"0.7.0\""},
        {"no installation file", anonymous, w.sign(anonymous), "holds no vebochat-install.json"},
        {"larger than the feed states", good, good_sig, "larger than the 100 bytes the update feed announced", 100},
        {"one byte over the feed's size", good, good_sig, "larger than", good_size - 1},
        {"larger than the cap, size unstated", good, good_sig, "larger than 100 bytes, the most", std::nullopt, 100},
        {"larger than the feed states, length unsent", big, big_sig, "larger than", 100000, UpdaterConfig{}.max_download_bytes, false},
        {"larger than the cap, length unsent", big, big_sig, "larger than", std::nullopt, 100000, false},
    };
    for (const auto& row : rows) {
        Update update = w.offer(row.archive, row.signature, row.stated_size);
        // Has to follow offer, which serves the same path with its length announced. Without a
        // length the updater can only notice the excess by counting the bytes as they arrive.
        if (!row.length_sent) w.server.put("/" + row.archive.filename().string(), {200, slurp(row.archive), {}, false});
        UpdaterConfig config = w.config();
        // Set after the check, so the lowered cap applies to the archive's download alone.
        config.max_download_bytes = row.cap;
        auto installed = download_and_install(config, update, {});
        // An ASSERT, because the rows share one install folder and an update that went through
        // would spoil the rows after it.
        ASSERT_FALSE(installed.ok()) << row.name;
        EXPECT_NE(installed.error().find(row.mentions), std::string::npos) << row.name << ": " << installed.error();
        EXPECT_TRUE(w.untouched()) << row.name;
    }
    // Where "../evil.txt" would land if it were unpacked in a folder beside the installation. The
    // next line reaches the same place through the install folder.
    EXPECT_FALSE(fs::exists(w.dir / "opt" / "evil.txt"));
    EXPECT_FALSE(fs::exists(w.install / ".." / "evil.txt"));
}

TEST(UpdaterInstall, LegacySignatureFormatIsAccepted) {
    Workshop w;
    NEED_MINISIGN(w);
    auto archive = w.pack("legacy", {{"vebochat", "legacy-signed"}});
    // With -l minisign signs the file's own bytes instead of a hash of them, so the updater has to
    // verify that form too.
    Update update = w.offer(archive, w.sign(archive, "-l"));
    auto installed = download_and_install(w.config(), update, {});
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(slurp(w.install / "vebochat"), "legacy-signed");
}

// An executable found in a shared folder (/usr/bin) must never have that folder replaced:
// only a folder whose installation file names this application is.
TEST(UpdaterInstall, ReplacesNoFolderButTheApplicationsOwn) {
    Workshop w;
    NEED_MINISIGN(w);
    auto archive = w.pack("good", {{"vebochat", "new binary"}});
    Update update = w.offer(archive, w.sign(archive));
    const fs::path shared = w.dir / "usr" / "bin";
    // The folder holds a program of the right name, which must not be enough to count as an
    // installation.
    spit(shared / "vebochat", "old binary");
    spit(shared / "ls", "another program");
    spit(w.dir / "other" / "app" / kInstallationFile, installation_file("org.other.app", "0.6.6"));
    spit(w.dir / "other" / "app" / "app", "another application");
    struct Row {
        const char* name;
        fs::path folder;
        const char* mentions;
    };
    for (const auto& row : {Row{"a shared folder", shared, "holds no vebochat-install.json"},
                            Row{"another application's folder", w.dir / "other" / "app", "another application"}}) {
        const auto before = w.dir / "before";
        // Clears the copy made for the previous row; its leftovers would show up as differences in
        // the diff below.
        fs::remove_all(before);
        // Copies the parent and not just the folder, so that anything created or renamed beside
        // the folder is seen as well.
        fs::copy(row.folder.parent_path(), before, fs::copy_options::recursive);
        UpdaterConfig config = w.config();
        config.install_dir = row.folder;
        auto installed = download_and_install(config, update, {});
        ASSERT_FALSE(installed.ok()) << row.name;
        EXPECT_NE(installed.error().find("not this application's installation"), std::string::npos) << installed.error();
        EXPECT_NE(installed.error().find(row.mentions), std::string::npos) << row.name << ": " << installed.error();
        EXPECT_EQ(run("diff -r " + before.string() + " " + row.folder.parent_path().string()), 0)
            << row.name << ": nothing is made or moved beside or in the folder";
    }
    // The folder is judged before the archive is asked for, so a refusal costs no download.
    EXPECT_TRUE(w.server.request_head("/good.tar.gz").empty()) << "nothing was downloaded";
}

#if VEBO_TEST_HOOKS
// An HTTPS server on loopback, on a thread and main context of its own, whose certificate
// the updater trusts in test builds; it answers each path with the page put there.
class TlsServer {
public:
    // Returns only once the server listens or has failed to. In the failing cases port_ stays 0,
    // which listening() reports.
    explicit TlsServer(const fs::path& dir) {
        if (make_certificate(dir, {"IP:127.0.0.1"}).empty()) return;
        ::setenv("VEBO_TEST_CA_FILE", (dir / "cert.pem").c_str(), 1);
        std::promise<int> started;
        auto port = started.get_future();
        // The thread keeps its own copy of dir, since it outlives the call. It may hold started by
        // reference because the constructor waits for the port before leaving.
        thread_ = std::thread([this, dir, &started] {
            // Libsoup attaches its sources to the thread's default context, so this must come
            // before listening; otherwise they would go to the global context, which this thread
            // does not run.
            g_main_context_push_thread_default(context_);
            auto https = listen_https(dir, answer, this);
            started.set_value(https ? https->port : 0);
            if (https) {
                g_main_loop_run(loop_);
                g_object_unref(https->server);
            }
            g_main_context_pop_thread_default(context_);
        });
        port_ = port.get();
    }
    ~TlsServer() {
        if (thread_.joinable()) {
            // The quit is queued on the server's context and runs inside its loop. Called
            // directly, it could come before g_main_loop_run and be lost, and the join below would
            // then wait forever.
            g_main_context_invoke(context_, +[](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            }, loop_);
            // The thread uses the loop and the context until it ends, so it must be joined before
            // they are released.
            thread_.join();
        }
        ::unsetenv("VEBO_TEST_CA_FILE");
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    bool listening() const { return port_ != 0; }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }
    void put(const std::string& path, TinyServer::Page page) {
        std::lock_guard lock(mu_);
        pages_.insert_or_assign(path, std::move(page));
    }

private:
    static void answer(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self) {
        auto* server = static_cast<TlsServer*>(self);
        // The answer for a path with no page. A known page is copied out under the lock, so the
        // response is built without holding up put on the test's thread.
        TinyServer::Page page{404, "not found"};
        {
            std::lock_guard lock(server->mu_);
            if (auto it = server->pages_.find(path); it != server->pages_.end()) page = it->second;
        }
        soup_server_message_set_status(msg, page.status, nullptr);
        for (const auto& [name, value] : page.headers) {
            soup_message_headers_replace(soup_server_message_get_response_headers(msg), name.c_str(), value.c_str());
        }
        // The body belongs to the local page, gone when this returns, so libsoup must take a copy.
        soup_server_message_set_response(msg, "application/octet-stream", SOUP_MEMORY_COPY, page.body.data(),
                                         page.body.size());
    }

    // Must stay ahead of loop_, which is made from it. Both exist even when the constructor
    // returns early, so the destructor can release them in either case.
    GMainContext* context_ = g_main_context_new();
    GMainLoop* loop_ = g_main_loop_new(context_, FALSE);
    std::thread thread_;
    int port_ = 0;
    // Guards pages_, which the test fills while the server thread reads it.
    std::mutex mu_;
    std::map<std::string, TinyServer::Page> pages_;
};

// Once on https, the updater never follows a redirect down to plain http, for the feed or
// for the archive; a redirect that stays on https is followed.
TEST(UpdaterCheck, NeverFollowsARedirectFromHttpsDownToHttp) {
    Workshop w;
    NEED_MINISIGN(w);
    // Declared after the workshop and so destroyed first, while the folder with its certificate
    // still exists.
    TlsServer tls(w.dir);
    ASSERT_TRUE(tls.listening());
    auto archive = w.pack("good", {{"vebochat", "new binary"}});
    const std::string signature = w.sign(archive);
    w.server.put("/good.tar.gz", {200, slurp(archive)});
    const std::string feed = Workshop::feed(tls.url("/archive-to-http"), signature).dump();
    // A complete, valid feed, so the refusal below can only be due to the redirect and not to what
    // lies behind it.
    w.server.put("/plain.json", {200, feed});
    tls.put("/feed.json", {200, feed});
    tls.put("/to-https", {302, "", {{"Location", tls.url("/feed.json")}}});
    tls.put("/to-http", {302, "", {{"Location", w.server.url("/plain.json")}}});
    tls.put("/archive-to-http", {302, "", {{"Location", w.server.url("/good.tar.gz")}}});

    UpdaterConfig config = w.config();
    config.endpoints = {tls.url("/to-https")};
    auto followed = check_for_update(config, {});
    ASSERT_TRUE(followed.ok()) << followed.error();
    ASSERT_TRUE(followed->has_value());

    config.endpoints = {tls.url("/to-http")};
    auto refused = check_for_update(config, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("a redirect away from https was refused"), std::string::npos) << refused.error();

    // followed still holds the update from the first check, whose url is the https page that
    // redirects to plain http.
    auto installed = download_and_install(config, **followed, {});
    ASSERT_FALSE(installed.ok());
    EXPECT_NE(installed.error().find("a redirect away from https was refused"), std::string::npos) << installed.error();
    EXPECT_TRUE(w.untouched());
    EXPECT_TRUE(w.server.request_head("/plain.json").empty()) << "plain http was never asked";
    EXPECT_TRUE(w.server.request_head("/good.tar.gz").empty()) << "plain http was never asked";
}
#endif

TEST(UpdaterInstall, UnwritableInstallFolderFailsBeforeDownloading) {
    Workshop w;
    NEED_MINISIGN(w);
    auto archive = w.pack("good", {{"vebochat", "new binary"}});
    Update update = w.offer(archive, w.sign(archive));
    UpdaterConfig config = w.config();
    int folder = -1;
    if (::geteuid() == 0) {
        // Root writes anywhere but in procfs: the folder is reached through its descriptor
        // there, so nothing can be made beside it.
        folder = ::open(w.install.c_str(), O_RDONLY | O_DIRECTORY);
        config.install_dir = "/proc/self/fd/" + std::to_string(folder);
    } else {
        ::chmod(w.install.parent_path().c_str(), 0555);
    }
    // The result is kept and asserted only after the mode is restored and the descriptor closed. A
    // failed ASSERT returns at once, and the workshop could then not delete its read-only folder.
    auto installed = download_and_install(config, update, {});
    ::chmod(w.install.parent_path().c_str(), 0755);
    if (folder >= 0) ::close(folder);
    ASSERT_FALSE(installed.ok());
    EXPECT_NE(installed.error().find("not writable"), std::string::npos) << installed.error();
    EXPECT_TRUE(w.server.request_head("/good.tar.gz").empty()) << "nothing was downloaded";
    EXPECT_TRUE(w.untouched());
}

TEST(UpdaterInstall, ADiskThatFillsDuringTheDownloadSaysSoAndChangesNothing) {
    Workshop w;
    NEED_MINISIGN(w);
    // 128 KiB of disk against 400 KiB of noise that hardly compresses: the space runs out in the
    // middle of the download.
    vebo::SmallDisk disk(128 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    std::mt19937 random(7);
    std::string noise(400 * 1024, '\0');
    for (auto& c : noise) c = static_cast<char>(random());
    auto archive = w.pack("large", {{"vebochat", "new binary"}, {"noise.bin", noise}});
    Update update = w.offer(archive, w.sign(archive));
    const fs::path install = disk.dir() / "vebochat";
    // Only the installation is put on the small disk. The archive is made and served from the
    // workshop's folder, so the download is what fills it.
    fs::copy(w.install, install);
    UpdaterConfig config = w.config();
    config.install_dir = install;
    auto installed = download_and_install(config, update, {});
    ASSERT_FALSE(installed.ok());
    EXPECT_NE(installed.error().find("could not write the download in"), std::string::npos) << installed.error();
    EXPECT_NE(installed.error().find(": No space left on device"), std::string::npos) << installed.error();
    EXPECT_EQ(slurp(install / "vebochat"), "old binary");
    EXPECT_TRUE(fs::exists(install / "old-only.txt"));
}

// The plugin path the update screens use: check hands out an id, download_and_install
// takes it back with a channel.
TEST(UpdaterPlugin, CheckThenInstallThroughTheRegistry) {
    Workshop w;
    NEED_MINISIGN(w);
    auto archive = w.pack("good", {{"vebochat", "via plugin"}});
    // Only the served feed and archive matter here. The returned update is dropped because the
    // plugin makes its own check.
    w.offer(archive, w.sign(archive));

    auto app = vebo::make_test_app();
    app->manage(std::make_shared<UpdaterState>(w.config()));  // kept: registration finds it in place
    PluginRegistry registry;
    auto manifest = build_context();
    ASSERT_TRUE(manifest.ok());
    register_updater_plugins(*app, registry, *manifest);

    // Turns the asynchronous dispatch into a plain call: the responder fulfils a promise and the
    // caller waits for it. The promise is shared, so it lives as long as the responder that may
    // still answer it.
    auto invoke = [&](const char* command, json args, std::function<Channel(std::uint64_t)> channels = {}) {
        auto done = std::make_shared<std::promise<Result<Reply>>>();
        auto future = done->get_future();
        auto responder = std::make_shared<Responder>([done](Result<Reply> r) { done->set_value(std::move(r)); });
        EXPECT_TRUE(registry.dispatch(*app, "updater", Call{command, std::move(args), Caller{"main"}, responder, channels}));
        EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        return future.get();
    };

    // Headers are a list of [name, value] pairs. json::array is spelled out because plain braces
    // around such a pair would build an object.
    auto checked = invoke("check", {{"timeout", 30000}, {"headers", json::array({json::array({"x-vebo-client", "test"})})}});
    ASSERT_TRUE(checked.ok()) << checked.error();
    const json update = std::get<json>(*checked);
    EXPECT_EQ(update["version"], "0.7.0");
    EXPECT_EQ(update["currentVersion"], "0.6.6");
    EXPECT_EQ(update["body"], "Notas");

    // No check handed out this id, so it must be refused, and doing so must not disturb the real
    // update installed below.
    auto unknown = invoke("download_and_install", {{"rid", 999}});
    EXPECT_FALSE(unknown.ok());

    std::vector<json> messages;
    std::mutex mu;
    // Builds the channel for the id found in "__channel", 7 below. The lock is there because
    // events may arrive on a thread other than the test's.
    auto channels = [&](std::uint64_t id) {
        return Channel(id, [&](const json& m) {
            std::lock_guard lock(mu);
            messages.push_back(m);
            return true;
        });
    };
    auto installed = invoke("download_and_install", {{"rid", update["rid"]}, {"onEvent", {{"__channel", 7}}}}, channels);
    ASSERT_TRUE(installed.ok()) << installed.error();
    EXPECT_EQ(slurp(w.install / "vebochat"), "via plugin");
    std::lock_guard lock(mu);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front()["event"], "Started");
    EXPECT_EQ(messages.back()["event"], "Finished");
}

}  // namespace
