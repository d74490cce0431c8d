// Which downloads the main window's page may start, and the names the save dialog proposes.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host/page_download.hpp"

using namespace vebo;

TEST(OwnPageDownload, Table) {
    const std::pair<const char*, bool> rows[] = {
        {"blob:vebochat://localhost/6f1c2a1e-0b7a-4c55-9f0e-1d2c3b4a5968", true},
        {"BLOB:vebochat://localhost/x", true},
        {"data:text/plain;charset=utf-8,ol%C3%A1", true},
        {"DATA:,x", true},
        {"blob:vebochat://localhost.evil.example/x", false},
        {"blob:vebochat://localhost@evil.example/x", false},
        {"blob:http://127.0.0.1:3100/x", false},
        {"blob:null/x", false},
        {"vebochat://localhost/relatorio.md", false},
        {"https://example.com/f.pdf", false},
        {"file:///etc/passwd", false},
        {"", false},
    };
    for (const auto& [uri, allowed] : rows) EXPECT_EQ(is_own_page_download(uri), allowed) << uri;
}

TEST(SaveName, KeepsAPlainFileNameWithNoFolderOrControlCharacter) {
    // std::string rows let one name carry a zero byte, with its length given as 3. Each slash or
    // control character becomes one dash, so "../a/b.txt" turns into "..-a-b.txt". Only an empty
    // name or a bare ".." falls back to "ficheiro".
    const std::pair<std::string, std::string> rows[] = {
        {"Relatório vendas2024.md", "Relatório vendas2024.md"},
        {"../a/b.txt", "..-a-b.txt"},
        {std::string("a\0b", 3), "a-b"},
        {"linha\nnova\x01.txt", "linha-nova-.txt"},
        {"\ttab\rcr\x1f\x7f.md", "-tab-cr--.md"},
        {"\x80\xff ok", "\x80\xff ok"},  // bytes of UTF-8 sequences stay
        {"", "ficheiro"},
        {"..", "ficheiro"},
    };
    for (const auto& [suggested, expected] : rows) EXPECT_EQ(save_name_for(suggested), expected) << suggested;
}
