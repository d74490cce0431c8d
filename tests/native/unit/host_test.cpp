// The asset server, the manifest's policies, the capability check and the bridge's wire format.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/assets.hpp"
#include "host/bridge_protocol.hpp"
#include "host/capability.hpp"
#include "host/manifest.hpp"

using namespace vebo;

namespace {

// A bundle built the way the embedder builds it: one brotli stream per distinct content.
class TestBundle {
public:
    // Compresses each file in turn, appends the stream to one blob and records where it lies,
    // giving serve_asset the same kind of table as a real bundle. Key pointers are filled in by a
    // second pass once keys_ has stopped growing. A growing vector moves its strings, and a short
    // string keeps its characters inside the object, so an earlier c_str() could dangle. For the
    // same reason a copied TestBundle would still point into the original's keys.
    explicit TestBundle(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [key, plain] : files) {
            // The buffer has room for the worst case, as brotli can make tiny inputs longer. size
            // goes in as the capacity and comes back as the number of bytes written, so only that
            // many are appended to the blob.
            std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(plain.size()) + 16);
            size_t size = out.size();
            BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, 22, BROTLI_MODE_GENERIC, plain.size(),
                                  reinterpret_cast<const std::uint8_t*>(plain.data()), &size, out.data());
            keys_.push_back(key);
            // The offset is the blob's length before this stream is appended, so the entry has to
            // be recorded before the insert. A first stream of 30 bytes gets offset 0 and the
            // second gets offset 30.
            entries_.push_back({nullptr, blob_.size(), size, plain.size()});
            blob_.insert(blob_.end(), out.begin(), out.begin() + static_cast<long>(size));
        }
        for (size_t i = 0; i < keys_.size(); ++i) entries_[i].key = keys_[i].c_str();
    }
    // The table only borrows pointers into the three vectors, so the bundle must outlive it. The
    // tests keep the bundle in a named local for that reason.
    BundleTable table() const { return {blob_.data(), entries_.data(), entries_.size()}; }

private:
    std::vector<std::string> keys_;
    std::vector<BundleEntry> entries_;
    std::vector<std::uint8_t> blob_;
};

const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
// The length is passed because the signature starts with a zero byte: built from a plain C string,
// it would come out empty.
const std::string kIco = std::string("\x00\x00\x01\x00", 4) + "icon";

TestBundle sample_bundle() {
    return TestBundle({{"/index.html", "<!DOCTYPE html><div id=root></div>"},
                       {"/assets/index-abc.js", "export const x = 1;"},
                       {"/assets/index-abc.css", "body{}"},
                       {"/marca/favicon-f9c4edbd9fd7.ico", kIco},
                       {"/favicon.ico", kIco},
                       {"/marca/icon-32.png", kPng},
                       {"/marca/wordmark-white.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
                       {"/marca/font.woff2", "wOF2data"},
                       {"/docs/index.html", "<p>docs</p>"},
                       {"/caf\xc3\xa9.txt", "plain"}});
}

TEST(Assets, PathsAndFallbacks) {
    auto bundle = sample_bundle();
    struct Row {
        const char* request;
        const char* key;
    };
    // The rows cover an exact key, a folder that has its own index ("/docs"), and unknown paths,
    // which get the root page so that the page can route them itself. Percent escapes are decoded
    // before the lookup: %C3%A9 becomes the two bytes c3 a9 of the stored key. A missing script
    // also gets the root page, not an error.
    for (auto row : {Row{"/", "/index.html"}, Row{"", "/index.html"}, Row{"/settings", "/index.html"},
                     Row{"/chat/123", "/index.html"}, Row{"/docs", "/docs/index.html"},
                     Row{"/assets/index-abc.js", "/assets/index-abc.js"}, Row{"/caf%C3%A9.txt", "/caf\xc3\xa9.txt"},
                     Row{"/assets/missing-chunk.js", "/index.html"}}) {
        auto asset = serve_asset(bundle.table(), row.request, "csp");
        ASSERT_TRUE(asset) << row.request << ": " << asset.error();
        EXPECT_EQ(asset->key, row.key) << row.request;
    }
}

TEST(Assets, AliasesServeTheSameBytes) {
    auto bundle = sample_bundle();
    auto a = serve_asset(bundle.table(), "/favicon.ico", "");
    // The hashed name and the plain one are separate entries in this bundle, so the comparison
    // covers two lookups and two decoded streams.
    auto b = serve_asset(bundle.table(), "/marca/favicon-f9c4edbd9fd7.ico", "");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->body, b->body);
    EXPECT_EQ(a->body, kIco);
}

