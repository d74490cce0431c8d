/*
 * Runs the application under GTK, from the display check to the exit status. run_shell fills one
 * static Shell, shared by the signal handlers and the exit and restart callbacks, and enters the
 * GApplication loop. Startup builds the main window and then runs the builder's setup; later
 * activations are reported as reopenings. A requested quit waits in quit_after_the_page before it
 * stops the loop, and the shutdown handler does the same wait when the loop stopped by other
 * means. Afterwards run_shell replaces the process for a restart or returns a status.
 */
#include "host/shell.hpp"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>

#include "host/bridge_protocol.hpp"
#include "host/capability.hpp"
#include "host/engine_processes_end.hpp"
#include "host/gtk/bridge.hpp"
#include "host/gtk/compositing.hpp"
#include "host/gtk/media.hpp"
#include "host/gtk/page_answer.hpp"
#include "host/gtk/page_downloads.hpp"
#include "host/gtk/page_memory.hpp"
#include "host/gtk/page_process.hpp"
#include "host/gtk/page_quit.hpp"
#include "host/gtk/quit_requests.hpp"
#include "host/gtk/scheme.hpp"
#include "host/gtk/window_frame.hpp"
#include "host/gtk/window_theme.hpp"
#include "host/gtk/windows.hpp"

#if VEBO_TEST_HOOKS
#include "host/gtk/test_freeze.hpp"
#endif

namespace vebo {

namespace {

// `app`, `builder` and `manifest` are borrowed from run_shell's caller and must outlive the loop.
// `plugins` is borrowed too: the App is given the shared pointer.
struct Shell {
    App* app = nullptr;
    Builder* builder = nullptr;
    const Manifest* manifest = nullptr;
    ShellOptions options;
    GtkApplication* gtk_app = nullptr;
    PluginRegistry* plugins = nullptr;
    std::shared_ptr<BridgeRoutes> routes;
    WebKitWebView* main_view = nullptr;
    bool launched = false;
    // Set when setup fails. Shutdown then skips the wait for the page, and run_shell returns
    // `exit_code` ahead of a restart or the loop's status.
    bool failed = false;
    int exit_code = 0;
    bool restart = false;
    bool quitting = false;  // asked to quit; waiting for the page to store what it holds
    // Used by both the quit and the shutdown paths; its `done` tells shutdown that no further wait
    // is needed.
    PageStoreForQuit page_store;
};

std::string start_url() { return std::string(kAppOrigin) + "/"; }

// The colon belongs to each prefix, so "httpx:" does not pass as "http:". Schemes outside this
// list, such as file:, are not handed to the system.
bool is_external_scheme(const char* uri) {
    return g_str_has_prefix(uri, "http:") || g_str_has_prefix(uri, "https:") || g_str_has_prefix(uri, "mailto:") ||
           g_str_has_prefix(uri, "tel:");
}

// An object the page made itself, loaded by one of its frames (the canvas preview): never a
// followed link, which the page's downloads take.
bool is_own_object_in_frame(WebKitNavigationAction* action, const char* uri) {
    return g_str_has_prefix(uri, "blob:") && is_app_origin(uri + 5) &&
           webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
}

// The main view never leaves the application's origin: followed links to the web open in
// the system browser, everything else is dropped, and no new window is made.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    // FALSE leaves responses to the next handler or WebKit's default. The cast below holds only
    // for navigation and new-window decisions.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A new-window request fails this test even for the application's own address, so it goes on
    // to be ignored below.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (is_app_origin(uri) || g_strcmp0(uri, "about:blank") == 0 || is_own_object_in_frame(action, uri))) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // The user gesture is required so that script alone cannot open the browser. A clicked https
    // link opens there and is still ignored in this view.
    if (webkit_navigation_action_is_user_gesture(action) && is_external_scheme(uri)) {
        g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Null tells WebKit that no view was made, so window.open yields no window.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// With VEBO_TRACE_STARTUP set, the first frame painted after the index page loaded is
// reported on standard error, so start-up can be measured from outside the process.
void trace_first_paint(WebKitWebView* view) {
    // One attempt per process: a later reload of the page is not reported.
    static bool traced = false;
    if (traced || !g_getenv("VEBO_TRACE_STARTUP")) return;
    traced = true;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view));
    if (!clock) return;
    // Static because the handler must be a plain C function, which cannot capture; it needs the id
    // to disconnect itself after one frame.
    static gulong handler = 0;
    handler = g_signal_connect(clock, "after-paint", G_CALLBACK(+[](GdkFrameClock* c, gpointer) {
                                   std::fprintf(stderr, "vebochat: first paint\n");
                                   std::fflush(stderr);
                                   g_signal_handler_disconnect(c, handler);
                               }),
                               nullptr);
    // Asks for a frame, since a page that is already drawn might not cause another after-paint for
    // a long time.
    gtk_widget_queue_draw(GTK_WIDGET(view));
}

// Tracing comes before the early return, so it works without a page-load callback. Redirects and
// commits are not passed on.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (event == WEBKIT_LOAD_FINISHED) trace_first_paint(view);
    if (!shell->builder->on_page_load) return;
    if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_FINISHED) {
        shell->builder->on_page_load(*shell->app, label_of_view(view),
                                     event == WEBKIT_LOAD_STARTED ? PageLoad::Started : PageLoad::Finished);
    }
}

