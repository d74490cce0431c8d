/*
 * Turns a call from the page into exactly one kind of outcome: a reply, a failure text or a
 * not-found failure. A call enters at handle_command, passes the window check in invoke_guard, and
 * reaches invoke_dispatch, which looks its name up in a constant table and runs the body in place,
 * on the lane or on the pool according to its mode. A body that takes arguments reads them first
 * and checks them once, before it acts. Its result goes back through run_body to the responder,
 * except when a Queued body succeeds: the responder then belongs to the queue, which answers
 * later.
 */
#include "lib/commands.hpp"

#include <array>
#include <exception>
#include <string_view>

#include "code/code_commands.hpp"
#include "code/fetch_url.hpp"
#include "host/bounded_fetch.hpp"
#include "host/fetch_queue.hpp"
#include "host/page_storage.hpp"
#include "host/service_save.hpp"
#include "lib/desktop_events.hpp"
#include "lib/window_chrome.hpp"
#include "pagina/pagina_commands.hpp"
#include "preview/pdf_pages.hpp"
#include "token/token_commands.hpp"
#include "vebowork/work_commands.hpp"

namespace vebo {

// handle_command sends this text when the dispatcher returned false, so a call named "foo" fails
// with "command foo not found".
std::string command_not_found(const std::string& name) { return "command " + name + " not found"; }

namespace {

// Inline bodies do no I/O and answer on the calling (main) thread; Sync bodies run on the
// command lane; Async bodies on the pool. Queued bodies run as Inline ones and hand the call's
// responder on to a queue of their own: only a failure they return is answered here.
enum class Mode { Inline, Sync, Async, Queued };

using Body = Result<Reply> (*)(App&, const Call&, Args&);

// One row of the registry. The body is a plain function pointer, so a lambda in the table cannot
// capture: what it needs comes through App, Call and Args. The name is a view of a string literal,
// which lives as long as the program.
struct Command {
    std::string_view name;
    Mode mode;
    Body body;
};

// Lifts a JSON result into a reply.
Result<Reply> reply(Result<json> r) {
    // The error text is passed on unchanged, so the page reads the message the command itself
    // produced.
    if (!r) return Err{r.error()};
    return Reply(std::move(*r));
}

// A macro because it has to return from the body that uses it. The readers hand back plain values
// and leave a failure in Args, so a body can read everything and check once; no value may be used
// before this check. The caller's own semicolon ends the return.
#define ARGS_OR_FAIL \
    if (a.failed()) return a.error()

// Sized by its entries, so adding a command is one line.
const auto kRegistry = std::to_array<Command>({
    {"token_get", Mode::Async, [](App& app, const Call&, Args&) { return reply(token_get(app)); }},
    {"token_set", Mode::Async,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto token = a.str("token");
         ARGS_OR_FAIL;
         return reply(token_set(app, token));
     }},
    {"token_clear", Mode::Async, [](App& app, const Call&, Args&) { return reply(token_clear(app)); }},
    // The page's storage: why a write into the data folder fails, and a database it cannot open set aside.
    {"storage_problem", Mode::Sync, [](App& app, const Call&, Args&) { return reply(storage_problem(app)); }},
    {"storage_set_aside_database", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto name = a.str("name");
         ARGS_OR_FAIL;
         return reply(set_aside_page_database(app, name));
     }},
    {"sync_window_chrome", Mode::Inline,
     [](App& app, const Call& c, Args&) { return reply(sync_window_chrome(app, c.caller)); }},
    // Async: asking the desktop whether it shows the menu-bar icon waits on the main thread.
    {"main_close_action", Mode::Async,
     [](App& app, const Call&, Args&) { return Result<Reply>(Reply(json(main_close_action(app.indicator_shown)))); }},
    {"code_list_dir", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto root = a.str("root");
         auto path = a.str("path");
         ARGS_OR_FAIL;
         // The state is looked up on each call; run() registers it with the builder before the
         // shell starts, and the commands depend on that order.
         return reply(code_list_dir(app, app.state<CodeState>(), root, path));
     }},
    {"code_read_file", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto root = a.str("root");
         auto path = a.str("path");
         // Both limits are optional and are read before the check below, so a failure that either
         // one leaves in Args stops the body before the file is touched.
         FilePart part{a.opt_uint("maxBytes"), a.opt_uint("fromLine")};
         ARGS_OR_FAIL;
         return reply(code_read_file(app, app.state<CodeState>(), root, path, part));
     }},
    {"code_read_bytes", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto root = a.str("root");
         auto path = a.str("path");
         ARGS_OR_FAIL;
         auto r = code_read_bytes(app, app.state<CodeState>(), root, path);
         // reply() takes only a Result<json>, so this result is unwrapped here by the same two
         // steps: the error text is kept, the value is moved.
         if (!r) return Err{r.error()};
         return Reply(std::move(*r));
     }},
    {"code_write_file", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto root = a.str("root");
         auto path = a.str("path");
         auto contents = a.str("contents");
         ARGS_OR_FAIL;
         return reply(code_write_file(app, app.state<CodeState>(), root, path, contents));
     }},
    {"code_project_approved", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto root = a.str("root");
         ARGS_OR_FAIL;
         return reply(code_project_approved(app, app.state<CodeState>(), root));
     }},
    {"code_forget_project", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto root = a.str("root");
         ARGS_OR_FAIL;
         return reply(code_forget_project(app, app.state<CodeState>(), root));
     }},
    {"code_roots_notice", Mode::Sync,
     [](App& app, const Call&, Args&) -> Result<Reply> { return reply(code_roots_notice(app, app.state<CodeState>())); }},
    {"code_pick_project", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto suggested = a.opt_str("suggested");
         ARGS_OR_FAIL;
         return reply(code_pick_project(app, app.state<CodeState>(), c.caller, suggested));
     }},
    {"code_run_command", Mode::Async,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto root = a.str("root");
         auto command = a.str("command");
         // A run that should be stoppable needs this id, because code_cancel_command requires one
         // and has no other way to name a run.
         auto run_id = a.opt_str("runId");
         auto timeout = a.opt_uint("timeoutMs");
         // Only for a command the user approved, which may run the project's programs anyway.
         auto hooks = a.opt_bool("gitHooks") ? GitHooks::AsConfigured : GitHooks::Off;
         ARGS_OR_FAIL;
         return reply(code_run_command(app, app.state<CodeState>(), root, command, run_id, timeout, hooks));
     }},
    {"code_cancel_command", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         // The run holds a pool thread while this call goes to the command lane, so a cancel does
         // not queue behind the command it is meant to stop.
         auto run_id = a.str("runId");
         ARGS_OR_FAIL;
         return reply(code_cancel_command(app.state<CodeState>(), run_id));
     }},
    {"code_fetch_url", Mode::Async,
     [](App&, const Call&, Args& a) -> Result<Reply> {
         auto url = a.str("url");
         ARGS_OR_FAIL;
         return reply(code_fetch_url(url));
     }},
    // The native side fetches a PDF preview from the service, then the page asks for its pages
    // one at a time; see pdf_pages.hpp.
    {"pdf_fetch", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         auto path = a.str("path");
         ARGS_OR_FAIL;
         // The path comes from the page and is about to be appended to the service origin and
         // requested with the user's token, so it is checked before the token is even read.
         if (!is_work_file_path(path)) return Err{"path: not a task file"};
         auto token = token_get(app);
         // token_get can succeed with a value that is not a string. Without the second test
         // get<std::string>() would throw, and the page would see the general "task failed" text
         // in place of this message.
         if (!token || !token->is_string()) return Err{"Não foi possível ler o PDF."};
         // pdf_page and pdf_close pass the same pair of window label and id, so the page has to
         // repeat the id it gave here.
         return reply(pdf_fetch(app.state<PdfPreviewState>(), c.caller.label, id, app.settings().service_origin + path,
                                token->get<std::string>()));
     }},
    {"pdf_page", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         auto page = a.uint("page");
         ARGS_OR_FAIL;
         // The range is checked before the narrowing cast, which could otherwise turn a huge
         // number into a small valid one. 65535 passes and 65536 is refused; 0 passes too and is
         // left to pdf_page.
         if (page > 0xffff) return Err{"page: out of range"};
         return reply(pdf_page(app.state<PdfPreviewState>(), c.caller.label, id, static_cast<unsigned>(page)));
     }},
    {"pdf_close", Mode::Sync,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         ARGS_OR_FAIL;
         return reply(pdf_close(app.state<PdfPreviewState>(), c.caller.label, id));
     }},
    // A file of the service (signed) or an image of its origin, read natively within a bound of
    // bytes in its turn and handed to the page through the app's scheme; see fetch_queue.hpp.
    {"service_get", Mode::Queued,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         // No token is read here, since this body runs on the main thread: run() gives
         // BoundedFetches a credential function for that. The braces evaluate left to right, and
         // an absent client becomes an empty string, not a failure.
         ServiceGet get{a.str("transfer"), a.str("path"), a.boolean("signed"), std::nullopt, a.opt_str("client").value_or(""),
                        a.uint("maxBytes")};
         ARGS_OR_FAIL;
         // This returns before the outcome is known. The callback holds its own copy of the
         // responder, so it can still answer once the call itself is gone.
         service_get(app.state<BoundedFetches>(), app.state<HeldBytes>(), app.settings().service_origin, get,
                     [responder = c.responder](Result<json> outcome) { responder->answer(reply(std::move(outcome))); });
         // This null never reaches the page: run_body stays silent when a Queued body succeeds. It
         // only signals that the callback now owes the answer.
         return Reply(json(nullptr));
     }},
    {"service_get_end", Mode::Inline,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         // The same name the page chose in service_get. Both commands run on the calling thread as
         // they arrive, so an end cannot overtake the start it refers to.
         auto transfer = a.str("transfer");
         ARGS_OR_FAIL;
         return reply(service_get_end(app.state<BoundedFetches>(), app.state<HeldBytes>(), transfer));
     }},
    // A file of the service saved where the user chooses, its bytes never passing through the
    // page; see service_save.hpp.
    {"service_save", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         ServiceSave save{a.str("path"), std::nullopt, a.opt_str("client").value_or("")};
         auto name = a.str("name");
         auto save_id = a.str("saveId");
         auto progress = a.channel("onProgress");
         ARGS_OR_FAIL;
         // A missing or unreadable token does not stop the save, unlike in pdf_fetch: the request
         // then goes on with no bearer set.
         if (auto token = token_get(app); token && token->is_string()) save.bearer = token->get<std::string>();
         // The channel is captured by value, so the callback does not depend on this body's
         // locals. An unknown total is sent as null, as in {"received": 4096, "total": null}, and
         // the page must expect that.
         auto tell = [progress](std::uint64_t received, std::optional<std::uint64_t> total) {
             progress.send(json{{"received", received}, {"total", total ? json(*total) : json(nullptr)}});
         };
         return reply(service_save(app, c.caller.label, name, save, save_id, tell));
     }},
    // Sync: the record of saves may be on its way to the disk.
    {"service_save_stop", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         // The id the page passed to service_save. That save occupies a pool thread, so the stop
         // can run on the lane while it is still going.
         auto save_id = a.str("saveId");
         ARGS_OR_FAIL;
         return reply(service_save_stop(app, save_id));
     }},
    {"code_computer_info", Mode::Sync, [](App&, const Call&, Args&) { return reply(code_computer_info()); }},
    {"code_environment", Mode::Inline, [](App&, const Call&, Args&) { return Result<Reply>(Reply(json(true))); }},
    {"code_browser_open", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto channel = a.channel("onMessage");
         ARGS_OR_FAIL;
         return reply(code_browser_open(app.state<BrowserState>(), std::move(channel)));
     }},
    {"code_browser_send", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         auto message = a.str("message");
         ARGS_OR_FAIL;
         return reply(code_browser_send(app.state<BrowserState>(), id, message));
     }},
    {"code_browser_close", Mode::Sync,
     [](App& app, const Call&, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         ARGS_OR_FAIL;
         return reply(code_browser_close(app.state<BrowserState>(), id));
     }},
    {"work_start", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto url = a.str("url");
         auto sites = a.str_list("sites");
         ARGS_OR_FAIL;
         // The work commands get the whole caller, not just its label. Calls that come through
         // handle_command have already lost those from windows labelled "work-", so a task window
         // cannot start or approve a task through them.
         return reply(work_start(app, c.caller, url, sites));
     }},
    {"work_observe", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         ARGS_OR_FAIL;
         return reply(work_observe(app, c.caller, id));
     }},
    {"work_navigate", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         auto kind = a.str("kind");
         ARGS_OR_FAIL;
         return reply(work_navigate(app, c.caller, id, kind));
     }},
    {"work_prepare", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         auto action = a.str("action");
         auto target = a.uint("target");
         auto value = a.opt_str("value");
         ARGS_OR_FAIL;
         return reply(work_prepare(app, c.caller, id, action, target, value));
     }},
    {"work_decide", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         auto id = a.str("id");
         auto ticket = a.uint("ticket");
         // Required, so a call that leaves the decision out fails instead of counting as a yes or
         // a no.
         auto approve = a.boolean("approve");
         ARGS_OR_FAIL;
         return reply(work_decide(app, c.caller, id, ticket, approve));
     }},
    {"work_stop", Mode::Async,
     [](App& app, const Call& c, Args& a) -> Result<Reply> {
         // Optional here, while the other commands on a running task require it; an absent id is
         // passed to work_stop as it is.
         auto id = a.opt_str("id");
         ARGS_OR_FAIL;
         return reply(work_stop(app, c.caller, id));
     }},
});

