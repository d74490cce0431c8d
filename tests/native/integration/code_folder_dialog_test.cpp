// The folder chooser behind the project picker, on a real GTK main loop.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "host/gtk/folder_dialog.hpp"
#include "host/gtk/windows.hpp"
#include "support/test_app.hpp"

using namespace vebo;

namespace {

// Runs the main loop until `done` or about ten seconds.
template <class F>
bool spin_until(F done) {
    // 2000 rounds of 5 ms give the ten seconds; time spent in callbacks comes on top.
    for (int i = 0; i < 2000 && !done(); ++i) {
        // Handles everything that is ready without blocking, so the sleep is reached only once the
        // loop is idle.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asks once more, because the last round may have brought the change.
    return done();
}

GtkFileChooserDialog* open_chooser() {
    GtkFileChooserDialog* found = nullptr;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) {
            found = GTK_FILE_CHOOSER_DIALOG(l->data);
        }
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(tops);
    return found;
}

TEST(FolderDialog, ShowsOverTheCallerAndAnswersTheChoice) {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    App app(vebo::test_settings());  // posts to the real GLib main loop
    install_folder_dialog(app);
    GtkWidget* main_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    register_window("main", GTK_WINDOW(main_window), nullptr);
    gtk_widget_show(main_window);
    // The canonical path lets the later comparisons hold even when the temporary directory is
    // reached through a symbolic link.
    auto folder = std::filesystem::canonical(vebo::fresh_temp_dir("vebo-pick-"));

    // The cancelled round comes first, then the accepted one, so a second pick over the same
    // window is covered too.
    for (bool accept : {false, true}) {
        // The pick waits on a second thread, because this one has to keep turning the main loop
        // that shows the dialog.
        auto answer = std::async(std::launch::async, [&] {
            return app.pick_folder("Escolhe a pasta do projeto", "main", folder.string());
        });
        GtkFileChooserDialog* dialog = nullptr;
        ASSERT_TRUE(spin_until([&] { return (dialog = open_chooser()) != nullptr; }));
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Escolhe a pasta do projeto");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(main_window));
        EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
        if (accept) {
            gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), folder.c_str());
            // The chooser applies the selection only as the loop runs; accepting before it reports
            // the folder could answer with something else. The name is null while nothing is
            // selected.
            spin_until([&] {
                gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
                bool ready = name && folder == name;
                g_free(name);
                return ready;
            });
        }
        // Emits the response directly, with no button press.
        gtk_dialog_response(GTK_DIALOG(dialog), accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        ASSERT_TRUE(spin_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        auto chosen = answer.get();
        if (accept) {
            EXPECT_EQ(chosen, folder.string());
        } else {
            EXPECT_EQ(chosen, std::nullopt);
        }
        // The old dialog must be gone before the next round, or open_chooser could find it again.
        EXPECT_TRUE(spin_until([] { return open_chooser() == nullptr; }));
    }
    gtk_widget_destroy(main_window);
    std::filesystem::remove_all(folder);
}

}  // namespace
