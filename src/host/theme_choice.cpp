#include "host/theme_choice.hpp"

#include <fstream>

namespace vebo {

namespace {

std::filesystem::path choice_file(const std::filesystem::path& data_dir) { return data_dir / "window-theme"; }

}  // namespace

std::optional<std::string> read_theme_choice(const std::filesystem::path& data_dir) {
    std::ifstream in(choice_file(data_dir));
    std::string text;
    std::getline(in, text);
    if (text == "light" || text == "dark") return text;
    return std::nullopt;
}

bool keep_theme_choice(const std::filesystem::path& data_dir, const std::optional<std::string>& choice) {
    std::error_code ec;
    if (!choice) {
        std::filesystem::remove(choice_file(data_dir), ec);
        return !ec;
    }
    std::filesystem::create_directories(data_dir, ec);
    std::ofstream out(choice_file(data_dir), std::ios::trunc);
    out << *choice << '\n';
    return static_cast<bool>(out.flush());
}

}  // namespace vebo
