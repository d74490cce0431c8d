/*
 * Assembles the application and hands it to the shell. run() reads the arguments, registers the
 * shared state and the callbacks on the builder, installs the host services, builds the manifest
 * on a thread of its own and then enters run_shell. The order matters: commands and callbacks look
 * their state up in App, so it is registered before the shell can deliver a call. A failed
 * manifest ends the program before the shell starts.
 */
#include "lib/startup.hpp"

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/code_state.hpp"
#include "host/builder.hpp"
#include "host/fetch_queue.hpp"
#include "host/gtk/desktop.hpp"
#include "host/gtk/main_window.hpp"
#include "host/gtk/plugins.hpp"
#include "host/held_bytes.hpp"
#include "host/manifest.hpp"
#include "host/saves_in_progress.hpp"
#include "host/services.hpp"
#include "host/shell.hpp"
#include "lib/commands.hpp"
#include "lib/desktop_events.hpp"
#include "pagina/browser_state.hpp"
#include "preview/pdf_pages.hpp"
#include "token/token_commands.hpp"
#include "vebowork/work_state.hpp"

namespace vebo {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// Carries the result out of the thread. It lives on the starting function's stack, which is sound
// only because that function joins the thread before it returns.
struct ContextJob {
    Result<Manifest> manifest = Err{"not built"};
};

// The context is built on a thread with an 8 MiB stack, joined at once.
int build_context_on_big_stack(Result<Manifest>& out) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    ContextJob job;
    pthread_t thread;
    int rc = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            static_cast<ContextJob*>(p)->manifest = build_context();
            return nullptr;
        },
        &job);
    // The attributes are needed only while the thread is created, so they are released on both the
    // success and the failure path.
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
        return 101;
    }
    // The manifest may be read only after this join, which also makes the thread's write visible
    // here.
    pthread_join(thread, nullptr);
    if (!job.manifest) {
        std::fprintf(stderr, "%s\n", job.manifest.error().c_str());
        return 101;
    }
    out = std::move(job.manifest);
    return 0;
}

struct Arguments {
    bool automation = false;
    std::vector<std::string> uris;
    std::vector<std::string> all;
};

Arguments read_arguments(int argc, char** argv) {
    Arguments args;
    // The full list keeps argv[0] and the ignored arguments too; the sorting below starts at 1 and
    // skips the program name.
    for (int i = 0; i < argc; ++i) args.all.emplace_back(argv[i]);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) {
            args.automation = true;
        } else if (std::strncmp(argv[i], "morquelta:", 10) == 0) {
            args.uris.emplace_back(argv[i]);
        } else {
            std::fprintf(stderr, "argumento ignorado: %s\n", argv[i]);
        }
    }
    return args;
}

// Hidden files of saves that a crash or a kill cut short are removed before any save starts.
void keep_record_of_saves(App& app) {
    auto dir = app.data_dir();
    // Without a data folder the record's path is left unset and nothing is cleaned up; start-up
    // goes on.
    if (!dir) return;
    std::error_code ignored;
    std::filesystem::create_directories(*dir, ignored);
    auto& saves = app.state<SavesInProgress>();
    saves.record = *dir / kSavesRecordName;
    remove_left_saves(saves.record);
}

}  // namespace

int run(int argc, char** argv) {
    // A write to a closed pipe (a browser that died) must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    Arguments args = read_arguments(argc, argv);

    App app;
    Builder builder;
    builder.plugin("opener+deep-link+dialog+fs", register_builder_plugins);
    builder.manage(app, std::make_shared<WorkState>());
    builder.manage(app, std::make_shared<CodeState>());
    builder.manage(app, std::make_shared<BrowserState>());
    builder.manage(app, std::make_shared<PdfPreviewState>());
    auto fetches = std::make_shared<BoundedFetches>();
    // Both functions hold the application by reference, so they may be called only while run() is
    // still on the stack.
    fetches->spawn = [&app](std::function<void()> job) { app.runtime().spawn(std::move(job)); };
    // The token is read at each call, not once at start-up, so a token set or cleared later takes
    // effect. A failure and a non-string value both count as no credential.
    fetches->credential = [&app]() -> std::optional<std::string> {
        auto token = token_get(app);
        if (token && token->is_string()) return token->get<std::string>();
        return std::nullopt;
    };
    builder.manage(app, std::move(fetches));
    builder.manage(app, std::make_shared<HeldBytes>());
    builder.manage(app, std::make_shared<SavesInProgress>());
    builder.invoke_handler = handle_command;
    builder.setup = [](App& a, PluginRegistry& registry, const Manifest& manifest) {
        // Goes before the desktop set-up, so the leftovers are gone before a window exists that
        // could ask for a save.
        keep_record_of_saves(a);
        return setup_desktop(a, registry, manifest, desktop_handlers());
    };
    builder.on_page_load = [](App&, const std::string&, PageLoad) {};  // no native chrome to realign on Linux
    builder.on_window_event = [](App& a, const std::string& label, WindowEvent event) {
        return main_window_event(a, label, event, desktop_handlers());
    };
    install_host_services(app);

    Result<Manifest> manifest = Err{""};
    // The status, 101 on failure, becomes the exit code; the reason has already been printed.
    if (int status = build_context_on_big_stack(manifest); status != 0) return status;

    ShellOptions options;
    options.automation = args.automation;
    options.open_uris = args.uris;
    options.argv = args.all;
    options.bundle = embedded_bundle();
    options.on_run_event = [](App& a, RunEvent event) {
        if (event == RunEvent::Reopen) show_main_window(a);
        // No transfer waiting its turn starts while the app goes; those running stop.
        if (event == RunEvent::Exit) {
            service_get_end_all(a.state<BoundedFetches>(), a.state<HeldBytes>());
            stop_all_saves(a.state<SavesInProgress>());
        }
    };
    options.on_open_uris = deliver_deep_links;
    return run_shell(app, builder, *manifest, std::move(options));
}

}  // namespace vebo
