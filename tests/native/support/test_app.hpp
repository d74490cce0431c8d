// An App for tests: no main loop; work posted to the "main thread" runs at once on the
// posting thread, and the data folder is a fresh temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "host/app.hpp"

namespace vebo {

inline std::filesystem::path fresh_temp_dir(const std::string& prefix = "vebo-test-") {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline Settings test_settings() { return Settings{"http://127.0.0.1:3100", "com.vebochat.test", ""}; }

inline std::unique_ptr<App> make_test_app() {
    auto app = std::make_unique<App>(test_settings(), [](Runtime::Job job) { job(); });
    app->set_data_dir(fresh_temp_dir());
    return app;
}

}  // namespace vebo
