// Which addresses a task window may show, and how the URL parser reads them.
#include <gtest/gtest.h>

#include "vebowork/origin.hpp"
#include "vebowork/url.hpp"

using namespace vebo;

namespace {

// The loop in the first test picks its branch by origin, so a row sets either origin or error and
// leaves the other null. With origin set, error is never read.
struct OriginRow {
    const char* address;
    const char* origin;  // nullptr when refused
    const char* error;
};

TEST(PublicOrigin, Table) {
    // One message covers a wrong scheme, another port, credentials, IP literals and local or
    // single-label names, so these rows don't tell which rule refused the address.
    const char* refused = kNotPublicHttps;
    const OriginRow rows[] = {
        {"https://example.com/a?b#c", "https://example.com", nullptr},
        {"https://example.com:443/x", "https://example.com", nullptr},
        {"https://example.com:0443/", "https://example.com", nullptr},
        {"HTTPS://WWW.Example.COM/", "https://www.example.com", nullptr},
        {"https://example.com./", "https://example.com.", nullptr},
        {"https://bücher.de/", "https://xn--bcher-kva.de", nullptr},
        {"https://BÜCHER.de/", "https://xn--bcher-kva.de", nullptr},
        {"https://ｅｘａｍｐｌｅ.com/", "https://example.com", nullptr},
        {"https://ex%61mple.com/", "https://example.com", nullptr},
        {"https://-edge-.example.com/", "https://-edge-.example.com", nullptr},
        {"  https://example.com/\n", "https://example.com", nullptr},
        {"https://example.com:8443/", nullptr, refused},
        {"https://example.com:80/", nullptr, refused},
        {"http://example.com/", nullptr, refused},
        {"wss://example.com/", nullptr, refused},
        {"https://user@example.com/", nullptr, refused},
        {"https://user:pw@example.com/", nullptr, refused},
        {"https://:pw@example.com/", nullptr, refused},
        {"https://localhost/", nullptr, refused},
        {"https://intranet/", nullptr, refused},
        {"https://app.localhost/", nullptr, refused},
        {"https://APP.LOCALHOST./", nullptr, refused},
        {"https://printer.local/", nullptr, refused},
        {"https://db.internal/", nullptr, refused},
        {"https://127.0.0.1/", nullptr, refused},
        {"https://2130706433/", nullptr, refused},
        {"https://0x7f.1/", nullptr, refused},
        {"https://0177.0.0.1/", nullptr, refused},
        {"https://1.2.3.4./", nullptr, refused},
        {"https://%31%32%37.0.0.1/", nullptr, refused},
        {"https://[::1]/", nullptr, refused},
        {"https://[2001:db8::1]:443/", nullptr, refused},
        {"https://./", nullptr, refused},
        {"example.com", nullptr, "URL inválido."},
        {"https://", nullptr, "URL inválido."},
        {"https://exa mple.com/", nullptr, "URL inválido."},
        {"https://[::1/", nullptr, "URL inválido."},
        {"https://256.0.0.1.2/", nullptr, "URL inválido."},
        {"https://example.com:65536/", nullptr, "URL inválido."},
        {"https://xn--a.com/", nullptr, "URL inválido."},
        {"", nullptr, "URL inválido."},
        {"data:text/html,<p>hi</p>", nullptr, "Falta o domínio."},
        {"blob:https://example.com/5f3c", nullptr, "Falta o domínio."},
        {"javascript:alert(1)", nullptr, "Falta o domínio."},
        {"about:blank", nullptr, "Falta o domínio."},
        {"file:///etc/passwd", nullptr, "Falta o domínio."},
    };
    for (const auto& row : rows) {
        auto got = public_origin(row.address);
        if (row.origin) {
            // ASSERT leaves the whole test at the first mismatch, so the next line never
            // dereferences a failed result; the rows after it then don't run.
            ASSERT_TRUE(got.ok()) << row.address << ": " << got.error();
            EXPECT_EQ(*got, row.origin) << row.address;
        } else {
            ASSERT_FALSE(got.ok()) << row.address << " gave " << *got;
            EXPECT_EQ(got.error(), row.error) << row.address;
        }
    }
}

TEST(UrlParser, SerialisesAsBrowsersDo) {
    // In the path, %2e counts as a dot, so /%2e%2E/x/.%2e/y stays at the root, drops x and ends as
    // /y. Of two equally long zero runs in an IPv6 host only the first becomes "::", and 192.168
    // turns into c0a8. The foo: host keeps its capital because only schemes such as https
    // lowercase it.
    const std::pair<const char*, const char*> rows[] = {
        {"HTTPS://Example.com:443/a/./b/../c?q= 1#f g", "https://example.com/a/c?q=%201#f%20g"},
        {"https://example.com", "https://example.com/"},
        {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
        {"https://example.com/%2e%2E/x/.%2e/y", "https://example.com/y"},
        {"https://example.com/á?x='é'", "https://example.com/%C3%A1?x=%27%C3%A9%27"},
        {"https://[0:0:0:0:0:0:0:1]/", "https://[::1]/"},
        {"https://[2001:db8:0:0:1:0:0:1]/", "https://[2001:db8::1:0:0:1]/"},
        {"https://[::ffff:192.168.0.1]/", "https://[::ffff:c0a8:1]/"},
        {"https://0x7f.1/", "https://127.0.0.1/"},
        {"https://a:b@c.com:8080/", "https://a:b@c.com:8080/"},
        {"foo://Host/P", "foo://Host/P"},
        {"mailto:A@b.c", "mailto:A@b.c"},
    };
    for (const auto& [in, out] : rows) {
        auto url = parse_url(in);
        // Stops before the dereference below if parsing failed; a wrong href only records a
        // failure and the loop goes on.
        ASSERT_TRUE(url) << in;
        EXPECT_EQ(url->href(), out) << in;
    }
}

}  // namespace
