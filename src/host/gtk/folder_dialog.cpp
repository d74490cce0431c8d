/*
 * Lets a calling thread wait for a GTK file chooser that lives on the main thread. Each installed
 * hook has the main thread build and show the dialog, gets a future back and blocks on it, while
 * the main loop stays free to run the dialog. The hooks must therefore be called off the main
 * thread, or the wait would stop the loop that delivers the answer.
 */
#include "host/gtk/folder_dialog.hpp"

#include <future>
#include <memory>

#include "host/gtk/windows.hpp"
#include "host/page_download.hpp"
#include "host/save_filters.hpp"

namespace vebo {

namespace {

using Choice = std::optional<std::string>;

// The waiting caller's side; answered once, by the response or else when the dialog
// goes away without one.
struct Pending {
    std::promise<Choice> answer;
    bool answered = false;
    // Closing by a response calls this twice: on_response gives the choice, then free_pending
    // gives nullopt, which the flag drops. A second set_value would throw.
    void give(Choice choice) {
        if (answered) return;
        answered = true;
        answer.set_value(std::move(choice));
    }
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    // Stays empty on cancel, on closing the dialog, and when an accepted choice has no local file
    // name.
    Choice choice;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            choice = std::string(name);
            g_free(name);
        }
    }
    pending->give(std::move(choice));
    // Destroying the dialog disconnects this handler, which ends in free_pending deleting
    // `pending`, so treat it as gone from here on.
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Runs when the signal's closure is freed. A dialog destroyed without a response thus reads as a
// cancel; deleting an unanswered promise would make the waiting get() throw instead.
void free_pending(gpointer data, GClosure*) {
    auto* pending = static_cast<Pending*>(data);
    pending->give(std::nullopt);
    delete pending;
}

// Main thread only: answers `dialog`'s choice once the user makes it.
std::future<Choice> await_choice(GtkWidget* dialog) {
    auto* pending = new Pending();
    auto future = pending->answer.get_future();
    g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), pending, free_pending, GConnectFlags(0));
    gtk_widget_show(dialog);
    return future;
}

GtkWindow* window_labelled(const std::string& label) {
    auto entry = window_by_label(label);
    return entry ? entry->window : nullptr;
}

// Main thread only.
std::future<Choice> show_dialog(const std::string& title, const std::string& parent_label, const Choice& start) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), window_labelled(parent_label),
                                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancelar",
                                                    GTK_RESPONSE_CANCEL, "_Escolher", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    if (start) gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), start->c_str());
    return await_choice(dialog);
}

}  // namespace

GtkWidget* new_save_dialog(GtkWindow* parent, std::string_view suggested) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(kSaveFileTitle, parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancelar",
                                                    GTK_RESPONSE_CANCEL, "_Guardar", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // The downloads folder is null when the user has none configured, hence the home folder beside
    // it.
    const std::string start = save_start_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD), g_get_home_dir());
    gtk_file_chooser_set_current_folder(chooser, start.c_str());
    gtk_file_chooser_set_current_name(chooser, save_name_for(suggested).c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    return dialog;
}

void install_folder_dialog(App& app) {
    app.pick_folder = [&app](const std::string& title, const std::string& parent_label, const Choice& start) {
        // Capturing by reference works because on_main returns the lambda's result, so the
        // arguments outlive its run. The wait for the user comes after, in get(), and has no time
        // limit.
        auto future = app.runtime().on_main([&] { return show_dialog(title, parent_label, start); });
        return future.get();
    };
}

void install_save_dialog(App& app) {
    app.pick_save_file = [&app](const std::string& suggested, const std::string& parent_label) {
        auto future = app.runtime().on_main(
            [&] { return await_choice(new_save_dialog(window_labelled(parent_label), suggested)); });
        return future.get();
    };
}

}  // namespace vebo
