// The page's plugins and the set-up hook on a real display: the save dialog and file
// writes, the opener's refusals, deep links, the theme and window actions, the shortcut.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "host/gtk/desktop.hpp"
#include "host/gtk/plugins.hpp"
#include "host/gtk/window_theme.hpp"
#include "host/gtk/windows.hpp"
#include "host/os_error.hpp"
#include "host/theme_choice.hpp"
#include "host/scopes.hpp"
#include "lib/desktop_events.hpp"
#include "support/small_disk.hpp"
#include "support/test_app.hpp"

// Last: its macros (None, Bool, …) would clash with the headers above.
#include <X11/Xlib.h>

using namespace vebo;
namespace fs = std::filesystem;

namespace {

// Runs the main loop until `done` holds or about ten seconds pass.
template <class Pred>
bool pump_until(Pred done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        // Does not block when nothing is pending, so the time limit is still checked; the 1 ms
        // pause keeps the wait from spinning.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

// Each test gets its own directory tree, App and plugin registry. Commands go in through invoke or
// a direct dispatch, replies come back through a Responder, and events sent to the page are
// collected in `events`.
class Plugins : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }

    void SetUp() override {
        fs::create_directories(downloads);
        fs::create_directories(elsewhere);
        app->set_data_dir(root / "data");
        // The list is locked because an event may be emitted away from the test's thread.
        app->emit = [this](const std::string& event, const json& payload) {
            std::lock_guard lock(mu);
            events.emplace_back(event, payload);
        };
        // Downloads is the one folder writable from the start; `elsewhere` lies outside it, so the
        // save dialog test can tell the two rules apart.
        app->manage(std::make_shared<WriteScope>(downloads));  // registration keeps it
        auto built = build_context();
        ASSERT_TRUE(built.ok());
        manifest = *built;
        register_builder_plugins(*app, registry, manifest);
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs one command as the page in "main" would and turns the loop until it replies. An unknown
    // command and a missing reply give different errors, so a failure shows which it was.
    Result<Reply> invoke(const char* plugin, const char* command, json args = json::object()) {
        // Outcome and mutex are shared with the callback, because a reply may still arrive after
        // the wait has timed out and this call has returned.
        auto outcome = std::make_shared<std::optional<Result<Reply>>>();
        auto guard = std::make_shared<std::mutex>();
        auto responder = std::make_shared<Responder>([outcome, guard](Result<Reply> r) {
            std::lock_guard lock(*guard);
            *outcome = std::move(r);
        });
        bool found = registry.dispatch(*app, plugin, Call{command, std::move(args), Caller{"main"}, responder, {}});
        if (!found) return Err{"no such plugin command"};
        // Gives up this side's reference, so from here the responder lives only as long as the
        // command keeps it.
        responder.reset();
        pump_until([&] {
            std::lock_guard lock(*guard);
            return outcome->has_value();
        });
        std::lock_guard lock(*guard);
        return outcome->has_value() ? std::move(**outcome) : Result<Reply>(Err{"no answer"});
    }
    // An error becomes the text "error: ...", so a failed comparison prints the reason. A
    // successful reply must hold json, or std::get throws.
    static json value(const Result<Reply>& r) { return r.ok() ? std::get<json>(*r) : json("error: " + r.error()); }

    // Hands out a copy, so the caller can walk the list without the lock.
    std::vector<std::pair<std::string, json>> emitted() {
        std::lock_guard lock(mu);
        return events;
    }

    GtkWindow* make_main_window() {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
        register_window("main", GTK_WINDOW(window), nullptr);
        gtk_widget_show_all(window);
        // Waits until the window is really on screen, since tests go on to resize, hide and
        // iconify it.
        pump_until([&] { return gtk_widget_get_mapped(window); });
        return GTK_WINDOW(window);
    }

    // Declared before the two folders because their initialisers use it, and members are
    // initialised in this order.
    fs::path root = vebo::fresh_temp_dir("vebo-plugins-");
    fs::path downloads = root / "Downloads";
    fs::path elsewhere = root / "elsewhere";
    std::unique_ptr<App> app = std::make_unique<App>(vebo::test_settings());
    PluginRegistry registry;
    Manifest manifest;
    std::mutex mu;
    std::vector<std::pair<std::string, json>> events;
};

// Turns the loop until a visible chooser appears and returns it, or null after ten seconds. The
// chooser stays owned by GTK.
GtkFileChooser* open_save_dialog() {
    GtkFileChooser* found = nullptr;
    pump_until([&] {
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l; l = l->next) {
            if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
                found = GTK_FILE_CHOOSER(l->data);
            }
        }
        g_list_free(all);
        return found != nullptr;
    });
    return found;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds the form in which write_file takes its data: an object whose "bytes" is base64 text. The
