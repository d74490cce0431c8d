// Which capture requests the main view grants: the microphone, on the application's own page.
#include <gtest/gtest.h>

#include "host/media_permission.hpp"

using namespace vebo;

namespace {

// One request and the answer it must get; why is printed when the row fails. The request's fields
// are the window's label, the page's address, then microphone, camera and screen.
struct CaptureRow {
    const char* why;
    CaptureRequest request;
    bool granted;
};

TEST(MayCapture, Table) {
    // The microphone must be the only thing asked for: adding the camera or the screen refuses the
    // whole request instead of granting part of it. Each later refusal changes only the label or
    // the address of the first row, so it shows that this one value is enough to refuse.
    const CaptureRow rows[] = {
        {"microphone on the app's page", {"main", "vebochat://localhost/", true, false, false}, true},
        {"microphone on a route of the app", {"main", "vebochat://localhost/c/123?x#y", true, false, false}, true},
        {"camera with the microphone", {"main", "vebochat://localhost/", true, true, false}, false},
        {"camera alone", {"main", "vebochat://localhost/", false, true, false}, false},
        {"the screen", {"main", "vebochat://localhost/", false, false, true}, false},
        {"the screen with its sound", {"main", "vebochat://localhost/", true, false, true}, false},
        {"nothing named", {"main", "vebochat://localhost/", false, false, false}, false},
        {"a task window", {"work-1", "vebochat://localhost/", true, false, false}, false},
        {"another origin", {"main", "https://example.com/", true, false, false}, false},
        {"a look-alike host", {"main", "vebochat://localhost.example.com/", true, false, false}, false},
        {"no page yet", {"main", "", true, false, false}, false},
    };
    for (const auto& row : rows) EXPECT_EQ(may_capture(row.request), row.granted) << row.why;
}

}  // namespace
