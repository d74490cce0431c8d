#include "host/gtk/scheme.hpp"

#include <libsoup/soup.h>

#include <initializer_list>
#include <string_view>
#include <utility>

#include "host/capability.hpp"
#include "host/held_bytes.hpp"

namespace vebo {

namespace {

struct SchemeData {
    BundleTable bundle;
    std::string csp;
    HeldBytes* held;
};

void fail(WebKitURISchemeRequest* request, const std::string& text) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// `bytes` as the response, with `headers` (name, value) after the content type.
void finish(WebKitURISchemeRequest* request, GBytes* bytes, const char* mime,
            std::initializer_list<std::pair<const char*, const char*>> headers) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, mime);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    // Setting the headers replaces the content type given above, so it is repeated here.
    SoupMessageHeaders* list = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(list, "Content-Type", mime);
    for (const auto& [name, value] : headers) soup_message_headers_append(list, name, value);
    soup_message_headers_append(list, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, list);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void finish(WebKitURISchemeRequest* request, std::string body, const char* mime,
            std::initializer_list<std::pair<const char*, const char*>> headers) {
    auto* kept = new std::string(std::move(body));
    finish(request,
           g_bytes_new_with_free_func(kept->data(), kept->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, kept),
           mime, headers);
}

// Bytes fetched for the page, served once; nothing in them runs, whatever they hold.
void answer_held(WebKitURISchemeRequest* request, HeldBytes& held, std::string_view name) {
    auto body = held.take(name);
    if (!body) return fail(request, "not found");
    // The bytes stay where they are (other names may hold them too) until the engine is done.
    auto* kept = new HeldBytes::Body(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func((*kept)->data(), (*kept)->size(),
                                               [](gpointer p) { delete static_cast<HeldBytes::Body*>(p); }, kept);
    finish(request, bytes, "application/octet-stream",
           {{"Content-Security-Policy", "default-src 'none'; sandbox"}, {"Cache-Control", "no-store"}});
}

void answer(WebKitURISchemeRequest* request, gpointer user_data) {
    const auto* data = static_cast<const SchemeData*>(user_data);
    // Only the application's own host is served; anything else is not ours.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
    const char* host = uri ? g_uri_get_host(uri) : nullptr;
    const bool ours = host && g_strcmp0(host, "localhost") == 0;
    std::string path = uri ? g_uri_get_path(uri) : "";
    if (uri) g_uri_unref(uri);
    if (!ours) return fail(request, "unknown host");

    if (path.compare(0, kHeldPathPrefix.size(), kHeldPathPrefix) == 0) {
        return answer_held(request, *data->held, std::string_view(path).substr(kHeldPathPrefix.size()));
    }
    auto asset = serve_asset(data->bundle, path, data->csp);
    if (!asset) return fail(request, asset.error());
    // The page loads its modules with `crossorigin`, so its own origin is allowed by name.
    if (asset->csp) {
        finish(request, std::move(asset->body), asset->mime.c_str(),
               {{"Access-Control-Allow-Origin", kAppOrigin}, {"Content-Security-Policy", asset->csp->c_str()}});
    } else {
        finish(request, std::move(asset->body), asset->mime.c_str(), {{"Access-Control-Allow-Origin", kAppOrigin}});
    }
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, BundleTable bundle, std::string csp, HeldBytes& held) {
    auto* data = new SchemeData{bundle, std::move(csp), &held};
    // What the page never asked for goes within half a minute of its time.
    g_timeout_add_seconds(
        30,
        [](gpointer p) -> gboolean {
            static_cast<HeldBytes*>(p)->sweep();
            return G_SOURCE_CONTINUE;
        },
        &held);
    webkit_web_context_register_uri_scheme(context, kAppScheme, answer, data,
                                           [](gpointer p) { delete static_cast<SchemeData*>(p); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    // Not registered as local: WebKit refuses every Blob read in a page of a local scheme.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace vebo
