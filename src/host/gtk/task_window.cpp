#include "host/gtk/task_window.hpp"

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>

#include "host/gtk/page_memory.hpp"
#include "host/gtk/page_process.hpp"
#include "host/gtk/windows.hpp"

#if VEBO_TEST_HOOKS
#include "host/gtk/test_site.hpp"
#endif

namespace vebo {

namespace {

constexpr const char* kScriptWorld = "vebowork";
constexpr const char* kTaskKey = "vebo-task-window";

// What one task window carries: its hooks, the main-frame address last reported, and the
// address whose error page the engine is about to load or shows.
struct TaskWindow {
    std::string label;
    TaskWindowHooks hooks;
    std::string reported_uri;
    std::string error_page_for;
    bool on_error_page = false;
};

void free_task(gpointer data) { delete static_cast<TaskWindow*>(data); }

TaskWindow* task_of(WebKitWebView* view) {
    return view ? static_cast<TaskWindow*>(g_object_get_data(G_OBJECT(view), kTaskKey)) : nullptr;
}

void report_page(TaskWindow* task, const char* uri, bool same_document) {
    task->reported_uri = uri ? uri : "";
    task->hooks.page_changed(task->reported_uri, same_document);
}

// Every navigation, frames included, must stay on the allowed sites; new windows are
// refused; a response the view cannot show would become a download and is refused too.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* task = static_cast<TaskWindow*>(data);
    bool allow = true;
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            allow = task->hooks.navigation(uri ? uri : "");
            break;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            allow = task->hooks.new_window();
            break;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
                return FALSE;
            }
            allow = task->hooks.download();
            break;
        default:
            return FALSE;
    }
    if (allow) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }  // no new windows

// Only the main frame's loads are page changes; WebKit reports them here and nowhere else.
// The engine's error page, loaded in place of a page that failed, is not one: the session
// keeps the failure it was told of.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* task = static_cast<TaskWindow*>(data);
    if (event == WEBKIT_LOAD_STARTED) {
        const char* uri = webkit_web_view_get_uri(view);
        task->on_error_page = !task->error_page_for.empty() && uri && task->error_page_for == uri;
        task->error_page_for.clear();
    }
    if (task->on_error_page && event != WEBKIT_LOAD_FINISHED) return;
    switch (event) {
        case WEBKIT_LOAD_STARTED:
        case WEBKIT_LOAD_REDIRECTED:
            report_page(task, webkit_web_view_get_uri(view), false);
            break;
        case WEBKIT_LOAD_COMMITTED: {
            const char* uri = webkit_web_view_get_uri(view);
            if (uri && task->reported_uri != uri) report_page(task, uri, false);
            break;
        }
        case WEBKIT_LOAD_FINISHED:
            task->on_error_page = false;
            task->hooks.page_load(true);
            break;
    }
}

// The loads the engine stops on purpose, for which its default handler shows no error page.
bool stopped_on_purpose(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD);
}

// The main frame's page could not be loaded (no network, no such host, a refused connection):
// the session learns why, and the default handler then shows the engine's error page under the
// same address.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* task = static_cast<TaskWindow*>(data);
    if (!error || stopped_on_purpose(error)) return FALSE;
    if (task->hooks.load_failed) task->hooks.load_failed(uri ? uri : "", error->message);
    task->error_page_for = uri ? uri : "";
    return FALSE;
}

// A move within the document (a fragment, the history API, going back to such an entry)
// changes the address without a load.
void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
    auto* task = static_cast<TaskWindow*>(data);
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || webkit_web_view_is_loading(view) || task->reported_uri == uri) return;
    report_page(task, uri, true);
}

void on_destroyed(GtkWidget*, gpointer data) { static_cast<TaskWindow*>(data)->hooks.destroyed(); }

constexpr const char* kLoadEndKey = "vebo-load-end";

// What a watched request reports when it ends. It lives on the resource, which may outlast
// its window, so it holds its own copy of the hook rather than the window's.
struct LoadEnd {
    std::function<void(std::uint64_t)> ended;
    std::uint64_t mark;
};

void free_load_end(gpointer data) { delete static_cast<LoadEnd*>(data); }

// "finished" comes once per resource, after "failed" when the load failed.
void on_resource_finished(WebKitWebResource*, gpointer data) {
    auto* end = static_cast<LoadEnd*>(data);
    end->ended(end->mark);
}

// Every request of the page, fetches of its scripts and every frame included, begins here.
void on_resource_load_started(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer data) {
    auto* task = static_cast<TaskWindow*>(data);
    if (!task->hooks.request_started || !task->hooks.request_ended) return;
    const std::uint64_t mark = task->hooks.request_started();
    if (mark == 0) return;
    auto* end = new LoadEnd{task->hooks.request_ended, mark};
    g_object_set_data_full(G_OBJECT(resource), kLoadEndKey, end, free_load_end);
    g_signal_connect(resource, "finished", G_CALLBACK(on_resource_finished), end);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    TaskWindow* task = task_of(webkit_download_get_web_view(download));
    if (!task || !task->hooks.download()) webkit_download_cancel(download);
}

