// The foundation's costs, each beside its floor measured in the same run:
//  - bridge round trip of code_environment (1,000 sequential calls from the page) against a
//    bare WebKit view whose handler echoes at once;
//  - cold start to the first paint and idle memory (PSS of the process and its web
//    processes) of the app against a bare GTK window showing a one-line page;
//  - serving the largest asset of the embedded bundle.
// Run under tests/with-desktop.sh (make bench does).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "code/code_state.hpp"
#include "host/assets.hpp"
#include "host/gtk/bridge.hpp"
#include "lib/commands.hpp"
#include "pagina/browser_state.hpp"
#include "support/test_app.hpp"
#include "vebowork/work_state.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Each call is awaited before the next is posted, so the time is a sum of 1,000 latencies and not
// a throughput. postMessage gives a promise here only because the handler is registered with
// reply.
const char* kRoundTrips = R"(async function () {
  const h = window.webkit.messageHandlers.vebo;
  for (let i = 0; i < 1000; i++) await h.postMessage({ cmd: 'code_environment', args: {} });
  return 1;
})";

// The same calls as the app's page makes them: through the relay of the bridge's own world.
const char* kRoundTripsThroughDoor = R"(async function () {
  if (!window.__waiting) {
    window.__waiting = new Map();
    window.addEventListener('message', (e) => {
      const id = e.source === window && e.data && e.data.veboReply;
      const settle = window.__waiting.get(id);
      if (settle) window.__waiting.delete(id), settle();
    });
  }
  for (let i = 1; i <= 1000; i++) {
    await new Promise((settle) => {
      window.__waiting.set(i, settle);
      window.postMessage({ veboRequest: i, cmd: 'code_environment', args: {} }, '*');
    });
  }
  return 1;
})";

// Runs the loop until the page's async function settles.
void call_page(WebKitWebView* view, const char* body) {
    // A private main loop makes the asynchronous call look synchronous: the completion callback
    // receives the loop as its data and quits it. GTK must be initialised, and this must run on
    // the thread that owns the view.
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // WebKit takes the body of a function, not an expression, so the page's function is wrapped,
    // called and awaited. The finish callback then runs only after all its round trips.
    std::string script = std::string("return await (") + body + ")();";
    webkit_web_view_call_async_javascript_function(
        view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            // A script that throws gives a null value and a set error. It is printed, and the loop
            // is quit on that path too, otherwise the run would hang.
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (error) {
                std::fprintf(stderr, "page error: %s\n", error->message);
                g_error_free(error);
            }
            if (v) g_object_unref(v);
            g_main_loop_quit(static_cast<GMainLoop*>(data));
        },
        loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
}

// The content manager can be given only while the view is being constructed, hence g_object_new
// instead of a setter afterwards.
WebKitWebView* new_view(WebKitUserContentManager* content) {
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
}

// The view is put in an offscreen window so that it is realised without appearing on the desktop.
// `base` becomes the page's address and so decides its origin.
WebKitWebView* loaded_view(WebKitWebView* view, const char* base = "http://localhost/") {
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // Connected before the load starts, so the finished event cannot be missed. The earlier load
    // events are ignored.
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer l) {
                         if (e == WEBKIT_LOAD_FINISHED) g_main_loop_quit(static_cast<GMainLoop*>(l));
                     }),
                     loop);
    webkit_web_view_load_html(view, "<p>bench</p>", base);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return view;
}