// length comes from the string, so zero bytes would survive.
json bytes(const std::string& text) {
    gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(text.data()), text.size());
    json out = {{"bytes", b64}};
    g_free(b64);
    return out;
}

TEST_F(Plugins, SaveDialogPickAllowsThatFileOnly) {
    make_main_window();
    auto pending = std::make_shared<std::optional<Result<Reply>>>();
    auto responder = std::make_shared<Responder>([pending](Result<Reply> r) { *pending = std::move(r); });
    // Dispatched directly because invoke would wait for the reply, and the test has to work the
    // dialog before there can be one.
    ASSERT_TRUE(registry.dispatch(*app, "dialog", Call{"save", {{"options", {{"defaultPath", "notas.md"}}}},
                                                       Caller{"main"}, responder, {}}));
    GtkFileChooser* chooser = open_save_dialog();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
    gtk_file_chooser_set_current_folder(chooser, elsewhere.c_str());
    gtk_file_chooser_set_current_name(chooser, "chosen.md");
    // The chooser takes the folder once it has loaded it.
    ASSERT_TRUE(pump_until([&] {
        // The name is null until then. The pointer is freed first and afterwards only compared
        // with null, never read.
        char* file = gtk_file_chooser_get_filename(chooser);
        g_free(file);
        return file != nullptr;
    }));
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(pump_until([&] { return pending->has_value(); }));
    ASSERT_TRUE((*pending)->ok()) << (*pending)->error();
    const std::string chosen = std::get<json>(***pending);
    EXPECT_EQ(fs::path(chosen), elsewhere / "chosen.md");

    struct Row {
        fs::path path;
        bool allowed;
    };
    // The picked file is writable though it lies outside Downloads, while its sibling is not, so
    // the pick grants one path and not the folder. The last path starts with the Downloads text
    // but its ".." leads to root/out.md, so comparing prefixes alone would let it through.
    for (const auto& row : {Row{chosen, true}, Row{elsewhere / "sibling.md", false}, Row{downloads / "in.md", true},
                            Row{downloads / ".." / "out.md", false}}) {
        auto r = invoke("fs", "write_file", {{"path", row.path.string()}, {"data", bytes("conteúdo")}});
        EXPECT_EQ(r.ok(), row.allowed) << row.path << ": " << (r.ok() ? "" : r.error());
        // Reading the file back checks the base64 round trip, including the two-byte "ú".
        if (row.allowed) {
            EXPECT_EQ(slurp(row.path), "conteúdo");
        }
    }
    // A refused write must also leave no file behind.
    EXPECT_FALSE(fs::exists(root / "out.md"));
    EXPECT_FALSE(invoke("fs", "write_file", {{"path", chosen}}).ok()) << "the bytes are required";
}

TEST_F(Plugins, CancelledSaveDialogAnswersNull) {
    make_main_window();
    auto pending = std::make_shared<std::optional<Result<Reply>>>();
    auto responder = std::make_shared<Responder>([pending](Result<Reply> r) { *pending = std::move(r); });
    registry.dispatch(*app, "dialog", Call{"save", json::object(), Caller{"main"}, responder, {}});
    GtkFileChooser* chooser = open_save_dialog();
    ASSERT_NE(chooser, nullptr);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    ASSERT_TRUE(pump_until([&] { return pending->has_value(); }));
    // Cancelling is a successful reply that holds null, not an error.
    EXPECT_EQ(value(**pending), json(nullptr));
}

