/*
 * Carries out a click or a fill in two steps. Preparing checks the action against the session's
 * last observation, marks the session busy and parks the action under a ticket; deciding redeems
 * that ticket once and, if approved, runs the page script and waits for the page to settle. The
 * observation moves out of the session into the parked action, so another action needs a new
 * observation. The session's lock is released before the page script runs, so the session is
 * looked up again after it.
 */
#include "vebowork/approval.hpp"

#include <algorithm>

#include "vebowork/bridge.hpp"
#include "vebowork/origin.hpp"
#include "vebowork/settle.hpp"
#include "vebowork/work_commands.hpp"
#include "vebowork/work_rules.hpp"

namespace vebo {

namespace {

constexpr std::uint32_t kActionLimit = 24;
constexpr std::size_t kValueLimitBytes = 4000;

// A missing member reads as null, so a comparison with `true` or "a" simply fails.
json member_or_null(const json& value, const char* key) {
    const json* m = member(value, key);
    return m ? *m : json(nullptr);
}

}  // namespace

Result<std::monostate> check_click(const json& observation, const json& element,
                                   const std::vector<std::string>& allowed_origins, const std::string& action) {
    if (action != "click") return std::monostate{};
    if (member_or_null(observation, "payment") == json(true)) {
        return Err{"Esta página tem um formulário de pagamento. O VeboWork não clica nem paga aqui; termina tu esse passo."};
    }
    const json* form = member(element, "form");
    const json* forms = member(observation, "forms");
    // The element names its form by position: 1 means forms[1]. The sign is tested before the
    // cast, because -1 would turn into a huge index.
    if (form && form->is_number_integer() && form->get<std::int64_t>() >= 0 && forms && forms->is_array()) {
        auto index = static_cast<std::size_t>(form->get<std::int64_t>());
        if (index < forms->size() && member_or_null((*forms)[index], "sensitive") == json(true)) {
            return Err{"Conclui este formulário sensível manualmente no browser."};
        }
    }
    const json* href = member(element, "href");
    std::string destination = href && href->is_string() ? href->get<std::string>() : std::string();
    // A link without an address is checked too: its empty destination has no public origin, so the
    // click is refused. Other elements without an address skip this test.
    if (!destination.empty() || member_or_null(element, "tag") == json("a")) {
        auto origin = public_origin(destination);
        if (!origin) return Err{origin.error()};
        if (std::find(allowed_origins.begin(), allowed_origins.end(), *origin) == allowed_origins.end()) {
            return Err{"Este destino está fora dos sites autorizados."};
        }
    }
    return std::monostate{};
}

// Works on a session its caller has locked. A wrong ticket changes nothing, so the right one can
// still be decided; a matching ticket is spent before the decision is looked at, so a repeat finds
// nothing pending. Refusal and a changed page free the session, while success leaves it busy for
// the caller to release.
Result<PendingAction> consume_approval(Session& s, std::uint64_t ticket, bool approve) {
    if (!s.pending || s.pending->ticket != ticket) return Err{"Aprovação inválida ou já utilizada."};
    PendingAction pending = std::move(*s.pending);
    s.pending.reset();
    if (!approve) {
        s.busy = false;
        return Err{"Ação recusada pelo utilizador. Não voltes a pedi-la."};
    }
    // An action prepared at version 7 is dropped once the session is at version 8, since its
    // target was chosen on the earlier page.
    if (s.version != pending.version || !s.loaded) {
        s.busy = false;
        return Err{kPageChanged};
    }
    // Counted before the script runs, so an approved action that then fails still uses up one of
    // the 24; refused and outdated ones do not.
    ++s.actions;
    return pending;
}

Result<json> work_prepare(App& app, const Caller& caller, const std::string& id, const std::string& action,
                          std::uint64_t target, const std::optional<std::string>& value) {
    if (!from_main(caller)) return Err{kMainOnly};
    if (action != "click" && action != "fill") return Err{"Ação não suportada."};
    std::string text = value.value_or(std::string());
    // Measured in bytes: 2000 "é" in UTF-8 take 4000 and still pass.
    if (text.size() > kValueLimitBytes) return Err{"O texto excede o limite desta ação."};

    auto& state = work_state(app);
    json observation;
    std::uint64_t version = 0;
    {
        auto live = lock_session(state, id);
        if (!live) return Err{live.error()};
        Session& s = *live->session;
        if (s.busy || s.actions >= kActionLimit) return Err{"Ação pendente ou limite de 24 ações atingido."};
        if (!s.observation) return Err{"Observa a página antes de agir."};
        const json* elements = member(*s.observation, "elements");
        // With five elements, targets 0 to 4 are valid.
        if (!elements || !elements->is_array() || target >= elements->size()) return Err{"Elemento inválido."};
        if (auto ok = check_click(*s.observation, (*elements)[target], s.allowed_origins, action); !ok) {
            return Err{ok.error()};
        }
        // Busy keeps observing, going back and a second preparation out until the decision.
        s.busy = true;
        observation = std::move(*s.observation);
        s.observation.reset();
        version = s.version;
    }
    // A reference into `observation`, so the reply must copy what it needs before the observation
    // is moved into the pending action below.
    const json& element = observation["elements"][target];
    json reply = {{"action", action},
                  {"destination", member_or_null(element, "href")},
                  {"label", member_or_null(element, "label")},
                  {"site", member_or_null(observation, "url")},
                  {"ticket", nullptr}};
    {
        // The lock was released in between, so the session may have ended; it is found anew, not
        // kept from the first block.
        auto live = lock_session(state, id);
        if (!live) return Err{live.error()};
        const std::uint64_t ticket = draw_next();
        reply["ticket"] = ticket;
        live->session->pending = PendingAction{action, std::move(text), std::move(observation), ticket, target, version};
    }
    if (app.task_windows.focus_window) app.task_windows.focus_window(caller.label);  // the approval card shows there
    return reply;
}

Result<json> work_decide(App& app, const Caller& caller, const std::string& id, std::uint64_t ticket, bool approve) {
    if (!from_main(caller)) return Err{kMainOnly};
    auto& state = work_state(app);
    std::optional<PendingAction> pending;
    {
        auto live = lock_session(state, id);
        if (!live) return Err{live.error()};
        auto taken = consume_approval(*live->session, ticket, approve);
        if (!taken) return Err{taken.error()};
        pending = std::move(*taken);
        // Watching begins before the page acts, so no request of the action slips by.
        watch_requests(*live->session, ticket);
    }

    auto run = [&]() -> Result<json> {
        if (!window_exists(app, id)) return Err{kBrowserClosed};
        const json& element = pending->observation["elements"][pending->target];
        json expected = {{"f", member_or_null(pending->observation, "fingerprint")}, {"k", member_or_null(element, "key")}};
        auto answer = evaluate(app, id, script(pending->action, expected, json(pending->target), pending->value));
        if (!answer) return Err{answer.error()};
        if (const json* error = member(*answer, "error"); error && error->is_string()) {
            return Err{error->get<std::string>()};
        }
        // Only a literal `true` counts as done. The page may have acted all the same, hence the
        // request to observe first.
        if (member_or_null(*answer, "ok") != json(true)) {
            return Err{"Não foi possível confirmar a execução. Observa antes de continuar."};
        }
        // The reply waits for what the action set going; `settled` false says it was still going.
        (*answer)["settled"] = wait_settled(state, id);
        return std::move(*answer);
    };
    // Each early return inside `run` lands here, so the release below follows failure and success
    // alike; returning straight from this function would leave the session busy and block further
    // actions.
    Result<json> result = run();
    // Whatever the page answered, the session is idle again.
    if (auto live = lock_session(state, id)) {
        live->session->busy = false;
        end_watch(*live->session);
    }
    return result;
}

}  // namespace vebo
