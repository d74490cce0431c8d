/*
 * Keeps bodies in a list, oldest first, with two counters: bytes held and bytes reserved by
 * running transfers. A transfer reserves room as it goes, then trades it for a named entry, which
 * is taken once, dropped by owner or swept. One mutex guards it all, and sweep_locked expects it
 * to be held.
 */
#include "host/held_bytes.hpp"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vebo {

namespace {

// 256 random bits in hex.
std::string random_name() {
    std::array<unsigned char, 32> bits{};
    std::size_t got = 0;
    while (got < bits.size()) {
        // getrandom may return fewer bytes than asked for, hence the loop.
        ssize_t n = getrandom(bits.data() + got, bits.size() - got, 0);
        if (n < 0) throw std::runtime_error("no random bytes");
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name;
    for (unsigned char b : bits) {
        name += kHex[b >> 4];
        name += kHex[b & 15];
    }
    return name;
}

}  // namespace

void HeldBytes::sweep_locked() {
    const auto now = clock_();
    for (auto it = entries_.begin(); it != entries_.end();) {
        // total_ shrinks with each removal, so unexpired entries go from the front only until the
        // rest fits.
        if (it->until > now && total_ + reserved_ <= limits_.max_total_bytes) {
            ++it;
            continue;
        }
        total_ -= it->counted;
        it = entries_.erase(it);
    }
}

bool HeldBytes::reserve(std::size_t bytes) {
    std::lock_guard lock(mu_);
    // reserved_ never passes the ceiling, so the subtraction cannot wrap. With a ceiling of 256
    // and 200 reserved, 60 is refused; 50 is granted, and the sweep then leaves at most 6 held.
    if (bytes > limits_.max_total_bytes - reserved_) return false;
    reserved_ += bytes;
    sweep_locked();
    return true;
}

void HeldBytes::unreserve(std::size_t bytes) {
    std::lock_guard lock(mu_);
    reserved_ -= std::min(bytes, reserved_);
}

std::string HeldBytes::hold(const std::string& owner, Body body, std::size_t reserved) {
    std::string name = random_name();
    std::lock_guard lock(mu_);
    reserved_ -= std::min(reserved, reserved_);
    // The body must not be null. The capacity is stored in the entry so that removal subtracts the
    // same figure that was added.
    const std::size_t counted = body->capacity();
    total_ += counted;
    entries_.push_back(Entry{name, owner, std::move(body), counted, clock_() + limits_.lifetime});
    sweep_locked();
    return name;
}

HeldBytes::Body HeldBytes::take(std::string_view name) {
    std::lock_guard lock(mu_);
    // Sweeping first keeps an expired name from being served.
    sweep_locked();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->name != name) continue;
        Body body = std::move(it->body);
        total_ -= it->counted;
        entries_.erase(it);
        return body;
    }
    return nullptr;
}

void HeldBytes::drop(const std::string& owner) {
    std::lock_guard lock(mu_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->owner != owner) {
            ++it;
            continue;
        }
        total_ -= it->counted;
        it = entries_.erase(it);
    }
    sweep_locked();
}

void HeldBytes::sweep() {
    std::lock_guard lock(mu_);
    sweep_locked();
}

std::size_t HeldBytes::total_bytes() {
    std::lock_guard lock(mu_);
    sweep_locked();
    return total_;
}

}  // namespace vebo
