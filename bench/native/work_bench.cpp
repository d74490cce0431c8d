// The task browser's reading of a large page in WebKitGTK: a page of 5,000 interactive
// elements (in 100 forms) and 150,000 characters of text.
//  - BM_PageScriptObserve: one page-script "observe" in the task world of a web view,
//    with the answer parsed and unwrapped as the bridge does;
//  - BM_WorkObserve: the whole work_observe command through the dispatcher (load wait,
//    call text, evaluation, checks, storing the observation), on the same page.
// Counters: the answer's size and its text's size in UTF-8 bytes, and how many elements it lists.
// Needs a display: run under tests/with-desktop.sh.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "host/gtk/task_window.hpp"
#include "support/call.hpp"
#include "support/test_app.hpp"
#include "vebowork/bridge.hpp"
#include "vebowork/work_hooks.hpp"
#include "vebowork/work_state.hpp"

namespace {

using namespace vebo;

constexpr const char* kPageUrl = "https://bench.example/loja";

std::string big_page() {
    // 150,000 characters of visible text in paragraphs, spread between the forms.
    std::vector<std::string> paragraphs;
    std::size_t chars = 0;
    for (int p = 0; chars < 150000; ++p) {
        paragraphs.push_back("Parágrafo " + std::to_string(p) +
                             " com a descrição do produto, das suas medidas, cores e condições de entrega.");
        chars += paragraphs.back().size();
    }
    std::string html = "<!doctype html><meta charset=\"utf-8\"><title>Catálogo</title><body>";
    int element = 0;
    std::size_t next_paragraph = 0;
    for (int form = 0; form < 100; ++form) {
        html += "<form action=\"/f" + std::to_string(form) + "\">";
        for (int i = 0; i < 50; ++i, ++element) {
            const std::string n = std::to_string(element);
            switch (element % 4) {
                case 0: html += "<a href=\"/p/" + n + "\">Produto " + n + "</a>"; break;
                case 1: html += "<button type=\"button\">Comprar " + n + "</button>"; break;
                case 2: html += "<input name=\"q" + n + "\" placeholder=\"Campo " + n + "\">"; break;
                default: html += "<label><input type=\"checkbox\" name=\"c" + n + "\"> Opção " + n + "</label>"; break;
            }
        }
        html += "</form>";
        for (std::size_t k = 0; k < paragraphs.size() / 100 + 1 && next_paragraph < paragraphs.size(); ++k) {
            html += "<p>" + paragraphs[next_paragraph++] + "</p>";
        }
    }
    return html;
}

template <class F>
void spin_until(F done) {
    while (!done()) {
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// One offscreen web view holding the page, made once.
WebKitWebView* page_view() {
    static WebKitWebView* view = [] {
        gtk_init(nullptr, nullptr);
        auto* v = WEBKIT_WEB_VIEW(webkit_web_view_new());
        GtkWidget* window = gtk_offscreen_window_new();
        gtk_widget_set_size_request(GTK_WIDGET(v), 1100, 760);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(v));
        gtk_widget_show_all(window);
        static bool loaded = false;
        g_signal_connect(v, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer) {
                             if (e == WEBKIT_LOAD_FINISHED) loaded = true;
                         }),
                         nullptr);
        webkit_web_view_load_html(v, big_page().c_str(), kPageUrl);
        spin_until([] { return loaded; });
        return v;
    }();
    return view;
}

void report(benchmark::State& state, const json& answer, std::size_t bytes) {
    state.counters["answer_bytes"] = static_cast<double>(bytes);
    state.counters["elements"] = static_cast<double>(answer.value("elements", json::array()).size());
    state.counters["text_bytes"] = static_cast<double>(answer.value("text", std::string()).size());
}

void BM_PageScriptObserve(benchmark::State& state) {
    WebKitWebView* view = page_view();
    json answer;
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<std::string> text;
        run_in_task_world(view, script("observe", nullptr, nullptr, ""), [&](std::string t) { text = std::move(t); });
        spin_until([&] { return text.has_value(); });
        bytes = text->size();
        auto unwrapped = unwrap_response(json::parse(*text));
        if (!unwrapped) state.SkipWithError(unwrapped.error().c_str());
        answer = std::move(*unwrapped);
    }
    report(state, answer, bytes);
}
BENCHMARK(BM_PageScriptObserve)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The command path over the same view: a session whose window is that view.
void BM_WorkObserve(benchmark::State& state) {
    WebKitWebView* view = page_view();
    App app(vebo::test_settings());
    app.manage(std::make_shared<WorkState>());
    TaskWindows& host = app.task_windows;
    host.build_window = [&app](const TaskWindowSpec& spec, TaskWindowHooks) -> Status {
        navigation_allowed(app, spec.label, spec.url);
        page_changed(app, spec.label, spec.url, false);
        page_loaded(app, spec.label, true);
        return std::monostate{};
    };
    host.window_exists = [](const std::string&) { return true; };
    host.run_page_script = [&app, view](const std::string&, const std::string& text,
                                        std::function<void(std::string)> done) -> Status {
        app.runtime().post_main([view, text, done] { run_in_task_world(view, text, done); });
        return std::monostate{};
    };
    auto started = vebo::call_async(app, "work_start", {{"url", kPageUrl}, {"sites", json::array()}});
    spin_until([&] { return started.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    const std::string id = started.get().value.get<std::string>();

    json answer;
    for (auto _ : state) {
        auto observed = vebo::call_async(app, "work_observe", {{"id", id}});
        spin_until([&] { return observed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        auto a = observed.get();
        if (!a.ok) state.SkipWithError(a.error.c_str());
        answer = std::move(a.value);
    }
    report(state, answer, answer.dump().size());
}
BENCHMARK(BM_WorkObserve)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
