// The file commands inside an approved folder: listing, reading text and bytes, writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "code_support.hpp"

using namespace vebo;

namespace {

// A directory is read in no fixed order, so listings are sorted by name before they are compared.
json sorted_listing(const json& entries) {
    std::vector<json> items(entries.begin(), entries.end());
    std::sort(items.begin(), items.end(), [](const json& a, const json& b) { return a["name"] < b["name"]; });
    return json(items);
}

TEST(Files, ListDirReportsEveryEntryWithoutFollowingLinks) {
    CodeProject p;
    fs::create_directories(p.root / "empty");
    fs::create_directories(p.root / "d/.hidden-dir");
    write_file(p.root / "d/.env", "");
    // A file name may hold bytes that are not UTF-8, which JSON cannot carry; the listing shows
    // such a byte as the replacement character.
    write_file(p.root / "d/b\xff.txt", "");
    fs::create_symlink(p.root / "d/.hidden-dir", p.root / "d/link-to-dir");

    auto empty = p.run("code_list_dir", {{"root", p.root.string()}, {"path", "empty"}});
    // An empty folder must give an empty array, not null.
    EXPECT_EQ(empty.value.dump(), "[]");
    auto a = p.run("code_list_dir", {{"root", p.root.string()}, {"path", "d"}});
    ASSERT_TRUE(a.ok) << a.error;
    // Written in the order sorted_listing produces. The link to a folder is reported with is_dir
    // false, since the entry itself is a link.
    const json expected = json::parse(R"([{"name":".env","is_dir":false},{"name":".hidden-dir","is_dir":true},)"
                                      R"({"name":"b\ufffd.txt","is_dir":false},{"name":"link-to-dir","is_dir":false}])");
    EXPECT_EQ(sorted_listing(a.value).dump(), expected.dump());
    auto file = p.run("code_list_dir", {{"root", p.root.string()}, {"path", "d/.env"}});
    EXPECT_EQ(file.error, "Not a directory (os error 20)");
}

TEST(Files, ReadingTextAndBytes) {
    CodeProject p;
    write_file(p.root / "utf8.txt", "olá\r\nmundo");
    // The single byte 0xe1 is "á" in Latin-1 but not valid UTF-8: reading as text refuses this
    // file, and reading as bytes returns it unchanged.
    write_file(p.root / "latin1.txt", "ol\xe1");
    fs::create_directories(p.root / "dir");
    const std::string root = p.root.string();

    // Line endings come back as they are on disk, with no change from \r\n to \n.
    EXPECT_EQ(p.run("code_read_file", {{"root", root}, {"path", "utf8.txt"}}).value, "olá\r\nmundo");
    // An absolute path is accepted when it lies inside the project.
    EXPECT_EQ(p.run("code_read_file", {{"root", root}, {"path", root + "/utf8.txt"}}).value, "olá\r\nmundo");
    EXPECT_EQ(p.run("code_read_file", {{"root", root}, {"path", "latin1.txt"}}).error,
              "stream did not contain valid UTF-8");
    EXPECT_EQ(p.run("code_read_file", {{"root", root}, {"path", "dir"}}).error, "Is a directory (os error 21)");
    EXPECT_EQ(p.run("code_read_file", {{"root", root}, {"path", "none"}}).error,
              "No such file or directory (os error 2)");

    auto bytes = p.run("code_read_bytes", {{"root", root}, {"path", "latin1.txt"}});
    ASSERT_TRUE(bytes.is_bytes);
    EXPECT_EQ(bytes.bytes.data, (std::vector<std::uint8_t>{'o', 'l', 0xe1}));
    EXPECT_EQ(p.run("code_read_bytes", {{"root", root}, {"path", "dir"}}).error, "não é um ficheiro");

    // A named pipe nobody writes to must not hold up the command thread: it is not even opened.
    ASSERT_EQ(mkfifo((p.root / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(p.run("code_read_file", {{"root", root}, {"path", "fifo"}}).error, "não é um ficheiro");
    EXPECT_EQ(p.run("code_read_bytes", {{"root", root}, {"path", "fifo"}}).error, "não é um ficheiro");
}

TEST(Files, ReadBytesTakesExactly50MiB) {
    CodeProject p;
    const std::uint64_t limit = 50ull * 1024 * 1024;
    // Checks both sides of the limit: 52,428,800 bytes are read, one byte more is refused.
    for (std::uint64_t size : {limit, limit + 1}) {
        fs::path f = p.root / "big.bin";
        write_file(f, "");
        // Growing the file by its size alone writes no data, so the test needs neither the time
        // nor the disk space of a real 50 MB file.
        fs::resize_file(f, size);
        auto a = p.run("code_read_bytes", {{"root", p.root.string()}, {"path", "big.bin"}});
        if (size == limit) {
            ASSERT_TRUE(a.ok) << a.error;
            EXPECT_EQ(a.bytes.data.size(), limit);
        } else {
            EXPECT_EQ(a.error, "ficheiro grande de mais (mais de 50 MB)");
        }
    }
}

// Text too large to send whole is refused by its size before a byte is read (a sparse file by
// the size it declares), and its parts can still be read.
TEST(Files, ReadTextTakesExactly32MiBAndPartsOfAnyFile) {
    CodeProject p;
    const std::string root = p.root.string();
    const std::uint64_t limit = 32ull * 1024 * 1024;
    // 33,554,432 bytes pass and one more does not. The file is all zero bytes, which are valid
    // UTF-8, so only the size can cause a refusal.
    for (std::uint64_t size : {limit, limit + 1}) {
        write_file(p.root / "big.txt", "");
        fs::resize_file(p.root / "big.txt", size);
        auto a = p.run("code_read_file", {{"root", root}, {"path", "big.txt"}});
        if (size == limit) {
            ASSERT_TRUE(a.ok) << a.error;
            EXPECT_EQ(a.value.get<std::string>().size(), limit);
        } else {
            EXPECT_EQ(a.error, "ficheiro grande de mais para o ler inteiro (mais de 32 MB)");
        }
    }

    // 40 MB of text: its first part, a part from a line far in, and one past the end.
    {
        // 400,000 lines of 100 bytes make 40,000,000 bytes, above the limit for a whole read. The
        // block's end closes the stream, so everything is on disk before the first read.
        std::ofstream out(p.root / "huge.log", std::ios::binary);
        const std::string line = std::string(99, 'x') + "\n";
        for (int i = 0; i < 400'000; ++i) out << line;
    }
    write_file(p.root / "euro.txt", "a\n€€€\nz");
    // A null from_line leaves the argument out; cut tells whether the file goes on after the part
    // returned.
    struct Row {
        const char* path;
        json from_line;
        std::uint64_t max_bytes;
        std::string text;
        bool cut;
    };
    // Lines count from 1: starting at 399,999 leaves the last two lines, 200 bytes, and 400,002
    // lies past the end and gives empty text, not an error. A start of 0 also means the beginning.
    // With 150 bytes the first part is one line of 100 and 50 bytes of the next. A "€" takes 3
    // bytes, so a cap of 5 holds one and stops before the second.
    const std::vector<Row> rows = {
        {"huge.log", nullptr, 150, std::string(99, 'x') + "\n" + std::string(50, 'x'), true},
        {"huge.log", 399'999, 1000, std::string(99, 'x') + "\n" + std::string(99, 'x') + "\n", false},
        {"huge.log", 400'002, 1000, "", false},
        {"euro.txt", 2, 5, "€", true},  // never half a character
        {"euro.txt", 2, 100, "€€€\nz", false},
        {"euro.txt", 0, 100, "a\n€€€\nz", false},
    };
    for (const auto& row : rows) {
        // Giving maxBytes changes the shape of the reply: an object with text, cut and size in
        // place of a plain string.
        json args = {{"root", root}, {"path", row.path}, {"maxBytes", row.max_bytes}};
        if (!row.from_line.is_null()) args["fromLine"] = row.from_line;
        auto a = p.run("code_read_file", args);
        ASSERT_TRUE(a.ok) << row.path << " " << row.from_line << ": " << a.error;
        EXPECT_EQ(a.value["text"], row.text) << row.path << " " << row.from_line;
        EXPECT_EQ(a.value["cut"], row.cut) << row.path << " " << row.from_line;
        // The size is that of the whole file, not of the part returned.
        EXPECT_EQ(a.value["size"], fs::file_size(p.root / row.path));
    }
    // The file just read in parts is still refused when it is asked for whole.
    EXPECT_EQ(p.run("code_read_file", {{"root", root}, {"path", "huge.log"}}).error,
              "ficheiro grande de mais para o ler inteiro (mais de 32 MB)");
    write_file(p.root / "latin1.txt", "ol\xe1");
    // Reading a part does not relax the rule on encoding.
    EXPECT_EQ(p.run("code_read_file", {{"root", root}, {"path", "latin1.txt"}, {"maxBytes", 100}}).error,
              "stream did not contain valid UTF-8");
}

TEST(Files, WriteCreatesFoldersAndKeepsTheFileMode) {
    CodeProject p;
    const std::string root = p.root.string();
    auto a = p.run("code_write_file", {{"root", root}, {"path", "src/novo/a.txt"}, {"contents", "linha\r\n"}});
    ASSERT_TRUE(a.ok) << a.error;
    // A successful write answers null.
    EXPECT_EQ(a.value, json(nullptr));
    EXPECT_EQ(file_text(p.root / "src/novo/a.txt"), "linha\r\n");

    // An unusual mode is set so that a rewrite that made the file anew with default permissions
    // would show. The empty contents also check that the old text is fully gone.
    fs::permissions(p.root / "src/novo/a.txt", fs::perms(0640));
    ASSERT_TRUE(p.run("code_write_file", {{"root", root}, {"path", "src/novo/a.txt"}, {"contents", ""}}).ok);
    EXPECT_EQ(file_text(p.root / "src/novo/a.txt"), "");
    EXPECT_EQ(mode_of(p.root / "src/novo/a.txt"), 0640u);

    fs::create_directories(p.root / "taken");
    EXPECT_EQ(p.run("code_write_file", {{"root", root}, {"path", "taken"}, {"contents", "x"}}).error,
              "Is a directory (os error 21)");
    // Counting the entries shows that the failed write left no temporary file beside the folder it
    // could not replace.
    EXPECT_EQ(std::distance(fs::directory_iterator(p.root), fs::directory_iterator()), 2);  // src, taken
}

TEST(Files, AWriteThatFailsLeavesTheOldFileWhole) {
    CodeProject p;
    write_file(p.root / "keep.txt", "old content");
    // A file-size limit makes the write fail part-way through.
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with error 27, which
    // the command can report.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    // Only the soft limit is lowered, so the old value can be set again without special rights.
    // 4096 bytes is far below the 100,000 to be written.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    auto a = p.run("code_write_file", {{"root", p.root.string()}, {"path", "keep.txt"}, {"contents", std::string(100000, 'n')}});
    // The limit and the handler belong to the whole process, so both are put back before any
    // check, or they would affect later tests.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(a.error, "File too large (os error 27)");
    EXPECT_EQ(file_text(p.root / "keep.txt"), "old content");
    // Only keep.txt may remain: a half-written temporary file would raise the count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(p.root), fs::directory_iterator()), 1);
}

TEST(Files, ComputerInfoNamesTheComputer) {
    CodeProject p;
    struct Row {
        const char* computername;
        const char* hostname;
        const char* name;
    };
    // COMPUTERNAME goes before HOSTNAME. An empty COMPUTERNAME still counts as set and gives an
    // empty name, while a null one moves on to HOSTNAME; the fixed name is used only when both are
    // null.
    for (auto row : {Row{"estudio", "host", "estudio"}, Row{nullptr, "host", "host"}, Row{"", "host", ""},
                     Row{nullptr, nullptr, "O meu computador"}}) {
        ScopedEnv c("COMPUTERNAME", row.computername);
        ScopedEnv h("HOSTNAME", row.hostname);
        auto a = p.run("code_computer_info", json::object());
        EXPECT_EQ(a.value.dump(), json({{"name", row.name}, {"platform", "linux"}}).dump());
    }
}

}  // namespace
