// The task browser in WebKitGTK: the page script in its own script world, and (in builds
// with the test hooks) a whole task on an HTTPS site served on loopback.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "host/gtk/task_window.hpp"
#include "host/gtk/windows.hpp"
#include "support/call.hpp"
#include "support/https_server.hpp"
#include "support/test_app.hpp"
#include "vebowork/bridge.hpp"
#include "vebowork/work_state.hpp"

using namespace vebo;
using vebo::Answer;

namespace {

// Drives real WebKitGTK views from the test's own thread, so nothing asynchronous finishes unless
// a test keeps turning the main loop; the spin helpers do that, and the other helpers wait through
// them. The first test loads a hostile page into a bare view and calls the page script directly.
// The fixture's tests send commands to an App instead, follow the task window that work_start
// opens, and compare the pages they read with the history and version kept in the shared
// WorkState. Their site is one server for the process, started before the first App is made.
const std::filesystem::path kSite = std::filesystem::path(__FILE__).parent_path() / "../../fixtures/work/site";

// Runs the main loop until `done` or about `seconds`.
template <class F>
bool spin_until(F done, int seconds = 15) {
    // Each pass drains the ready events without blocking and then sleeps 5 ms, so 200 passes make
    // about a second and the default of 15 gives 3000 passes. Time spent inside callbacks is not
    // counted, so the real wait can be longer.
    for (int i = 0; i < seconds * 200 && !done(); ++i) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more after the loop, so a condition that came true in the last pass still counts.
    return done();
}

// Lets time pass with the main loop turning; a plain sleep would hold back the very events a test
// is waiting to see or to rule out.
[[maybe_unused]] void spin_for(std::chrono::milliseconds d) {  // used by the test-hook tests only
    auto end = std::chrono::steady_clock::now() + d;
    spin_until([&] { return std::chrono::steady_clock::now() >= end; });
}

std::string run_in_view(WebKitWebView* view, const std::string& text) {
    std::optional<std::string> answer;
    run_in_task_world(view, text, [&](std::string t) { answer = std::move(t); });
    EXPECT_TRUE(spin_until([&] { return answer.has_value(); }));
    return answer.value_or("<none>");
}

// `expected` carries the fingerprint and key from an earlier reading and `target` the id of the
// element; an observe needs neither. A failure reply is reported with its text and gives a null
// json.
json page_call(WebKitWebView* view, const std::string& action, const json& expected = nullptr,
               const json& target = nullptr, const std::string& value = "") {
    auto answer = unwrap_response(json::parse(run_in_view(view, script(action, expected, target, value))));
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.ok() ? *answer : json();
}

TEST(TaskWorld, ThePageCannotReachOrDisturbThePageScript) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    // An offscreen window realizes and lays out the view without putting anything on the screen.
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_widget_set_size_request(GTK_WIDGET(view), 1000, 700);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    bool loaded = false;
    // The unary plus turns the lambda into a plain C function pointer, which cannot capture, so
    // the flag travels as the signal's user data.
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer flag) {
                         if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                     }),
                     &loaded);
    // The overrides spoil the serializer, array mapping, the text getter and a global name. If
    // they reached the task world, the readings below would carry 'estragado' or an error. The
    // input listener serves the opposite check: the document is shared between the worlds although
    // their globals are not.
    const char* page = R"(<!doctype html><meta charset="utf-8"><title>Isolada</title>
        <h1>Olá</h1><button>Comprar 2</button><input name="q">
        <script>
          JSON.stringify = () => 'estragado';
          Array.prototype.map = function () { throw new Error('estragado'); };
          Object.defineProperty(HTMLElement.prototype, 'innerText', { get() { return 'estragado'; } });
          window._veboworkJSON = () => '{"error":"página"}';
          window.seen = [];
          document.addEventListener('input', (e) => window.seen.push(e.target.value));
        </script>)";
    // The base address becomes the page's own URL with no request made for it, which is why
    // observe can report it.
    webkit_web_view_load_html(view, page, "https://iso.example/loja");
    ASSERT_TRUE(spin_until([&] { return loaded; }));

    json o = page_call(view, "observe");
    EXPECT_EQ(o["url"], "https://iso.example/loja");
    EXPECT_EQ(o["title"], "Isolada");
    EXPECT_EQ(o["text"], "Olá Comprar 2");
    // The button and the field, in document order, so index 1 below is the field.
    ASSERT_EQ(o["elements"].size(), 2u);
    EXPECT_EQ(o["elements"][0]["label"], "Comprar 2");
    EXPECT_EQ(o["fingerprint"].get<std::string>().size(), 64u);

    const json& field = o["elements"][1];
    // The fingerprint and key tie the fill to the reading that named this field. The quotes in the
    // value show that it is escaped on its way into the script text.
    json filled = page_call(view, "fill", {{"f", o["fingerprint"]}, {"k", field["key"]}}, field["id"], "sapatos \"azuis\"");
    EXPECT_EQ(filled, (json{{"ok", true}}));
    // The event reached the page's own listener, in the page's world.
    std::optional<std::string> seen;
    // A null world name means the page's own world, the one where window.seen exists; run_in_view
    // would look in the task world.
    webkit_web_view_evaluate_javascript(
        view, "window.seen.join('|')", -1, nullptr, nullptr, nullptr,
        +[](GObject* src, GAsyncResult* res, gpointer out) {
            JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(src), res, nullptr);
            // The string is a new allocation and the value a new reference, so both are released
            // here. A failed evaluation stores an empty string, which ends the wait and fails the
            // comparison instead of timing out.
            char* s = v ? jsc_value_to_string(v) : nullptr;
            *static_cast<std::optional<std::string>*>(out) = s ? s : "";
            g_free(s);
            if (v) g_object_unref(v);
        },
        &seen);
    ASSERT_TRUE(spin_until([&] { return seen.has_value(); }));
    EXPECT_EQ(*seen, "sapatos \"azuis\"");

    // A script that throws and one that yields undefined both answer with an empty string, so a
    // caller cannot tell them apart.
    EXPECT_EQ(run_in_view(view, "throw new Error('x')"), "");
    EXPECT_EQ(run_in_view(view, "undefined"), "");
    gtk_widget_destroy(window);
}

