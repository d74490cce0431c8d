#include "vebowork/bridge.hpp"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "generated/browser_dom_data.hpp"
#include "vebowork/work_state.hpp"

namespace vebo {

namespace {

std::string json_string(const std::string& text) {
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Room for exactly one answer. The page's callback offers without waiting, so a slow or
// absent receiver never holds up the main loop; an answer after the wait is dropped.
class AnswerSlot {
public:
    void offer(std::string text) {
        {
            std::lock_guard lock(mu_);
            if (text_ || closed_) return;
            text_ = std::move(text);
        }
        cv_.notify_all();
    }
    void close() {
        {
            std::lock_guard lock(mu_);
            closed_ = true;
        }
        cv_.notify_all();
    }
    std::optional<std::string> wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, limit, [this] { return text_.has_value() || closed_; });
        auto text = std::move(text_);
        closed_ = true;
        return text;
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::optional<std::string> text_;
    bool closed_ = false;
};

// The sending end: closes the slot when the last copy of the callback goes away, so a
// window that vanished without answering ends the wait at once.
class AnswerSender {
public:
    explicit AnswerSender(std::shared_ptr<AnswerSlot> slot) : slot_(std::move(slot)) {}
    AnswerSender(const AnswerSender&) = delete;
    AnswerSender& operator=(const AnswerSender&) = delete;
    ~AnswerSender() { slot_->close(); }
    void send(std::string text) { slot_->offer(std::move(text)); }

private:
    std::shared_ptr<AnswerSlot> slot_;
};

}  // namespace

std::string script(const std::string& action, const json& expected, const json& target, const std::string& value) {
    auto document = json::parse(kBrowserDomJson, nullptr, false);
    if (document.is_discarded()) throw std::logic_error("embedded browser script");
    auto member = document.find("script");
    if (member == document.end() || !member->is_string()) throw std::logic_error("browser script text");
    // Compact JSON with members sorted by key.
    const auto compact = [](const json& v) { return nlohmann::json(v).dump(-1, ' ', false, json::error_handler_t::replace); };
    return "(()=>{" + member->get<std::string>() + ";return _veboworkJSON(" + json_string(action) + "," +
           compact(expected) + "," + compact(target) + "," + json_string(value) + ");})()";
}

Result<json> evaluate(App& app, const std::string& id, const std::string& call_text) {
    auto& state = app.state<WorkState>();
    auto slot = std::make_shared<AnswerSlot>();
    {
        auto live = lock_session(state, id);
        if (!live) return Err{live.error()};
        if (!app.task_windows.run_page_script) return Err{"task windows are not available"};
        // Posting only queues the script, so the lock is held until it is on its way to
        // the window of the session just found.
        auto sender = std::make_shared<AnswerSender>(slot);
        auto posted = app.task_windows.run_page_script(id, call_text,
                                                       [sender](std::string text) { sender->send(std::move(text)); });
        if (!posted) return Err{posted.error()};
    }
    auto text = slot->wait(state.host.answer_wait);
    if (!text) return Err{"O browser não respondeu. Observa a página antes de tentar outra ação."};
    if (text->size() > kAnswerLimitBytes) return Err{"A página é demasiado grande para ler."};
    auto parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) return Err{"Resposta inválida do browser."};
    return unwrap_response(parsed);
}

Result<json> unwrap_response(const json& value) {
    json current = value;
    for (int layer = 0; layer < 3 && current.is_string(); ++layer) {
        current = json::parse(current.get<std::string>(), nullptr, false);
        if (current.is_discarded()) return Err{"Resposta inválida."};
    }
    if (current.is_string()) return Err{"Resposta inválida."};
    return current;
}

}  // namespace vebo