TEST(Assets, MimeTypesFromBytesThenExtension) {
    auto bundle = sample_bundle();
    struct Row {
        const char* path;
        const char* mime;
    };
    // The icon and the PNG carry signature bytes at their start, while the script and the
    // stylesheet are plain text with nothing to recognise, so their type has to come from the
    // extension.
    for (auto row : {Row{"/index.html", "text/html"}, Row{"/assets/index-abc.js", "text/javascript"},
                     Row{"/assets/index-abc.css", "text/css"}, Row{"/favicon.ico", "image/vnd.microsoft.icon"},
                     Row{"/marca/icon-32.png", "image/png"}, Row{"/marca/wordmark-white.svg", "image/svg+xml"},
                     Row{"/marca/font.woff2", "font/woff2"}}) {
        auto asset = serve_asset(bundle.table(), row.path, "");
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->mime, row.mime) << row.path;
    }
}

TEST(Assets, PolicyOnlyOnHtml) {
    auto bundle = sample_bundle();
    // "/settings" is no file in the bundle and is answered with /index.html, so the policy must
    // follow what is served, not how the requested path looks.
    EXPECT_EQ(serve_asset(bundle.table(), "/settings", "the-policy")->csp, "the-policy");
    EXPECT_FALSE(serve_asset(bundle.table(), "/assets/index-abc.js", "the-policy")->csp.has_value());
}

TEST(Assets, MissingKeyAndBrokenStreamFail) {
    TestBundle no_index(std::vector<std::pair<std::string, std::string>>{{"/a.js", "x"}});
    EXPECT_FALSE(serve_asset(no_index.table(), "/b.js", ""));
    std::vector<std::uint8_t> junk = {1, 2, 3, 4};
    // The key exists, so the lookup succeeds and the failure has to come from decoding: the entry
    // promises 10 bytes from 4 bytes of junk. The first case fails earlier, with neither the file
    // nor an /index.html to fall back on.
    BundleEntry entry{"/index.html", 0, junk.size(), 10};
    EXPECT_FALSE(serve_asset(BundleTable{junk.data(), &entry, 1}, "/", ""));
}

TEST(Manifest, PoliciesAreBuiltExactly) {
    auto m = build_context();
    ASSERT_TRUE(m) << m.error();
    // The origin is read from the context itself, so the expected policies hold for whichever
    // service the build names, while the rest of their text is fixed to the character.
    const std::string s = m->service_origin;
    EXPECT_EQ(m->csp, "default-src 'self'; connect-src 'self' blob: " + s + "; img-src 'self' data: blob: " + s +
                          "; media-src 'self' blob: data: " + s +
                          "; style-src 'self' 'unsafe-inline'; script-src 'self' 'wasm-unsafe-eval'; "
                          "worker-src 'self' blob:; frame-src blob:; font-src 'self' data:");
    // Differs from the policy above only by the local server on port 3100: http in connect-src,
    // img-src and media-src, and ws in connect-src alone.
    EXPECT_EQ(m->dev_csp, "default-src 'self'; connect-src 'self' blob: http://localhost:3100 ws://localhost:3100 " + s +
                              "; img-src 'self' data: blob: http://localhost:3100 " + s +
                              "; media-src 'self' blob: data: http://localhost:3100 " + s +
                              "; style-src 'self' 'unsafe-inline'; script-src 'self' 'wasm-unsafe-eval'; "
                              "worker-src 'self' blob:; frame-src blob:; font-src 'self' data:");
    EXPECT_EQ(m->product_name, "VeboChat");
    EXPECT_EQ(m->version, "0.6.6");
    EXPECT_EQ(m->description, "VeboChat \xe2\x80\x94 app desktop");
    // The size counts bytes, not characters: the dash takes three in UTF-8, so 8 + 1 + 3 + 1 + 11
    // gives 24 for 22 characters.
    EXPECT_EQ(m->description.size(), 24u);
    EXPECT_EQ(m->main_window.width, 1100);
    EXPECT_EQ(m->main_window.min_height, 480);
    EXPECT_EQ(m->updater_endpoints, std::vector<std::string>{s + "/descargas/desktop/latest.json"});
    EXPECT_EQ(m->updater_pubkey.size(), 152u);
    // An exact count, so a command cannot be granted or dropped without this number changing too.
    EXPECT_EQ(m->capability.commands.size(), 111u);
}