#if VEBO_TEST_HOOKS

// Looks up just the last component of the path, so /x/index.html and /index.html give the same
// file.
void serve_fixture(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer) {
    std::ifstream file(kSite / std::filesystem::path(path).filename(), std::ios::binary);
    if (!file) {
        soup_server_message_set_status(msg, 404, nullptr);
        return;
    }
    std::stringstream body;
    body << file.rdbuf();
    const std::string text = body.str();
    const bool html = std::string(path).ends_with(".html");
    soup_server_message_set_status(msg, 200, nullptr);
    // The body is copied because `text` is gone once this handler returns. A file without the
    // .html ending gets a type that browsers normally download.
    soup_server_message_set_response(msg, html ? "text/html; charset=utf-8" : "application/octet-stream",
                                     SOUP_MEMORY_COPY, text.data(), text.size());
}

// One HTTPS site for the whole suite: the task browser's web context reads where the test
// site lives once, when it is made.
struct TestSite {
    // Stays null when the site could not start, which SetUp turns into a failure.
    SoupServer* server = nullptr;
    std::filesystem::path dir;

    static TestSite& get() {
        // Built by the first call and kept until the process ends. The server is attached to the
        // main context of that thread, so it answers only while the loop there is turned.
        static TestSite site = start();
        return site;
    }

    static TestSite start() {
        TestSite site;
        // All three are in the certificate and the host list, though no test names the third as a
        // task's site. What keeps a task off it is the task's own list, not a missing server.
        const std::vector<std::string> hosts = {"shop.vebo-test.example", "pay.vebo-test.example",
                                                "evil.vebo-test.example"};
        site.dir = vebo::fresh_temp_dir("vebo-site-");
        std::vector<std::string> names;
        for (const auto& h : hosts) names.push_back("DNS:" + h);
        auto cert_path = make_certificate(site.dir, names);
        auto https = listen_https(site.dir, serve_fixture, nullptr);
        if (!https) return site;
        site.server = https->server;
        const int port = https->port;
        std::string list;
        for (const auto& h : hosts) list += (list.empty() ? "" : ",") + h;
        // The last argument replaces a value inherited from the environment, so a stale host list
        // or port is not picked up.
        setenv("VEBO_TEST_SITE_HOSTS", list.c_str(), 1);
        setenv("VEBO_TEST_SITE_PORT", std::to_string(port).c_str(), 1);
        setenv("VEBO_TEST_SITE_CERT", cert_path.c_str(), 1);
        return site;
    }
};