// The floor for the bridge: the handler answers inside the signal itself, with no dispatcher or
// relay, so what remains is WebKit's own message passing between processes.
void BM_BridgeRoundTrip_BareEcho(benchmark::State& state) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "vebo", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::vebo",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
                         // The answer has to be built in the JavaScript context the message came
                         // from. The reply takes what it needs, and the local reference is dropped
                         // at once.
                         JSCValue* answer = jsc_value_new_from_json(jsc_value_get_context(value), "{\"ok\":true}");
                         webkit_script_message_reply_return_value(reply, answer);
                         g_object_unref(answer);
                         // TRUE tells WebKit that the message was handled and that the reply
                         // object has been used.
                         return TRUE;
                     }),
                     nullptr);
    WebKitWebView* view = loaded_view(new_view(content));
    for (auto _ : state) call_page(view, kRoundTrips);
    state.counters["calls"] = 1000;
    // One iteration is 1,000 calls, so a time in milliseconds reads as microseconds per call: 250
    // ms means 250 us each.
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_BridgeRoundTrip_App(benchmark::State& state) {
    // Kept for the process's life: the runtime's threads may outlive the benchmark.
    static auto* app = new vebo::App(vebo::test_settings());
    // The routes below hold plain pointers to these objects, so they are static and outlive the
    // view that uses them.
    static vebo::PluginRegistry plugins;
    static vebo::Capability capability{{"main"}, {}, {}, {}};
    // The states are registered before the bridge is attached, so no command can arrive while one
    // is still absent.
    app->manage(std::make_shared<vebo::WorkState>());
    app->manage(std::make_shared<vebo::CodeState>());
    app->manage(std::make_shared<vebo::BrowserState>());
    WebKitWebView* view = new_view(webkit_user_content_manager_new());
    auto routes = std::make_shared<vebo::BridgeRoutes>();
    routes->app = app;
    routes->plugins = &plugins;
    routes->capability = &capability;
    routes->invoke_handler = vebo::handle_command;
    // Attached before the page is loaded, so the bridge is in place when the page's script posts
    // its first request. The label is the same "main" that the capability lists.
    vebo::attach_bridge(view, "main", routes);
    loaded_view(view, "vebochat://localhost/");
    for (auto _ : state) call_page(view, kRoundTripsThroughDoor);
    state.SetItemsProcessed(state.iterations() * 1000);
}

// ---- cold start and idle memory ----------------------------------------------------------------

long pss_kib(pid_t pid) {
    // The first line of smaps_rollup is an address range; like every other unwanted line it is
    // skipped after its first word. From "Pss: 5120 kB" the result is 5120. The exact comparison
    // keeps keys such as "Pss_Anon:" out. A process that has ended or cannot be read counts as 0.
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> value;
            return value;
        }
        in.ignore(1 << 16, '\n');
    }
    return 0;
}

// The process and every descendant (the web and network processes).
long tree_pss_kib(pid_t root) {
    // One pass over /proc records each process's parent, then a climb from every process finds
    // those below `root`. PSS divides shared pages among their users, so the sum does not count
    // them several times.
    std::map<pid_t, pid_t> parent;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The program's name stands in parentheses and may itself hold spaces or parentheses, so
        // parsing starts after the last one. "42 (Web Content) S 17 ..." leaves "S 17 ...", giving
        // state S and parent 17.
        auto close = line.rfind(')');
        // A process that ended after the folder was listed leaves an empty line and is passed
        // over.
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char st;
        pid_t ppid;
        rest >> st >> ppid;
        parent[std::stoi(name)] = ppid;
    }
    long total = 0;
    for (const auto& [pid, _] : parent) {
        // The climb starts at the process itself, so the root is counted too. It ends at process 1
        // or at an unknown parent; count() is asked first so that the map does not grow while it
        // is being iterated.
        for (pid_t p = pid; p > 1; p = parent.count(p) ? parent[p] : 0) {
            if (p == root) {
                total += pss_kib(pid);
                break;
            }
        }
    }
    return total;
}

// Zeros stand for a start that failed or never reported its paint; `pss` is in KiB.
struct Started {
    double seconds = 0;
    long pss = 0;
};

// Spawns `argv`, waits for the first-paint line on stderr, lets it settle (start-up's
// garbage collected, caches trimmed), measures PSS.
Started start_and_measure(std::vector<std::string> argv, const std::string& home) {
    int err[2];
    if (pipe(err) != 0) return {};
    // Taken before fork, so that creating the process and loading the program are part of the cold
    // start.
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        // The environment is changed in the child alone; the benchmark's own stays as it was. The
        // data and cache folders lie in the given home, so they start empty with it.
        setenv("VEBO_TRACE_STARTUP", "1", 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied
        // from the parent.
        _exit(127);
    }
    // The parent must give up its write end, or read would never report the end of output if the
    // child died before painting.
    close(err[1]);
    std::string seen;
    char buf[512];
    Started out;
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0) {
        seen.append(buf, static_cast<size_t>(n));
        // The whole text so far is searched, because the phrase may be split over two reads, such
        // as "first pa" and "int".
        if (seen.find("first paint") != std::string::npos) {
            out.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            break;
        }
    }
    // The read end stays open through this pause and until the child is reaped, so a later line on
    // its stderr does not kill it with SIGPIPE.
    g_usleep(10 * G_USEC_PER_SEC);
    out.pss = tree_pss_kib(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(err[0]);
    return out;
}