#undef ARGS_OR_FAIL

// A linear search in table order, so if two rows shared a name the first would win. The pointer
// refers to a constant table that lives until the program ends, which lets a queued job keep it.
const Command* find_command(std::string_view name) {
    for (const auto& cmd : kRegistry) {
        // The whole name must match, case included: "page" does not find "pdf_page". Comparing the
        // sizes first spares most of the text comparisons.
        if (cmd.name.size() == name.size() && cmd.name == name) return &cmd;
    }
    return nullptr;
}

// Runs the body and answers; a body that throws is still answered, with the error's text.
void run_body(App& app, const Command& cmd, const Call& call) {
    // A placeholder only: the body's result or one of the handlers below replaces it before it is
    // read.
    Result<Reply> outcome = Err{""};
    try {
        // Built inside the try, so an exception while the arguments are being set up is answered
        // like one from the body.
        Args args(call);
        outcome = cmd.body(app, call, args);
    } catch (const std::exception& e) {
        outcome = Err{std::string("task failed: ") + e.what()};
    } catch (...) {
        outcome = Err{"task failed"};
    }
    // A Queued body that succeeded has handed the responder on, and answering here as well would
    // give the call two answers. A Queued failure is still answered here, as is any result of the
    // other modes.
    if (cmd.mode != Mode::Queued || !outcome) call.responder->answer(std::move(outcome));
}

}  // namespace

