// Which downloads the main window's page may start, and the name the save dialog proposes.
#pragma once

#include <string>
#include <string_view>

namespace vebo {

// Told to the page when a download the user saved could not be written (a full disk, a folder
// that refuses it); the payload is the text to show.
inline constexpr const char* kPageDownloadFailedEvent = "vebo://download-failed";
inline constexpr const char* kPageDownloadFailed = "Não foi possível guardar a transferência: ";

// Files the page made itself: object addresses of the application's own origin
// ("blob:vebochat://localhost/…") and "data:" addresses. Anything else is refused.
bool is_own_page_download(std::string_view uri);

// The suggested name as a plain file name: never a folder, never empty; a slash or a control
// character becomes "-".
std::string save_name_for(std::string_view suggested);

}  // namespace vebo