std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::string app_binary() {
    if (const char* env = g_getenv("VEBO_APP_BINARY")) return env;
    // Two levels up from this executable: /out/bench/foundation_bench looks for /out/vebochat.
    return (std::filesystem::path(self_path()).parent_path().parent_path() / "vebochat").string();
}

void cold_start(benchmark::State& state, std::vector<std::string> argv) {
    long pss = 0;
    for (auto _ : state) {
        // A new home for each iteration keeps caches of one start from speeding up the next.
        auto home = vebo::fresh_temp_dir("vebo-bench-");
        Started s = start_and_measure(argv, home.string());
        std::filesystem::remove_all(home);
        // Only the time to first paint is reported; the ten-second pause, the measuring and the
        // clean-up stay out of it.
        state.SetIterationTime(s.seconds);
        // The counter shows the last iteration's memory, not a mean.
        pss = s.pss;
    }
    state.counters["pss_MiB"] = static_cast<double>(pss) / 1024.0;
}

void BM_ColdStart_BareWindow(benchmark::State& state) { cold_start(state, {self_path(), "--bare-window"}); }
void BM_ColdStart_App(benchmark::State& state) { cold_start(state, {app_binary()}); }

// The floor of the cold start: a GTK window with a web view showing one line.
int bare_window() {
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer) {
                         if (e != WEBKIT_LOAD_FINISHED) return;
                         // Static because a lambda turned into a C callback can capture nothing,
                         // yet the inner one needs the handler's id to disconnect itself.
                         static gulong handler = 0;
                         GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(v));
                         // after-paint follows a completed frame, so the line marks drawn content
                         // and not merely a finished load. It is printed once, and stderr is
                         // unbuffered, so the parent sees it at once.
                         handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer) {
                                                        std::fprintf(stderr, "first paint\n");
                                                        g_signal_handler_disconnect(c, handler);
                                                    }),
                                                    nullptr);
                         // Asks for a frame, since without a pending change the clock might not
                         // tick again and the line would not come.
                         gtk_widget_queue_draw(GTK_WIDGET(v));
                     }),
                     nullptr);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>VeboChat</p>", nullptr);
    gtk_widget_show_all(window);
    // Runs until the measuring parent sends SIGTERM.
    gtk_main();
    return 0;
}

// ---- asset serving ------------------------------------------------------------------------------

void BM_ServeLargestAsset(benchmark::State& state) {
    vebo::BundleTable bundle = vebo::embedded_bundle();
    const vebo::BundleEntry* largest = nullptr;
    for (size_t i = 0; i < bundle.count; ++i) {
        // Size is compared uncompressed; of equal entries the first is kept.
        if (!largest || bundle.entries[i].plain_size > largest->plain_size) largest = &bundle.entries[i];
    }
    for (auto _ : state) {
        auto asset = vebo::serve_asset(bundle, largest->key, "csp");
        benchmark::DoNotOptimize(asset);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * largest->plain_size));
    state.SetLabel(largest->key);
}

}  // namespace

// A fixed iteration count makes the library run each body once, without trial runs to find a
// count. That matters for the set-up in the bridge benchmarks and for cold starts that take over
// ten seconds each.
BENCHMARK(BM_BridgeRoundTrip_BareEcho)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BridgeRoundTrip_App)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ColdStart_BareWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ColdStart_App)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ServeLargestAsset)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Checked before anything else: the cold-start benchmark starts this same executable again,
    // and that copy must show the window instead of running benchmarks.
    if (argc > 1 && std::string(argv[1]) == "--bare-window") return bare_window();
    gtk_init(&argc, &argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