// These handlers are connected to the main window only, so its label is the manifest's.
bool window_event(Shell* shell, WindowEvent event) {
    if (!shell->builder->on_window_event) return false;
    return shell->builder->on_window_event(*shell->app, shell->manifest->main_window.label, event);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    // TRUE stops GTK's default action, which destroys the window. A callback that hides the window
    // instead must therefore return true.
    return window_event(static_cast<Shell*>(data), WindowEvent::CloseRequested) ? TRUE : FALSE;
}

gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer data) {
    window_event(static_cast<Shell*>(data), WindowEvent::Focused);
    // FALSE lets GTK go on with its own focus handling.
    return FALSE;
}

// GTK can allocate again without a change of size, so the callback must not take Resized as proof
// of a new size.
void on_size_allocate(GtkWidget*, GdkRectangle*, gpointer data) {
    window_event(static_cast<Shell*>(data), WindowEvent::Resized);
}

// The brand's small icons from the bundle become every window's default icon (the
// indicator falls back to it too).
void set_default_icons(const BundleTable& bundle) {
    GList* icons = nullptr;
    for (const char* prefix : {"/marca/icon-32-", "/marca/icon-48-"}) {
        for (std::size_t i = 0; i < bundle.count; ++i) {
            if (!g_str_has_prefix(bundle.entries[i].key, prefix)) continue;
            auto asset = serve_asset(bundle, bundle.entries[i].key, "");
            if (!asset) break;
            GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
            if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(asset->body.data()), asset->body.size(),
                                        nullptr) &&
                gdk_pixbuf_loader_close(loader, nullptr)) {
                // The loader owns the pixbuf, so the list takes its own reference before the
                // loader is released.
                if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(pixbuf));
            }
            g_object_unref(loader);
            break;
        }
    }
    if (icons) gtk_window_set_default_icon_list(icons);
    // GTK holds its own references to the default icons, so those taken above are released here.
    // An empty list is fine too.
    g_list_free_full(icons, g_object_unref);
}

// Returns a reference that the caller must release. The scheme is registered here, before a view
// exists that could load from it.
WebKitWebContext* make_context(Shell* shell) {
    auto dir = shell->app->data_dir();
    std::string base = dir ? (*dir / "webview").string() : std::string();
    std::string cache = dir ? (*dir / "webview-cache").string() : std::string();
    // Without a data folder both properties are null, and WebKit falls back to its own default
    // directories.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", base.empty() ? nullptr : base.c_str(),
                                                                     "base-cache-directory", cache.empty() ? nullptr : cache.c_str(),
                                                                     nullptr);
    WebKitWebContext* context = new_bounded_web_context(data);
    g_object_unref(data);
    // One page from our own bundle: no back-forward cache, small memory caches.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // The scheme handler keeps a pointer to this HeldBytes, so it must stay managed by the App for
    // as long as the context serves requests.
    register_app_scheme(context, shell->options.bundle, shell->manifest->csp, shell->app->state<HeldBytes>());
    return context;
}

