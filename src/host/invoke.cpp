/*
 * Reads a call's JSON arguments by key and settles the call through its responder. Each reader
 * looks its key up with find, checks the type and, on a mismatch, records an error and returns a
 * placeholder. Callers must therefore check failed() before they use what they read. The responder
 * passes on the first answer it gets, and its destructor supplies a failure if there was none.
 */
#include "host/invoke.hpp"

#include "host/bridge_protocol.hpp"

namespace vebo {

Responder::~Responder() {
    // Runs on whichever thread lets go of the responder last, so the sink may be called there.
    if (!done_.load()) answer(Err{"the command ended without an answer"});
}

bool Responder::answer(Result<Reply> outcome) {
    // The exchange is atomic, so of two threads answering at once just one reaches the sink.
    if (done_.exchange(true)) return false;
    if (sink_) sink_(std::move(outcome));
    return true;
}

std::string Args::str(const char* key) {
    const json* v = find(key);
    // find also gives null after an earlier failure; missing() then changes nothing, because
    // fail() keeps the first error.
    if (!v) return missing(key), std::string();
    if (!v->is_string()) return wrong(key, "a string"), std::string();
    return v->get<std::string>();
}

std::optional<std::string> Args::opt_str(const char* key) {
    const json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    // A wrong type gives an empty result just as an absent key does; only failed() tells them
    // apart.
    if (!v->is_string()) return wrong(key, "a string"), std::nullopt;
    return v->get<std::string>();
}

std::uint64_t Args::uint(const char* key) {
    const json* v = find(key);
    if (!v) return missing(key), 0;
    return read_uint(key, *v).value_or(0);
}

std::optional<std::uint64_t> Args::opt_uint(const char* key) {
    const json* v = find(key);
    if (!v || v->is_null()) return std::nullopt;
    return read_uint(key, *v);
}

bool Args::boolean(const char* key) {
    const json* v = find(key);
    if (!v) return missing(key), false;
    if (!v->is_boolean()) return wrong(key, "a boolean"), false;
    return v->get<bool>();
}

bool Args::opt_bool(const char* key) {
    const json* v = find(key);
    if (!v || v->is_null()) return false;
    return boolean(key);
}

std::vector<std::string> Args::str_list(const char* key) {
    const json* v = find(key);
    if (!v) return missing(key), std::vector<std::string>{};
    std::vector<std::string> out;
    if (v->is_array()) {
        for (const auto& item : *v) {
            if (!item.is_string()) break;
            out.push_back(item.get<std::string>());
        }
        // The loop stops at the first item that is not a string, so the sizes differ: ["a", 1,
        // "b"] yields 1 of 3 and is refused. An empty list passes with 0 of 0.
        if (out.size() == v->size()) return out;
    }
    wrong(key, "a list of strings");
    return {};
}

std::vector<std::uint8_t> Args::bytes(const char* key) {
    const json* v = find(key);
    if (!v) return missing(key), std::vector<std::uint8_t>{};
    // Indexing a const object needs the key to exist, so contains() comes first.
    const json* text = v->is_object() && v->contains("bytes") ? &(*v)["bytes"] : nullptr;
    if (text && text->is_string()) {
        if (auto decoded = base64_decode(text->get<std::string>())) return std::move(*decoded);
    }
    wrong(key, "raw bytes");
    return {};
}

Channel Args::channel(const char* key) {
    const json* v = find(key);
    if (!v) return missing(key), Channel();
    const json* id = v->is_object() && v->contains("__channel") ? &(*v)["__channel"] : nullptr;
    // An empty open_channel would throw when called, so it is refused here like a malformed id.
    if (!id || !id->is_number_unsigned() || !call_.open_channel) return wrong(key, "a channel"), Channel();
    return call_.open_channel(id->get<std::uint64_t>());
}

const json* Args::find(const char* key) {
    if (failed() || !call_.args.is_object()) {
        if (!failed() && !call_.args.is_object()) fail(key, "the arguments are not an object");
        return nullptr;
    }
    auto it = call_.args.find(key);
    return it == call_.args.end() ? nullptr : &*it;
}

std::optional<std::uint64_t> Args::read_uint(const char* key, const json& v) {
    // Only whole numbers as written: 5.0, 1e3, -1 and "5" are refused.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    // A number built in code from a signed type is stored as signed, so 7 passes in either form.
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    wrong(key, "an unsigned integer");
    return std::nullopt;
}

void Args::missing(const char* key) { fail(key, "command " + call_.command + " missing required key " + key); }

void Args::wrong(const char* key, const std::string& expected) {
    if (!failed()) fail(key, "invalid type: expected " + expected);
}

void Args::fail(const char* key, const std::string& reason) {
    // For key "url" of command "open" the text starts with: invalid args `url` for command `open`.
    if (!failed()) error_ = Err{"invalid args `" + std::string(key) + "` for command `" + call_.command + "`: " + reason};
}

}  // namespace vebo
