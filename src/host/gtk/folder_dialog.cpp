#include "host/gtk/folder_dialog.hpp"

#include <future>
#include <memory>

#include "host/gtk/windows.hpp"

namespace vebo {

namespace {

using Choice = std::optional<std::string>;

// The waiting caller's side; answered once, by the response or else when the dialog
// goes away without one.
struct Pending {
    std::promise<Choice> answer;
    bool answered = false;
    void give(Choice choice) {
        if (answered) return;
        answered = true;
        answer.set_value(std::move(choice));
    }
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    Choice choice;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            choice = std::string(name);
            g_free(name);
        }
    }
    pending->give(std::move(choice));
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void free_pending(gpointer data, GClosure*) {
    auto* pending = static_cast<Pending*>(data);
    pending->give(std::nullopt);
    delete pending;
}

// Main thread only.
std::future<Choice> show_dialog(const std::string& title, const std::string& parent_label, const Choice& start) {
    auto* pending = new Pending();
    auto future = pending->answer.get_future();
    GtkWindow* parent = nullptr;
    if (auto entry = window_by_label(parent_label)) parent = entry->window;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                    "_Cancelar", GTK_RESPONSE_CANCEL, "_Escolher",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    if (start) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start->c_str());
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), pending, free_pending, GConnectFlags(0));
    gtk_widget_show(dialog);
    return future;
}

}  // namespace

void install_folder_dialog(App& app) {
    app.pick_folder = [&app](const std::string& title, const std::string& parent_label, const Choice& start) {
        auto future = app.runtime().on_main([&] { return show_dialog(title, parent_label, start); });
        return future.get();
    };
}

}  // namespace vebo