// The engine's built-in PDF viewer runs script in the frame that shows a PDF, and a crafted
// file can plant its own there; the page shows PDFs as page images drawn outside the engine.
void turn_off_pdf_viewer(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_strcmp0(webkit_feature_get_identifier(feature), "PDFJSViewer") == 0) {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
        }
    }
    webkit_feature_list_unref(features);
}

// Automation drives the window that already exists instead of getting a view of its own.
WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Shell*>(data)->main_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell->manifest->product_name.c_str());
    webkit_application_info_set_version(info, 0, 6, 6);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), shell);
}

// Order matters: settings, handlers, the window's registration and the bridge are all in place
// before the first load, so the page and its load events find them.
void create_main_window(Shell* shell) {
    const WindowConfig& cfg = shell->manifest->main_window;
    set_default_icons(shell->options.bundle);
    WebKitWebContext* context = make_context(shell);
    if (shell->options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), shell);
    }
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Built with g_object_new because these properties can be given only at construction.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                              "is-controlled-by-automation", shell->options.automation ? TRUE : FALSE,
                                              nullptr));
    // The view holds its own references to both objects, so the local ones are dropped.
    g_object_unref(content);
    g_object_unref(context);
    shell->main_view = view;

    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    turn_off_pdf_viewer(settings);
    skip_compositing_without_gl_hardware(view);
    enable_media(view, cfg.label);

    GtkWidget* window = gtk_application_window_new(shell->gtk_app);
    gtk_window_set_title(GTK_WINDOW(window), cfg.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), cfg.width, cfg.height);
    gtk_window_set_resizable(GTK_WINDOW(window), cfg.resizable);
    // The minimum size is set as a size request on the view, which keeps the window around it from
    // shrinking further.
    gtk_widget_set_size_request(GTK_WIDGET(view), cfg.min_width, cfg.min_height);
    // The page draws its own caption row.
    frame_without_decorations(GTK_WINDOW(window), GTK_WIDGET(view));
    apply_stored_window_theme(*shell->app, GTK_WINDOW(window), view);

    attach_page_downloads(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), shell);
    g_signal_connect(view, "create", G_CALLBACK(on_create), shell);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), shell);
    // The page keeps its state in storage, so loading it again restores it as a restart would.
    reload_when_page_process_ends(view, GTK_WINDOW(window), start_url());
    offer_reload_when_page_stops_answering(view, GTK_WINDOW(window));
    watch_page_memory();
#if VEBO_TEST_HOOKS
    freeze_page_on_signals(view);
#endif
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), shell);
    g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), shell);
    g_signal_connect(window, "size-allocate", G_CALLBACK(on_size_allocate), shell);

    // on_load_changed finds the view's label, and app.emit finds its window, through this
    // registration.
    register_window(cfg.label, GTK_WINDOW(window), view);
    attach_bridge(view, cfg.label, shell->routes);
    webkit_web_view_load_uri(view, start_url().c_str());
    gtk_widget_show_all(window);
    if (cfg.focus) gtk_window_present(GTK_WINDOW(window));
}

void run_event(Shell* shell, RunEvent event) {
    if (shell->options.on_run_event) shell->options.on_run_event(*shell->app, event);
}

// Looked up at each use rather than taken from `main_view`, so it gives null when no window is
// registered under the label.
WebKitWebView* main_view_of(Shell* shell) {
    auto entry = window_by_label(shell->manifest->main_window.label);
    return entry ? entry->view : nullptr;
}

void say_if_unanswered(bool answered) {
    if (answered) return;
    std::fprintf(stderr, "vebochat: the page did not answer before the quit; quitting without it\n");
    std::fflush(stderr);
}

void after_the_page_stored(Shell* shell, std::function<void(bool answered)> then) {
    after_page_stored(shell->page_store, page_before_quit(main_view_of(shell)), kPageQuitBound, std::move(then));
}