bool invoke_guard(App& app, Call call) {
    // Only a prefix counts: "work-3" is refused, while "work" and "network-1" go on to the
    // dispatcher.
    if (call.caller.label.size() >= 5 && call.caller.label.compare(0, 5, "work-") == 0) {
        call.responder->answer(Err{kWorkWindowRefusal});
        // The refusal is already an answer. Returning false would make handle_command add a
        // not-found failure to it.
        return true;
    }
    return invoke_dispatch(app, std::move(call));
}

bool invoke_dispatch(App& app, Call call) {
    const Command* cmd = find_command(call.command);
    // Nothing has been answered at this point, so a caller that gets false must answer the call
    // itself.
    if (!cmd) return false;
    // These two modes finish their body before this function returns, so a slow step in one of
    // them would hold up the main thread.
    if (cmd->mode == Mode::Inline || cmd->mode == Mode::Queued) {
        run_body(app, *cmd, call);
        return true;
    }
    // The job runs after this frame is gone, so it owns the call. It holds the application by
    // reference, which therefore has to outlive the lane and the pool.
    auto job = [&app, cmd, call = std::move(call)] { run_body(app, *cmd, call); };
    if (cmd->mode == Mode::Sync) {
        app.runtime().on_lane(std::move(job));
    } else {
        app.runtime().spawn(std::move(job));
    }
    return true;
}

void handle_command(App& app, Call call) {
    // The responder and the name are copied first because the call is moved away below, and the
    // not-found answer needs both afterwards.
    auto responder = call.responder;
    std::string name = call.command;
    if (!invoke_guard(app, std::move(call))) responder->answer(Err{command_not_found(name)});
}

}  // namespace vebo
