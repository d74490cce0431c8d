// HTTPS on loopback for tests: a throwaway certificate and a libsoup server presenting it.
#pragma once

#include <libsoup/soup.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vebo {

// Writes cert.pem and key.pem into `dir` for the subject names ("DNS:host" or
// "IP:address", the first one also the common name); answers the certificate's path, or an
// empty path when openssl failed.
inline std::filesystem::path make_certificate(const std::filesystem::path& dir, const std::vector<std::string>& names) {
    std::string san;
    for (const auto& name : names) san += (san.empty() ? "" : ",") + name;
    const auto cert = dir / "cert.pem";
    const std::string common = names[0].substr(names[0].find(':') + 1);
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + common +
                                " -addext subjectAltName=" + san + " -keyout " + (dir / "key.pem").string() +
                                " -out " + cert.string() + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? cert : std::filesystem::path();
}

struct HttpsServer {
    SoupServer* server = nullptr;
    int port = 0;
};

// A server on a loopback port presenting the certificate that make_certificate left in
// `dir`, attached to the calling thread's default main context and answering every path
// with `handler`; none when it could not start.
inline std::optional<HttpsServer> listen_https(const std::filesystem::path& dir, SoupServerCallback handler,
                                               gpointer data) {
    GTlsCertificate* cert =
        g_tls_certificate_new_from_files((dir / "cert.pem").c_str(), (dir / "key.pem").c_str(), nullptr);
    if (!cert) return std::nullopt;
    SoupServer* server = soup_server_new("tls-certificate", cert, nullptr);
    g_object_unref(cert);
    soup_server_add_handler(server, nullptr, handler, data, nullptr);
    if (!soup_server_listen_local(server, 0, SoupServerListenOptions(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY),
                                  nullptr)) {
        g_object_unref(server);
        return std::nullopt;
    }
    GSList* uris = soup_server_get_uris(server);
    const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    return HttpsServer{server, port};
}

}  // namespace vebo
