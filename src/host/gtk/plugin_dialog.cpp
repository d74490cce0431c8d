// plugin:dialog|save: the GTK save dialog over the calling window, titled as the page asks,
// asking before it overwrites and offering the page's file types. The chosen file joins the
// write scope for the rest of the process.
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>

#include "host/gtk/plugin_support.hpp"
#include "host/gtk/windows.hpp"
#include "host/save_filters.hpp"
#include "host/scopes.hpp"

namespace vebo {

namespace {

struct SaveRequest {
    App* app;
    Call call;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<SaveRequest> request(static_cast<SaveRequest*>(data));
    json reply = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
            if (auto* scope = request->app->try_state<WriteScope>()) scope->allow_picked(file);
            reply = file;
            g_free(file);
        }
    }
    gtk_widget_destroy(GTK_WIDGET(dialog));
    answer(request->call, reply);
}

// `defaultPath` may name a file ("notas.md") or a path. A bare name starts in the downloads
// folder, or in the documents folder when `folder` is "documents" (an export), either falling
// back to the home folder.
void apply_default_path(GtkFileChooser* chooser, const std::string& default_path, const std::string& folder) {
    std::filesystem::path p(default_path);
    if (p.is_absolute()) {
        if (std::filesystem::is_directory(p)) {
            gtk_file_chooser_set_current_folder(chooser, p.c_str());
            return;
        }
        gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
    } else {
        const auto kind = folder == "documents" ? G_USER_DIRECTORY_DOCUMENTS : G_USER_DIRECTORY_DOWNLOAD;
        const std::string start = save_start_folder(g_get_user_special_dir(kind), g_get_home_dir());
        gtk_file_chooser_set_current_folder(chooser, start.c_str());
    }
    if (p.has_filename()) gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
}

// One filter per file type, in the page's order; the first is the one chosen.
void apply_filters(GtkFileChooser* chooser, const json& options) {
    auto it = options.find("filters");
    if (it == options.end()) return;
    for (const auto& entry : save_filters(*it)) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, entry.name.c_str());
        for (const auto& pattern : entry.patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

}  // namespace

void register_dialog_plugin(App&, PluginRegistry& registry) {
    registry.add("dialog", "save", [](App& app, Call call) {
        json options = call.args.is_object() && call.args.contains("options") ? call.args["options"] : json::object();
        if (!options.is_object()) options = json::object();
        auto text = [&](const char* key) {
            auto it = options.find(key);
            return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        GtkWindow* parent = nullptr;
        if (auto entry = window_by_label(call.caller.label)) parent = entry->window;
        const std::string title = text("title");
        GtkWidget* dialog = gtk_file_chooser_dialog_new(title.empty() ? kSaveFileTitle : title.c_str(), parent,
                                                        GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancelar", GTK_RESPONSE_CANCEL,
                                                        "_Guardar", GTK_RESPONSE_ACCEPT, nullptr);
        auto* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        apply_default_path(chooser, text("defaultPath"), text("folder"));
        apply_filters(chooser, options);
        gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
        auto* request = new SaveRequest{&app, std::move(call)};
        g_signal_connect(dialog, "response", G_CALLBACK(on_response), request);
        gtk_widget_show(dialog);
    });
}

}  // namespace vebo