TEST_F(Plugins, OpenerRefusesFileAndCustomSchemes) {
    // The app's own deep-link scheme is refused along with file and script addresses.
    for (const char* url : {"file:///etc/passwd", "morquelta://auth?state=a&code=b", "javascript:alert(1)"}) {
        auto r = invoke("opener", "open_url", {{"url", url}});
        ASSERT_FALSE(r.ok()) << url;
        // The text shows that the address was refused by rule, and not that opening it failed.
        EXPECT_NE(r.error().find("Not allowed"), std::string::npos) << r.error();
    }
    // A call without any address is an error too.
    EXPECT_FALSE(invoke("opener", "open_url", json::object()).ok());
}

TEST_F(Plugins, DeepLinksAreKeptAndAnnounced) {
    EXPECT_EQ(value(invoke("deep-link", "get_current")), json(nullptr));
    const std::string link = "morquelta://auth?state=s%2Fx&code=c";
    // Only the first of the three addresses is kept and announced, and its "%2F" stays escaped.
    deliver_deep_links(*app, {link, "https://example.com/", "file:///tmp/x"});
    EXPECT_EQ(value(invoke("deep-link", "get_current")), json::array({link}));
    auto sent = emitted();
    // One delivery gives one event with the kept links as an array, the same value get_current
    // answers.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, kDeepLinkEvent);
    EXPECT_EQ(sent[0].second, json::array({link}));

    deliver_deep_links(*app, {"https://only-web.example/"});
    EXPECT_EQ(emitted().size(), 1u) << "nothing to announce without a morquelta: link";
    EXPECT_EQ(value(invoke("event", "listen", {{"event", kDeepLinkEvent}})), json(nullptr));
}

TEST_F(Plugins, ThemeChoiceSetsGtkPaintsTheWindowAndIsKeptForTheNextStart) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    register_window("main", GTK_WINDOW(window), view);
    GtkSettings* settings = gtk_settings_get_default();
    // Reads GTK's process-wide setting afresh at each call, so it sees what the last command did.
    auto prefers_dark = [&] {
        gboolean dark = FALSE;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
        return dark == TRUE;
    };
    // The text has the form "rgb(r,g,b)" only for an opaque colour, so the comparisons below check
    // that as well.
    auto background = [&] {
        GdkRGBA rgba;
        webkit_web_view_get_background_color(view, &rgba);
        gchar* text = gdk_rgba_to_string(&rgba);
        std::string out = text;
        g_free(text);
        return out;
    };
    const fs::path data = *app->data_dir();
    // Remembered so that the null choice further down can be checked against the desktop's own
    // setting.
    const bool system = prefers_dark();
    ASSERT_FALSE(system) << "the test desktop's theme is light";

    ASSERT_TRUE(invoke("app", "set_app_theme", {{"theme", "dark"}}).ok());
    EXPECT_TRUE(prefers_dark());
    EXPECT_EQ(background(), "rgb(8,13,20)");
    EXPECT_EQ(read_theme_choice(data), "dark");
    ASSERT_TRUE(invoke("app", "set_app_theme", {{"theme", "light"}}).ok());
    EXPECT_FALSE(prefers_dark());
    EXPECT_EQ(background(), "rgb(252,252,251)");
    // A null theme returns to the desktop's setting and removes the kept choice, so the next start
    // would find none.
    ASSERT_TRUE(invoke("app", "set_app_theme", {{"theme", nullptr}}).ok());
    EXPECT_EQ(prefers_dark(), system);
    EXPECT_EQ(read_theme_choice(data), std::nullopt);
    EXPECT_FALSE(invoke("app", "set_app_theme", {{"theme", "blue"}}).ok());

    // The next start paints the window in the kept choice before any page has loaded.
    ASSERT_TRUE(keep_theme_choice(data, "dark"));
    apply_stored_window_theme(*app, GTK_WINDOW(window), view);
    EXPECT_TRUE(prefers_dark());
    EXPECT_EQ(background(), "rgb(8,13,20)");

    // A choice that cannot be kept still reaches the window, and the page hears the failure.
    SmallDisk disk(64 * 1024);
    // Where the small disk cannot be mounted, this part is left out and the rest of the test still
    // counts.
    if (disk.mounted()) {
        app->set_data_dir(disk.dir());
        disk.make_read_only();
        auto refused = invoke("app", "set_app_theme", {{"theme", "light"}});
        ASSERT_FALSE(refused.ok());
        // The error joins the fixed text with the system's reason for a read-only file system and
        // the directory concerned.
        EXPECT_EQ(refused.error(), std::string(kThemeNotKept) + storage_failure_text(EROFS, disk.dir()));
        // The setting was dark before the call, so light here shows that the theme was applied
        // despite the failed write.
        EXPECT_FALSE(prefers_dark());
        app->set_data_dir(data);
    }
    // The GTK setting belongs to the whole process, so the choice is cleared for the tests that
    // follow; no window or view is needed for that.
    apply_window_theme(nullptr, nullptr, std::nullopt);
    gtk_widget_destroy(window);
}