TEST(Capability, OnlyMainOnItsOwnOriginWithGrantedPluginCommands) {
    auto m = build_context();
    ASSERT_TRUE(m);
    const auto& cap = m->capability;
    const std::string app = "vebochat://localhost/settings";
    struct Row {
        const char* label;
        std::string url;
        const char* command;
        bool allowed;
    };
    // Label, origin and command must all match in full. "mainx" and "localhost.evil" catch a check
    // by prefix, and the blob: and PDF viewer addresses show that a page the window can hold is
    // still not the application's own page. The refused plugin commands come from the right window
    // and origin, so only the missing grant can stop them.
    for (const auto& row : {Row{"main", app, "plugin:window|minimize", true},
                            Row{"main", app, "plugin:process|restart", true},
                            Row{"main", app, "plugin:fs|write_file", true},
                            Row{"main", app, "plugin:process|exit", false},
                            Row{"main", app, "plugin:fs|read", false},
                            Row{"main", app, "plugin:window|hide", false},
                            Row{"main", app, "plugin:window|set_title", false},
                            Row{"main", app, "plugin:global-shortcut|register", false},
                            Row{"work-1", app, "plugin:window|minimize", false},
                            Row{"mainx", app, "plugin:window|minimize", false},
                            Row{"main", "https://example.org/", "plugin:window|minimize", false},
                            Row{"main", "vebochat://localhost.evil/", "plugin:window|minimize", false},
                            Row{"main", "vebochat://localhost", "plugin:app|set_app_theme", true},
                            // The program's own commands: held to the same window and origin.
                            Row{"main", app, "token_get", true},
                            Row{"main", "webkit-pdfjs-viewer://pdfjs/web/viewer.html", "token_get", false},
                            Row{"main", "blob:vebochat://localhost/1", "code_environment", false},
                            Row{"work-1", app, "code_environment", false}}) {
        // An empty refusal means the call is allowed. The wording of a refusal is not compared, so
        // it can change without touching this table.
        EXPECT_EQ(capability_refusal(cap, row.label, row.url, row.command).empty(), row.allowed)
            << row.label << " " << row.url << " " << row.command;
    }
}

TEST(BridgeProtocol, RequestsAndEnvelopes) {
    auto ok = parse_bridge_request(R"({"cmd":"token_get"})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->cmd, "token_get");
    // Missing args become an empty object, not null, so a command can look up its arguments
    // without a special case.
    EXPECT_EQ(ok->args, json::object());
    // In order: no text, an array where an object is needed, no cmd, a cmd that is not a string,
    // and JSON that is cut short.
    for (const char* bad : {"", "[]", R"({"args":{}})", R"({"cmd":5})", "{"}) EXPECT_FALSE(parse_bridge_request(bad)) << bad;

    // The key tells the page the outcome, so a success with no value still has to send "ok" with
    // null.
    EXPECT_EQ(bridge_envelope(Reply(json(nullptr))).dump(), R"({"ok":null})");
    EXPECT_EQ(bridge_envelope(Err{"falhou"}).dump(), R"({"err":"falhou"})");
    // Raw bytes travel as base64 under a key of their own. The bytes 00 ff 61 split into the
    // six-bit groups 0, 15, 61 and 33, which are A, P, 9 and h.
    EXPECT_EQ(bridge_envelope(Reply(Bytes{{0, 255, 'a'}})).dump(), R"({"bytes":"AP9h"})");
    EXPECT_EQ(base64_decode("AP9h").value(), (std::vector<std::uint8_t>{0, 255, 'a'}));
    // Spaces and "!" lie outside the base64 alphabet, and the whole text is refused instead of
    // being decoded in part.
    EXPECT_FALSE(base64_decode("not base64!"));
}

TEST(BridgeProtocol, ScriptsEscapeTheirPayload) {
    // The input holds the real U+2028 character and the script must hold its six-character escape,
    // since older JavaScript engines treat a raw one as a line break that ends the string literal.
    // The window.__vebo&& guard makes the script do nothing on a page that has no such object.
    EXPECT_EQ(channel_delivery_script(7, json("a\u2028\"b")),
              R"(window.__vebo&&window.__vebo.deliver(7,"a\u2028\"b"))");
    EXPECT_EQ(event_script("deep-link://new-url", json::array({"morquelta://auth?x=1"})),
              R"(window.__vebo&&window.__vebo.emit("deep-link://new-url",["morquelta://auth?x=1"]))");
}

}  // namespace