class TaskBrowser : public ::testing::Test {
protected:
    // The site comes first, so its variables are set before a task browser can be made. The App is
    // built without the run-at-once poster of make_test_app, and the tests turn the real loop
    // themselves.
    void SetUp() override {
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
        ASSERT_NE(TestSite::get().server, nullptr);
        app_ = std::make_unique<App>(vebo::test_settings());
        app_->set_data_dir(TestSite::get().dir);
        app_->manage(std::make_shared<WorkState>());
        install_task_windows(*app_);
    }
    // Runs after a failed assertion too, so it stops the task without naming an id that the test
    // may not have learned. The 200 ms give the closing work time to run before the App is
    // destroyed.
    void TearDown() override {
        command("work_stop", json::object());
        spin_for(std::chrono::milliseconds(200));
    }

    // The zero wait only polls the future. Blocking on it would stop the main loop that the views
    // need in order to produce the answer.
    Answer command(const std::string& name, json args) {
        auto f = vebo::call_async(*app_, name, std::move(args));
        EXPECT_TRUE(spin_until([&] { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30))
            << name;
        return f.get();
    }
    // An action's navigation completes after its answer, so a reading may meet the page
    // changing under it; the agent then simply reads again.
    Answer observe(const std::string& id) {
        Answer a;
        // Twenty readings with 100 ms between them make about two seconds. A success or a
        // different error returns at once, and if the page keeps changing the last answer is
        // returned as it is.
        for (int attempt = 0; attempt < 20; ++attempt) {
            a = command("work_observe", {{"id", id}});
            if (a.error != "A página mudou. Observa novamente.") break;
            spin_for(std::chrono::milliseconds(100));
        }
        return a;
    }

    // Prepares and approves an action on the element labelled `label` of `o`.
    Answer act(const std::string& id, const json& o, const std::string& action, const std::string& label,
               const std::string& value = "") {
        // The first element with the label wins. The ids belong to the reading `o`, so it has to
        // be a current one.
        for (const auto& e : o["elements"]) {
            if (e["label"] != label) continue;
            auto prepared = command("work_prepare", {{"id", id}, {"action", action}, {"target", e["id"]}, {"value", value}});
            // A refused preparation is returned as the answer, so a test can check its error;
            // there is no ticket to approve.
            if (!prepared.ok) return prepared;
            return command("work_decide", {{"id", id}, {"ticket", prepared.value["ticket"]}, {"approve", true}});
        }
        ADD_FAILURE() << "no element labelled " << label << " in " << o.dump();
        return {};
    }

    static int visible_windows() {
        GList* tops = gtk_window_list_toplevels();
        int count = 0;
        for (GList* l = tops; l; l = l->next) count += gtk_widget_get_visible(GTK_WIDGET(l->data)) ? 1 : 0;
        // The list is the caller's to free, but the windows in it are not.
        g_list_free(tops);
        return count;
    }

    // Gives 0 when no task is open, below the 1 that the first page of a task gives.
    std::uint64_t version() {
        auto lock = lock_work(app_->state<WorkState>());
        return lock->slot() ? lock->slot()->version : 0;
    }
    std::vector<std::string> history() {
        auto lock = lock_work(app_->state<WorkState>());
        return lock->slot() ? lock->slot()->history : std::vector<std::string>{};
    }

    std::unique_ptr<App> app_;
};

TEST_F(TaskBrowser, ATaskStaysOnItsSitesAndActsOnlyWhenApproved) {
    // GTK's window list covers the whole process, so the count is compared with this start value
    // rather than with a fixed number.
    const int windows_before = visible_windows();
    // Only the second site is listed: the start address brings its own site with it.
    auto started = command("work_start", {{"url", "https://shop.vebo-test.example/index.html"},
                                          {"sites", {"https://pay.vebo-test.example"}}});
    ASSERT_TRUE(started.ok) << started.error;
    const std::string id = started.value.get<std::string>();
    auto entry = window_by_label(id);
    ASSERT_TRUE(entry);
    EXPECT_STREQ(gtk_window_get_title(entry->window), "VeboWork · Browser da tarefa");

    auto first = observe(id);
    ASSERT_TRUE(first.ok) << first.error;
    const json& o = first.value;
    EXPECT_EQ(o["url"], "https://shop.vebo-test.example/index.html");
    EXPECT_EQ(o["title"], "Loja");
    EXPECT_NE(o["text"].get<std::string>().find("ponte:false"), std::string::npos) << "no app bridge in task pages";
    EXPECT_NE(o["text"].get<std::string>().find("Loja de teste"), std::string::npos) << "the page's tampering is not ours";
    EXPECT_EQ(history(), std::vector<std::string>{"https://shop.vebo-test.example/index.html"});
    const auto settled = version();
    EXPECT_EQ(settled, 1u) << "the refused frame is not a page change";

    // Leaving for a site outside the task: refused before the click, or by the window.
    EXPECT_EQ(act(id, o, "click", "Site estranho").error, "Este destino está fora dos sites autorizados.");
    // The click itself is approved and succeeds, so its answer proves nothing about the move. The
    // proof is that the version and the address are unchanged after half a second of main loop.
    EXPECT_TRUE(act(id, observe(id).value, "click", "Fugir").ok);
    spin_for(std::chrono::milliseconds(500));
    EXPECT_EQ(version(), settled);
    EXPECT_EQ(observe(id).value["url"], "https://shop.vebo-test.example/index.html");

    // No second window, and no download.
    EXPECT_TRUE(act(id, observe(id).value, "click", "Janela nova").ok);
    EXPECT_TRUE(act(id, observe(id).value, "click", "Descarregar").ok);
    spin_for(std::chrono::milliseconds(500));
    // The one extra window is the task's own.
    EXPECT_EQ(visible_windows(), windows_before + 1);

    // A link that asks for a new window opens in this one.
    EXPECT_TRUE(act(id, observe(id).value, "click", "Abrir à parte").ok);
    auto product = observe(id);
    ASSERT_TRUE(product.ok) << product.error;
    EXPECT_EQ(product.value["url"], "https://shop.vebo-test.example/produto.html");

    // A move within the page, then back to where it was.
    EXPECT_TRUE(act(id, product.value, "click", "Detalhes").ok);
    auto details = observe(id);
    EXPECT_EQ(details.value["url"], "https://shop.vebo-test.example/produto.html#detalhes");
    auto back = command("work_navigate", {{"id", id}, {"kind", "back"}});
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.value["url"], "https://shop.vebo-test.example/produto.html");
    // Two entries only: the refused moves, the step to #detalhes and the way back added none.
    EXPECT_EQ(history(), (std::vector<std::string>{"https://shop.vebo-test.example/index.html",
                                                   "https://shop.vebo-test.example/produto.html"}));