TEST_F(Plugins, WindowCloseGoesThroughTheCloseRequestAndResizesAreAnnounced) {
    GtkWindow* window = make_main_window();
    watch_main_window(*app);
    int close_requests = 0;
    // Returning TRUE stops GTK's default handling, which would destroy the window. The plus sign
    // turns the lambda into the plain function pointer that the C signal needs.
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget* w, GdkEvent*, gpointer count) -> gboolean {
                         ++*static_cast<int*>(count);
                         gtk_widget_hide(w);  // as the main window's hide-on-close does
                         return TRUE;
                     }),
                     &close_requests);

    EXPECT_EQ(value(invoke("window", "is_fullscreen")), json(false));
    gtk_window_resize(window, 640, 480);
    // Searches all events, because other sizes may be announced before the window settles at 640
    // by 480.
    EXPECT_TRUE(pump_until([&] {
        for (const auto& [event, payload] : emitted()) {
            if (event == kResizeEvent && payload == json({{"width", 640}, {"height", 480}})) return true;
        }
        return false;
    }));
    EXPECT_EQ(value(invoke("window", "start_dragging")), json(nullptr)) << "no press held: nothing to drag";

    ASSERT_TRUE(invoke("window", "close").ok());
    // The close request may reach the handler only after the command has replied, so the loop is
    // turned until it does.
    pump_until([&] { return close_requests > 0; });
    EXPECT_EQ(close_requests, 1);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
    // Hiding must leave the label registered, or later lookups of "main" would find nothing.
    EXPECT_TRUE(window_by_label("main").has_value()) << "the window survives its close";
    gtk_widget_destroy(GTK_WIDGET(window));
}

