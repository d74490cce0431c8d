// Unit tests never read the developer's home: login shells started by the runner would
// otherwise source their profile (and whatever it prints or slows down).
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_app.hpp"

namespace {

const bool kIsolatedHome = [] {
    auto home = vebo::fresh_temp_dir("vebo-home-");
    setenv("HOME", home.c_str(), 1);
    return true;
}();

}  // namespace