    // A navigation answers with a reading of the page, so its elements can be acted on without
    // another observe.
    auto filled = act(id, back.value, "fill", "quantidade", "3");
    ASSERT_TRUE(filled.ok) << filled.error;
    auto scrolled = command("work_navigate", {{"id", id}, {"kind", "scroll-down"}});
    ASSERT_TRUE(scrolled.ok) << scrolled.error;
    EXPECT_GT(scrolled.value["scroll"]["y"].get<int>(), 0);

    // Another allowed site, and no way back across sites.
    EXPECT_TRUE(act(id, scrolled.value, "click", "Pagar").ok);
    EXPECT_EQ(observe(id).value["url"], "https://pay.vebo-test.example/pagar.html");
    // Both sites are allowed to the task, yet going back is refused because the previous page is
    // on the other one.
    EXPECT_EQ(command("work_navigate", {{"id", id}, {"kind", "back"}}).error,
              "Só posso voltar dentro do mesmo site. Usa um link da página.");

    ASSERT_TRUE(command("work_stop", {{"id", id}}).ok);
    // The window may outlive the answer to work_stop by some turns of the loop, hence the wait.
    ASSERT_TRUE(spin_until([&] { return !window_by_label(id); }));
    EXPECT_EQ(observe(id).error, "Sessão terminada.");
}

TEST_F(TaskBrowser, ClosingTheWindowOrLosingItsPageEndsTheSession) {
    struct Row {
        const char* name;
        void (*end)(WindowEntry);
    };
    const Row rows[] = {
        {"window closed", [](WindowEntry e) { gtk_window_close(e.window); }},
        {"page process lost", [](WindowEntry e) { webkit_web_view_terminate_web_process(e.view); }},
    };
    // Every row starts its task in the same App, so the second start also shows that the first end
    // freed the place; the start after the loop shows it for a lost page process.
    for (const auto& row : rows) {
        auto started =
            command("work_start", {{"url", "https://shop.vebo-test.example/pagar.html"}, {"sites", json::array()}});
        ASSERT_TRUE(started.ok) << row.name << ": " << started.error;
        const std::string id = started.value.get<std::string>();
        ASSERT_TRUE(observe(id).ok) << row.name;
        row.end(*window_by_label(id));
        ASSERT_TRUE(spin_until([&] { return !window_by_label(id); })) << row.name;
        EXPECT_EQ(observe(id).error, "Sessão terminada.") << row.name;
    }
    auto again = command("work_start", {{"url", "https://shop.vebo-test.example/pagar.html"}, {"sites", json::array()}});
    EXPECT_TRUE(again.ok) << again.error;
}

#endif  // VEBO_TEST_HOOKS

}  // namespace