TEST_F(Plugins, SetupBindsTheShortcutThatTogglesTheMainWindow) {
    GtkWindow* window = make_main_window();
    int restarts = 0;
    // Replaced by a counter, so the restart command at the end can be checked without restarting
    // the test process.
    app->restart = [&] { ++restarts; };
    ::testing::internal::CaptureStderr();
    // Standard error is captured around the set-up because a shortcut that cannot be bound is
    // reported there, while set-up itself may still succeed.
    auto setup = setup_desktop(*app, registry, manifest, desktop_handlers());
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(setup.ok()) << setup.error();
    EXPECT_EQ(err.find("Atalho global"), std::string::npos) << err;

    auto visible = [&] { return gtk_widget_get_visible(GTK_WIDGET(window)) == TRUE; };
    // Sends real key events to the display, so the grab, the handler and the toggle are all
    // exercised.
    ASSERT_EQ(std::system("xdotool key ctrl+shift+space"), 0);
    EXPECT_TRUE(pump_until([&] { return !visible(); })) << "the shortcut hides a visible window";
    ASSERT_EQ(std::system("xdotool key ctrl+shift+space"), 0);
    EXPECT_TRUE(pump_until(visible)) << "and shows it again";

    auto iconified = [&] {
        // The native window is null before the widget is realised, which counts as not iconified.
        GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
        return native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) != 0;
    };
    gtk_window_iconify(window);
    ASSERT_TRUE(pump_until(iconified));
    // The window manager's state changes come in a short burst: let it settle first.
    const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    pump_until([&] { return std::chrono::steady_clock::now() > settled; });
    // Checked again after the pause, since the burst could have undone the state.
    ASSERT_TRUE(iconified());
    ASSERT_EQ(std::system("xdotool key ctrl+shift+space"), 0);
    // Stops at either change, hidden or restored; the next line then tells the right one from the
    // wrong one.
    ASSERT_TRUE(pump_until([&] { return !visible() || !iconified(); }));
    EXPECT_TRUE(visible() && !iconified()) << "a minimised window comes to the front rather than hiding";

    EXPECT_TRUE(invoke("process", "restart").ok());
    EXPECT_EQ(restarts, 1);
    gtk_widget_destroy(GTK_WIDGET(window));
}

// With no StatusNotifier watcher on the bus, the indicator falls back to the older system
// tray: it shows when another X client holds the tray's selection.
TEST_F(Plugins, IndicatorCountsAsShownOnlyWhereSomethingDrawsIt) {
    EXPECT_FALSE(indicator_shown()) << "the test desktop has no panel and no tray";
    // A second connection counts as a separate X client, so one process can play both the tray and
    // the app.
    Display* tray = XOpenDisplay(nullptr);
    ASSERT_NE(tray, nullptr);
    // A selection needs a window as its owner; this one is never mapped, so nothing appears.
    Window owner = XCreateSimpleWindow(tray, DefaultRootWindow(tray), 0, 0, 1, 1, 0, 0, 0);
    // The tray selection is named per screen: screen 0 gives "_NET_SYSTEM_TRAY_S0".
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(tray));
    XSetSelectionOwner(tray, XInternAtom(tray, selection.c_str(), False), owner, CurrentTime);
    // Makes the server process the request before indicator_shown asks through its own connection.
    XSync(tray, False);
    EXPECT_TRUE(indicator_shown());
    // Closing the connection destroys the owner window and with it gives up the selection for
    // later tests.
    XCloseDisplay(tray);
}

// A global, because an X error handler is a plain function with no user data.
int x_errors = 0;

TEST_F(Plugins, ShortcutHeldByAnotherProgramIsReportedAndSkipped) {
    // Another X client holds Ctrl+Shift+Space first.
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    // A refused grab is reported as an asynchronous error, and Xlib's default handler would end
    // the process.
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return ++x_errors, 0; });
    Window root_window = DefaultRootWindow(other);
    KeyCode space = XKeysymToKeycode(other, XStringToKeysym("space"));
    XGrabKey(other, space, ControlMask | ShiftMask, root_window, False, GrabModeAsync, GrabModeAsync);
    // Forces any error from the grab to arrive now, while the counting handler is still installed.
    XSync(other, False);
    XSetErrorHandler(previous);
    // An error means the grab failed, so the situation this test needs cannot be set up.
    if (x_errors > 0) {
        XCloseDisplay(other);
        GTEST_SKIP() << "this process already holds the shortcut (an earlier test bound it)";
    }

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(register_shortcut(*app, desktop_handlers()));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The message must start the output, with the reason after the colon left open.
    EXPECT_EQ(err.rfind("Atalho global indisponível: ", 0), 0u) << err;
    // A single line break shows that the failure is reported once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    // Closing the connection also releases its key grab.
    XCloseDisplay(other);
}

}  // namespace
