// The folder chooser behind App::pick_folder.
#pragma once

#include "host/app.hpp"

namespace vebo {

// Sets `app.pick_folder`: a GtkFileChooserDialog built and shown on the main thread,
// over the window with the given label, while the calling thread waits for the answer.
void install_folder_dialog(App& app);

}  // namespace vebo
