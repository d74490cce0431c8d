// Failures are values: every command body returns a Result, never throws across a boundary.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vebo {

using json = nlohmann::ordered_json;

// A failure: one message text, handed to the page unchanged.
struct Err {
    std::string text;
};

template <class T>
class Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Err err) : v_(std::in_place_index<1>, std::move(err)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const std::string& error() const { return std::get<1>(v_).text; }

private:
    std::variant<T, Err> v_;
};

// Raw bytes travel to the page as the `bytes` envelope rather than JSON.
struct Bytes {
    std::vector<std::uint8_t> data;
};

// What a command hands back to the page: a JSON value or raw bytes.
using Reply = std::variant<json, Bytes>;

// The value of a success that carries nothing.
using Done = std::monostate;

}  // namespace vebo