// Every orderly quit (Ctrl+Q, "Sair", a close that quits, a restart) first lets the page store
// what it holds; a request while one waits is the same quit.
void quit_after_the_page(Shell* shell, std::function<void()> quit) {
    // The flag is not reset, and the later request's action is dropped: a restart asked for while
    // an exit waits does not happen, and the first exit code stands.
    if (shell->quitting) return;
    shell->quitting = true;
    after_the_page_stored(shell, [quit = std::move(quit)](bool answered) {
        say_if_unanswered(answered);
        quit();
    });
}

// The session may end soon: the page stores now what waits, and the app runs on.
void store_page_now(Shell* shell) {
    page_before_quit(main_view_of(shell)).ask([](bool) {});
}

void on_startup(GApplication* gapp, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    // Hiding the only window must not end the process.
    g_application_hold(gapp);
    quit_on_outside_requests(GTK_APPLICATION(gapp), [app = shell->app] { app->exit(0); }, [shell] { store_page_now(shell); });
    // The window comes before setup, so the builder's setup can already find it by its label.
    create_main_window(shell);
    if (shell->builder->setup) {
        auto result = shell->builder->setup(*shell->app, *shell->plugins, *shell->manifest);
        if (!result) {
            std::fprintf(stderr, "failed to set up the application: %s\n", result.error().c_str());
            shell->failed = true;
            shell->exit_code = 1;
            // Ready is not sent after a failed setup; the message and the exit status tell of it.
            g_application_quit(gapp);
            return;
        }
    }
    run_event(shell, RunEvent::Ready);
}

// GTK quits by itself when the session manager ends the session, past quit_after_the_page: the
// page still stores first, within the same bound. The main loop has stopped, so a loop of its own
// runs meanwhile.
void on_shutdown(GApplication*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    // `done` is still false here when nobody asked to quit, or when the loop stopped during the
    // wait.
    if (!shell->failed && !shell->page_store.done) {
        // Taken before the wait, so that the two messages are printed only when the loop ended
        // without a quit of our own.
        const bool by_itself = !shell->quitting;
        if (by_itself) {
            std::fprintf(stderr, "vebochat: ended by the desktop session; the page stores what it holds first\n");
            std::fflush(stderr);
        }
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        after_the_page_stored(shell, [loop, by_itself](bool answered) {
            if (by_itself) say_if_unanswered(answered);
            g_main_loop_quit(loop);
        });
        // The callback may already have run, for instance when there is nothing to wait for.
        // Quitting a loop that is not running has no effect, so running it afterwards would never
        // return.
        if (!shell->page_store.done) g_main_loop_run(loop);
        g_main_loop_unref(loop);
    }
    // Comes last, because the page needs its process in order to store.
    end_page_processes();
}

// The first activation (or open) is the start itself; later ones come from a second launch.
bool is_relaunch(Shell* shell) {
    // The first call gives false and later ones true. Activate and open share the flag, because a
    // start with links emits open instead of activate.
    const bool again = shell->launched;
    shell->launched = true;
    return again;
}

void on_activate(GApplication*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (is_relaunch(shell)) run_event(shell, RunEvent::Reopen);
}

void on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    std::vector<std::string> uris;
    for (gint i = 0; i < count; ++i) {
        char* uri = g_file_get_uri(files[i]);
        // The string copies the address, so GLib's allocation can be freed at once.
        uris.emplace_back(uri);
        g_free(uri);
    }
    // The links are delivered on the first start too, and ahead of Reopen.
    if (shell->options.on_open_uris) shell->options.on_open_uris(*shell->app, uris);
    if (is_relaunch(shell)) run_event(shell, RunEvent::Reopen);
}

}  // namespace

