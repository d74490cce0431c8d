/*
 * Puts a small proxy on loopback between a web context and the network, so that HTTPS requests for
 * a configured list of hosts end at a local server on 127.0.0.1. The set-up reads the environment,
 * starts the proxy, then points the website data manager at it and accepts the configured
 * certificate for those hosts. Each connection is then handled on a thread of its own: its request
 * head is read, its target checked, and bytes are copied both ways until the tunnel closes. The
 * proxy does not decrypt anything, so TLS runs between the engine and the local server.
 */
#include "host/gtk/test_site.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vebo {

namespace {

// Filled before the proxy starts and only read afterwards, so the connection threads share it
// without a lock.
struct TestSite {
    std::vector<std::string> hosts;
    guint16 port = 0;
};

// Reads one byte at a time so as to stop exactly after the blank line: later bytes belong to the
// tunnel and must stay in the stream. Gives false on end of stream, an error, or 8192 bytes
// without a blank line.
bool read_request_head(GInputStream* in, std::string& head) {
    char c;
    while (head.size() < 8192) {
        if (g_input_stream_read(in, &c, 1, nullptr, nullptr) != 1) return false;
        head += c;
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) return true;
    }
    return false;
}

void pipe_stream(GInputStream* from, GOutputStream* to) {
    char buffer[16384];
    for (;;) {
        gssize n = g_input_stream_read(from, buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0 || !g_output_stream_write_all(to, buffer, n, nullptr, nullptr, nullptr)) return;
    }
}

gboolean on_tunnel(GThreadedSocketService*, GSocketConnection* client, GObject*, gpointer data) {
    const auto* site = static_cast<const TestSite*>(data);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(client));
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(client));
    std::string head;
    if (!read_request_head(in, head)) return TRUE;
    std::istringstream line(head);
    std::string method, target;
    line >> method >> target;
    // "a.test:443" splits at index 6 into "a.test" and "443". Without a colon, host is the whole
    // target and colon + 1 wraps to 0, so the port check sees the whole target too.
    const auto colon = target.rfind(':');
    const std::string host = target.substr(0, colon);
    const bool known = std::find(site->hosts.begin(), site->hosts.end(), host) != site->hosts.end();
    // Any other host is unreachable, as a name that resolves nowhere: no answer at all.
    if (method == "CONNECT" && !known) return TRUE;
    if (method != "CONNECT" || target.substr(colon + 1) != "443") {
        const char refusal[] = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n";
        g_output_stream_write_all(out, refusal, sizeof refusal - 1, nullptr, nullptr, nullptr);
        return TRUE;
    }
    GSocketClient* connector = g_socket_client_new();
    GSocketConnection* upstream = g_socket_client_connect_to_host(connector, "127.0.0.1", site->port, nullptr, nullptr);
    g_object_unref(connector);
    if (!upstream) return TRUE;
    const char established[] = "HTTP/1.1 200 Connection Established\r\n\r\n";
    g_output_stream_write_all(out, established, sizeof established - 1, nullptr, nullptr, nullptr);
    // Both directions must flow at once, so the replies get a second thread. It captures locals by
    // reference and must be joined before they go away.
    std::thread back([&] {
        pipe_stream(g_io_stream_get_input_stream(G_IO_STREAM(upstream)), out);
        g_socket_shutdown(g_socket_connection_get_socket(client), FALSE, TRUE, nullptr);
    });
    pipe_stream(in, g_io_stream_get_output_stream(G_IO_STREAM(upstream)));
    // Ends the other thread's read from upstream, which could otherwise keep the join waiting.
    g_socket_shutdown(g_socket_connection_get_socket(upstream), TRUE, TRUE, nullptr);
    back.join();
    g_object_unref(upstream);
    return TRUE;
}

}  // namespace

void route_test_site(WebKitWebContext* context, WebKitWebsiteDataManager* data) {
    const char* hosts = std::getenv("VEBO_TEST_SITE_HOSTS");
    const char* port = std::getenv("VEBO_TEST_SITE_PORT");
    const char* cert_path = std::getenv("VEBO_TEST_SITE_CERT");
    if (!hosts || !port || !cert_path) return;
    auto* site = new TestSite;  // lives as long as the proxy: the whole process
    std::istringstream list(hosts);
    for (std::string host; std::getline(list, host, ',');) {
        if (!host.empty()) site->hosts.push_back(host);
    }
    site->port = static_cast<guint16>(std::atoi(port));

    GSocketService* proxy = g_threaded_socket_service_new(64);
    // Port 0 lets the system pick a free port; `bound` tells which one.
    GSocketAddress* loopback = g_inet_socket_address_new_from_string("127.0.0.1", 0);
    GSocketAddress* bound = nullptr;
    gboolean listening = g_socket_listener_add_address(G_SOCKET_LISTENER(proxy), loopback, G_SOCKET_TYPE_STREAM,
                                                       G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr);
    g_object_unref(loopback);
    if (!listening) return;
    const std::string proxy_uri =
        "http://127.0.0.1:" + std::to_string(g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound)));
    g_object_unref(bound);
    g_signal_connect(proxy, "run", G_CALLBACK(on_tunnel), site);
    g_socket_service_start(proxy);

    WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy_uri.c_str(), nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
    webkit_network_proxy_settings_free(settings);
    if (GTlsCertificate* cert = g_tls_certificate_new_from_file(cert_path, nullptr)) {
        for (const auto& host : site->hosts) webkit_web_context_allow_tls_certificate_for_host(context, cert, host.c_str());
        g_object_unref(cert);
    }
}

}  // namespace vebo
