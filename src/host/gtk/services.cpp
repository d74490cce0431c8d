/*
 * Installs the folder dialog, the save dialog and the task windows on the App.
 */
#include "host/services.hpp"

#include "host/gtk/folder_dialog.hpp"
#include "host/gtk/task_window.hpp"

namespace vebo {

void install_host_services(App& app) {
    install_folder_dialog(app);
    install_save_dialog(app);
    install_task_windows(app);
}

}  // namespace vebo
