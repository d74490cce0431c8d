#include "host/gtk/page_quit.hpp"

#include <memory>
#include <utility>

#include "host/capability.hpp"

namespace vebo {

namespace {

// Run in the page's own world, where web/app/bridge.ts installs `prepareQuit`; its promise
// settles once the page has stored what it held. Nothing of the answer is read.
constexpr const char* kPrepareQuit =
    "const vebo = window.__vebo;"
    "if (!vebo || typeof vebo.prepareQuit !== 'function') return null;"
    "return Promise.resolve(vebo.prepareQuit()).then(() => null, () => null);";

using Answered = std::function<void(bool answered)>;
using Due = std::function<void()>;

void on_answer(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Answered> done(static_cast<Answered*>(data));
    // An error (the page's process gone, a script that threw) is an answer too.
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) {
        g_object_unref(value);
    }
    (*done)(true);
}

gboolean on_due(gpointer data) {
    (*static_cast<Due*>(data))();
    return G_SOURCE_REMOVE;
}

bool has_own_page(WebKitWebView* view) {
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri && is_app_origin(uri);
}

}  // namespace

PageBeforeQuit page_before_quit(WebKitWebView* view) {
    return PageBeforeQuit{
        [view](Answered done) {
            if (!has_own_page(view)) return done(true);
            if (!webkit_web_view_get_is_web_process_responsive(view)) return done(false);
            webkit_web_view_call_async_javascript_function(view, kPrepareQuit, -1, nullptr, nullptr, nullptr, nullptr,
                                                           on_answer, new Answered(std::move(done)));
        },
        [](std::chrono::milliseconds wait, Due due) {
            g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(wait.count()), on_due, new Due(std::move(due)),
                               [](gpointer p) { delete static_cast<Due*>(p); });
        }};
}

}  // namespace vebo