// Without a display it returns 101 before the App or the Shell is touched.
int run_shell(App& app, Builder& builder, const Manifest& manifest, ShellOptions options) {
    if (!gtk_init_check(nullptr, nullptr)) {
        std::fprintf(stderr, "erro ao arrancar o VeboChat: cannot open the display\n");
        return 101;
    }
    // Static, so the callbacks and posted tasks below can use it without capturing it.
    static Shell shell;
    shell.app = &app;
    shell.builder = &builder;
    shell.manifest = &manifest;
    shell.options = std::move(options);

    auto plugins = std::make_shared<PluginRegistry>();
    shell.plugins = plugins.get();
    app.manage(plugins);
    shell.routes = std::make_shared<BridgeRoutes>();
    shell.routes->app = &app;
    shell.routes->plugins = plugins.get();
    shell.routes->capability = &manifest.capability;
    shell.routes->invoke_handler = builder.invoke_handler;
    // Plugins are initialised before the GTK application is created, so no window exists yet at
    // this point.
    for (auto& [name, init] : builder.plugins) init(app, *plugins, manifest);

    app.exit = [&app](int code) {
        // Goes through the main thread, where the GTK objects and the Shell's flags are used.
        app.runtime().post_main([code] {
            quit_after_the_page(&shell, [code] {
                shell.exit_code = code;
                // Reported once the wait for the page is over and before the loop stops. The
                // restart below does not report it.
                run_event(&shell, RunEvent::ExitRequested);
                g_application_quit(G_APPLICATION(shell.gtk_app));
            });
        });
    };
    app.restart = [&app] {
        app.runtime().post_main([] {
            quit_after_the_page(&shell, [] {
                shell.restart = true;
                g_application_quit(G_APPLICATION(shell.gtk_app));
            });
        });
    };
    // The script is built on the calling thread and the view is looked up on the main one, so an
    // event with no main window at that moment is dropped.
    app.emit = [&app](const std::string& event, const json& payload) {
        std::string script = event_script(event, payload);
        app.runtime().post_main([script = std::move(script)] {
            if (auto entry = window_by_label("main")) evaluate_in_page(entry->view, script);
        });
    };

    // The identifier makes the program single-instance: a second launch passes its links or
    // activation to the first, where they arrive as open or activate.
    shell.gtk_app = gtk_application_new(manifest.identifier.c_str(), G_APPLICATION_HANDLES_OPEN);
    // Known to the desktop's session manager, which then warns the app before the session ends.
    g_object_set(shell.gtk_app, "register-session", TRUE, nullptr);
    g_signal_connect(shell.gtk_app, "startup", G_CALLBACK(on_startup), &shell);
    g_signal_connect(shell.gtk_app, "activate", G_CALLBACK(on_activate), &shell);
    g_signal_connect(shell.gtk_app, "open", G_CALLBACK(on_open), &shell);
    g_signal_connect(shell.gtk_app, "shutdown", G_CALLBACK(on_shutdown), &shell);

    // GApplication sees only the deep links; our own flags were taken out already.
    std::vector<char*> args;
    // GApplication takes mutable C strings, so `program` and `uris` are local copies that must
    // live until the run returns.
    std::string program = shell.options.argv.empty() ? "vebochat" : shell.options.argv.front();
    args.push_back(program.data());
    std::vector<std::string> uris = shell.options.open_uris;
    for (auto& uri : uris) args.push_back(uri.data());
    args.push_back(nullptr);
    // The closing null is not counted: with two links `args` has four entries and the count is 3.
    int status = g_application_run(G_APPLICATION(shell.gtk_app), static_cast<int>(args.size() - 1), args.data());
    // Reached in a second launch as well, where the run returns after passing its request on and
    // startup has not run.
    run_event(&shell, RunEvent::Exit);
    end_engine_processes_at_exit();
    g_object_unref(shell.gtk_app);
    if (shell.failed) return shell.exit_code;
    if (shell.restart) {
        std::vector<char*> again;
        // The new process gets the full original arguments, including the flags kept from
        // GApplication.
        for (auto& a : shell.options.argv) again.push_back(a.data());
        again.push_back(nullptr);
        // Names the running program whatever the working directory or argv[0]. On success execv
        // does not return, so the lines after it handle failure only.
        execv("/proc/self/exe", again.data());
        std::perror("restart failed");
        return 1;
    }
    // A loop failure outranks the requested code: status 0 after app.exit(3) returns 3.
    return status != 0 ? status : shell.exit_code;
}

}  // namespace vebo