struct PendingScript {
    std::function<void(std::string)> done;
};

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingScript> pending(static_cast<PendingScript*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::string text;
    if (value) {
        if (!jsc_value_is_undefined(value)) {
            if (char* json = jsc_value_to_json(value, 0)) {
                text = json;
                g_free(json);
            }
        }
        g_object_unref(value);
    } else {
        g_clear_error(&error);
    }
    pending->done(std::move(text));
}


// One web context for every task window, apart from the main window's: its own
// website data under the application-data folder, never the application's scheme.
WebKitWebContext* task_context(App& app) {
    static WebKitWebContext* context = nullptr;
    if (context) return context;
    WebKitWebsiteDataManager* data = nullptr;
    if (auto dir = app.data_dir()) {
        const std::string base = (*dir / "task-browser").string();
        const std::string cache = (*dir / "task-browser-cache").string();
        data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory",
                                               cache.c_str(), nullptr);
    } else {
        data = webkit_website_data_manager_new_ephemeral();
    }
    context = new_bounded_web_context(data);
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
#if VEBO_TEST_HOOKS
    route_test_site(context, data);
#endif
    g_object_unref(data);
    return context;
}

Status build_task_window(App& app, const TaskWindowSpec& spec, TaskWindowHooks hooks) {
    if (!gdk_display_get_default()) return Err{"cannot open a window: no display"};
    // Its own content manager: task pages never see the application's script bridge.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", task_context(app), "user-content-manager", content, nullptr));
    g_object_unref(content);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), spec.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), spec.width, spec.height);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    auto* task = new TaskWindow{spec.label, std::move(hooks), {}, {}, false};
    g_object_set_data_full(G_OBJECT(view), kTaskKey, task, free_task);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), task);
    g_signal_connect(view, "create", G_CALLBACK(on_create), task);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), task);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), task);
    g_signal_connect(view, "notify::uri", G_CALLBACK(on_uri_changed), task);
    g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load_started), task);
    // Attached with the window itself, so no destruction can slip in unseen.
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroyed), task);
    // A task cannot go on in a dead page: closing the window ends its session.
    close_when_page_process_ends(view, GTK_WINDOW(window));

    register_window(spec.label, GTK_WINDOW(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(view, spec.url.c_str());
    return std::monostate{};
}

// Runs `job` with the window's entry on the main thread, if the window still exists.
template <class F>
void post_to_window(App& app, const std::string& label, F job) {
    app.runtime().post_main([label, job = std::move(job)]() mutable {
        if (auto entry = window_by_label(label)) job(*entry);
    });
}

}  // namespace

void run_in_task_world(WebKitWebView* view, const std::string& script, std::function<void(std::string)> done) {
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), kScriptWorld, nullptr,
                                        nullptr, on_evaluated, new PendingScript{std::move(done)});
}

void install_task_windows(App& app) {
    TaskWindows& host = app.task_windows;
    host.build_window = [&app](const TaskWindowSpec& spec, TaskWindowHooks hooks) {
        return app.runtime().on_main(
            [&app, &spec, hooks = std::move(hooks)]() mutable { return build_task_window(app, spec, std::move(hooks)); });
    };
    host.window_exists = [&app](const std::string& label) {
        return app.runtime().on_main([&label] { return window_by_label(label).has_value(); });
    };
    host.close_window = [&app](const std::string& label) -> Status {
        post_to_window(app, label, [](WindowEntry entry) { gtk_window_close(entry.window); });
        return std::monostate{};
    };
    host.focus_window = [&app](const std::string& label) {
        post_to_window(app, label, [](WindowEntry entry) { gtk_window_present(entry.window); });
    };
    // A window gone before the script runs drops `done`, which ends the caller's wait.
    host.run_page_script = [&app](const std::string& label, const std::string& script,
                                  std::function<void(std::string)> done) -> Status {
        post_to_window(app, label, [script, done = std::move(done)](WindowEntry entry) mutable {
            if (entry.view) run_in_task_world(entry.view, script, std::move(done));
        });
        return std::monostate{};
    };
    host.post_page_script = [&app](const std::string& label, const std::string& script) -> Status {
        post_to_window(app, label, [script](WindowEntry entry) {
            if (entry.view) {
                webkit_web_view_evaluate_javascript(entry.view, script.c_str(), static_cast<gssize>(script.size()),
                                                    kScriptWorld, nullptr, nullptr, nullptr, nullptr);
            }
        });
        return std::monostate{};
    };
}

}  // namespace vebo
