// Reading the task page and moving within it: observe, scroll and go back.
#include <algorithm>

#include "vebowork/bridge.hpp"
#include "vebowork/origin.hpp"
#include "vebowork/work_commands.hpp"
#include "vebowork/work_rules.hpp"

namespace vebo {

namespace {

constexpr int kLoadTries = 120;
constexpr std::chrono::milliseconds kLoadPoll{100};
constexpr std::chrono::milliseconds kBackPause{400};
constexpr std::size_t kErrorChars = 300;

// The first n Unicode scalar values of a UTF-8 text.
std::string first_chars(const std::string& text, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t count = 0; i < text.size() && count < n; ++count) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// Waits, a poll at a time, for the page to finish loading; the session is looked up at
// every try, so one that ends meanwhile ends the wait with its own text.
Result<std::monostate> wait_loaded(WorkState& state, const std::string& id) {
    for (int attempt = 0; attempt < kLoadTries; ++attempt) {
        {
            auto live = lock_session(state, id);
            if (!live) return Err{live.error()};
            if (live->session->loaded) return std::monostate{};
        }
        state.host.sleep(kLoadPoll);
    }
    return Err{"O site não acabou de carregar. Verifica o browser ou tenta novamente."};
}

// Going back stays within one site.
Result<std::monostate> back_allowed(const std::vector<std::string>& history) {
    if (history.size() < 2) return std::monostate{};
    auto last = public_origin(history[history.size() - 1]);
    if (!last) return Err{last.error()};
    auto previous = public_origin(history[history.size() - 2]);
    if (!previous) return Err{previous.error()};
    if (*last != *previous) return Err{"Só posso voltar dentro do mesmo site. Usa um link da página."};
    return std::monostate{};
}

void pause(WorkState& state) { state.host.sleep(kBackPause); }

// Runs the page script's reading and keeps the answer as the session's observation when it
// still describes the session's current page.
Result<json> observe_with(App& app, const std::string& id, const std::string& action, const std::string& value) {
    auto& state = work_state(app);
    if (auto loaded = wait_loaded(state, id); !loaded) return Err{loaded.error()};
    std::uint64_t version = 0;
    {
        auto live = lock_session(state, id);
        if (!live) return Err{live.error()};
        if (live->session->busy) return Err{"Há uma ação pendente."};
        // The window then shows the engine's error page, which is no page of the site to read.
        if (!live->session->load_failure.empty()) return Err{first_chars(live->session->load_failure, kErrorChars)};
        version = live->session->version;
    }
    if (!window_exists(app, id)) return Err{kBrowserClosed};
    auto answer = evaluate(app, id, script(action, nullptr, nullptr, value));
    if (!answer) return Err{answer.error()};
    if (const json* error = member(*answer, "error"); error && error->is_string()) {
        return Err{first_chars(error->get<std::string>(), kErrorChars)};
    }
    const json* fingerprint = member(*answer, "fingerprint");
    if (!fingerprint || !fingerprint->is_string()) return Err{"A página ainda não está pronta."};
    const json* url = member(*answer, "url");
    auto origin = public_origin(url && url->is_string() ? url->get<std::string>() : std::string());

    auto live = lock_session(state, id);
    if (!live) return Err{live.error()};
    Session& s = *live->session;
    if (s.version != version || s.busy) return Err{kPageChanged};
    if (!origin || std::find(s.allowed_origins.begin(), s.allowed_origins.end(), *origin) == s.allowed_origins.end()) {
        return Err{"Página fora dos sites autorizados."};
    }
    s.observation = *answer;
    return std::move(*answer);
}

Result<json> go_back(App& app, const std::string& id) {
    auto& state = work_state(app);
    {
        auto live = lock_session(state, id);
        if (!live) return Err{live.error()};
        Session& s = *live->session;
        if (s.busy) return Err{"Há uma ação pendente."};
        if (auto ok = back_allowed(s.history); !ok) return Err{ok.error()};
        s.going_back = s.history.size() >= 2;
        s.observation.reset();
    }
    if (!window_exists(app, id)) return Err{kBrowserClosed};
    if (!app.task_windows.post_page_script) return Err{kNoTaskWindows};
    if (auto posted = app.task_windows.post_page_script(id, "history.back()"); !posted) return Err{posted.error()};
    pause(state);
    return observe_with(app, id, "observe", "");
}

}  // namespace

Result<json> work_observe(App& app, const Caller& caller, const std::string& id) {
    if (!from_main(caller)) return Err{kMainOnly};
    return observe_with(app, id, "observe", "");
}

Result<json> work_navigate(App& app, const Caller& caller, const std::string& id, const std::string& kind) {
    if (!from_main(caller)) return Err{kMainOnly};
    if (kind == "scroll-down") return observe_with(app, id, "scroll", "down");
    if (kind == "scroll-up") return observe_with(app, id, "scroll", "up");
    if (kind == "back") return go_back(app, id);
    return Err{"Ação não suportada."};
}

}  // namespace vebo
