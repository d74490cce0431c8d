// The file choosers behind App::pick_folder and App::pick_save_file.
#pragma once

#include <gtk/gtk.h>

#include <string_view>

#include "host/app.hpp"

namespace vebo {

// Sets `app.pick_folder`: a GtkFileChooserDialog built and shown on the main thread,
// over the window with the given label, while the calling thread waits for the answer.
void install_folder_dialog(App& app);

// Sets `app.pick_save_file` the same way, with the dialog below.
void install_save_dialog(App& app);

// The save dialog of a file the page offers (main thread): titled "Guardar ficheiro", starting
// in the downloads folder at the suggested name made a plain file name, asking before it
// replaces a file; Enter saves. Not yet shown.
GtkWidget* new_save_dialog(GtkWindow* parent, std::string_view suggested);

}  // namespace vebo
