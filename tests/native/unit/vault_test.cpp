// The credential's load, store and clear over a fake vault and a temporary data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "support/test_app.hpp"
#include "token/vault.hpp"

using namespace vebo;
namespace fs = std::filesystem;

namespace {

// Each failure flag makes its operation return before item is touched, so a failed call leaves the
// stored value as it was.
class FakeVault : public Vault {
public:
    // The value exactly as stored, blanks included; load may answer with a trimmed copy while this
    // stays unchanged.
    std::optional<std::string> item;
    bool read_fails = false;
    bool write_fails = false;
    bool erase_fails = false;
    // Counts only the writes that succeeded.
    int writes = 0;
    // Runs at the start of each write, ahead of the failure check, so a test can act at the moment
    // just before the value changes.
    std::function<void()> before_write;

    Result<std::optional<std::string>> read() override {
        if (read_fails) return Err{"keychain locked"};
        return item;
    }
    Result<Done> write(const std::string& credential) override {
        // Calling an empty std::function throws, so tests that set no hook depend on this test.
        if (before_write) before_write();
        if (write_fails) return Err{"write refused"};
        ++writes;
        item = credential;
        return Done{};
    }
    Result<Done> erase() override {
        if (erase_fails) return Err{"erase refused"};
        item.reset();
        return Done{};
    }
};

// Gives each case its own directory and removes it with everything inside, including anything load
// has moved aside there.
struct Folder {
    fs::path dir = vebo::fresh_temp_dir();
    // Built from dir, so it must stay declared after it.
    fs::path file = dir / "device-token";
    ~Folder() { fs::remove_all(dir); }

    // Binary mode keeps line ends and bytes that aren't UTF-8 just as the row gives them.
    void put(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    bool has_file() const { return fs::exists(file); }
    // A folder in the file's place: reading finds nothing, deleting fails.
    void make_undeletable() const {
        fs::create_directories(file);
        // An empty directory could still be removed by a plain delete; this entry inside is what
        // makes the deletion fail.
        std::ofstream(file / "x") << "x";
    }
};

const std::string kGood = "abcdefghij_KLMNOPQ-12";  // 21 allowed characters

TEST(VaultLoad, EveryBranch) {
    struct Row {
        const char* name;
        std::optional<std::string> item;
        bool read_fails;
        bool write_fails;
        std::optional<std::string> file;  // contents of the former file; none: no file
        // What load hands back; none means that no credential was found, which is a success and
        // not an error.
        std::optional<std::string> reply;
        std::optional<std::string> item_after;
        bool file_after;
        bool unreadable = false;  // the load fails with the keychain's read message
    };
    // A value in the vault decides the answer even when it is blank: the reply is then none,
    // although the file holds a good credential. The former file goes only once the vault could be
    // read and, where a move was due, written. With a locked vault or a refused write it stays,
    // and its trimmed text still serves as the reply.
    const std::vector<Row> rows = {
        {"file with line end moves into the vault", {}, false, false, kGood + "\n", kGood, kGood, false},
        {"blank file is left alone", {}, false, false, " \n\t", {}, {}, true},
        {"nothing anywhere", {}, false, false, {}, {}, {}, false},
        {"vault wins and the file goes", "stored-in-keyring-0001", false, false, kGood, "stored-in-keyring-0001",
         "stored-in-keyring-0001", false},
        {"vault value is trimmed", "  stored-in-keyring-0001\n", false, false, {}, "stored-in-keyring-0001",
         "  stored-in-keyring-0001\n", false},
        {"blank vault value is none, the file still goes", " \n", false, false, kGood, {}, " \n", false},
        {"locked vault falls back to the file, nothing moves", {}, true, false, kGood + "\n", kGood, {}, true},
        {"locked vault without a file is said", {}, true, false, {}, {}, {}, false, true},
        {"locked vault with a blank file is said", {}, true, false, " \n", {}, {}, true, true},
        {"invalid former value moves unchanged after trimming", {}, false, false, "  a.b=c \n", "a.b=c", "a.b=c", false},
        {"failed move keeps the file", {}, false, true, kGood, kGood, {}, true},
        {"file that is not UTF-8 counts as none", {}, false, false, "\xff\xfe" + kGood, {}, {}, true},
    };
    for (const auto& row : rows) {
        Folder folder;
        if (row.file) folder.put(*row.file);
        FakeVault vault;
        vault.item = row.item;
        vault.read_fails = row.read_fails;
        vault.write_fails = row.write_fails;

        auto loaded = load(vault, folder.file);
        if (row.unreadable) {
            ASSERT_FALSE(loaded.ok()) << row.name;
            EXPECT_EQ(loaded.error(), kKeychainReadFailed) << row.name;
        } else {
            ASSERT_TRUE(loaded.ok()) << row.name << ": " << loaded.error();
            EXPECT_EQ(*loaded, row.reply) << row.name;
        }
        // Compared after failed loads as well, since those must leave both the vault and the file
        // unchanged.
        EXPECT_EQ(vault.item, row.item_after) << row.name;
        EXPECT_EQ(folder.has_file(), row.file_after) << row.name;
    }
}

// Something that is no credential in the former file's place is moved aside unread, and the
// load answers at once.
TEST(VaultLoad, ADeviceAPipeOrAHugeFormerFileIsMovedAside) {
    // Reading /dev/zero never ends, and opening a pipe for reading blocks until a writer comes.
    // The third file starts with a valid credential and is stretched to 100 << 20 = 104857600
    // bytes, so only its size rules it out.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> rows = {
        {"link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
        {"pipe without a writer", [](const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
        {"100 MB file", [](const fs::path& f) { std::ofstream(f) << kGood; fs::resize_file(f, 100ull << 20); }},
    };
    for (const auto& [name, make] : rows) {
        Folder folder;
        make(folder.file);
        FakeVault vault;
        auto loaded = load(vault, folder.file);
        ASSERT_TRUE(loaded.ok()) << name;
        EXPECT_EQ(*loaded, std::nullopt) << name;
        // symlink_status looks at the link itself; following it would report on /dev/zero, which
        // exists whatever load did.
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder.file))) << name;
        // One entry left in the folder proves a rename: a deletion would leave none.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.dir), fs::directory_iterator()), 1) << name;
    }
}

TEST(VaultStore, ChecksTheCredential) {
    struct Row {
        std::string credential;
        bool ok;
    };
    // Lengths from 20 to 256 are accepted, both ends included. The rows built from the first 20
    // characters of kGood are long enough, so the added character is what fails them. This check
    // is stricter than load, which moves a former "a.b=c" as it is.
    const std::vector<Row> rows = {
        {std::string(19, 'a'), false},
        {std::string(20, 'a'), true},
        {std::string(256, 'Z'), true},
        {std::string(257, 'Z'), false},
        {kGood.substr(0, 20) + ".", false},
        {kGood.substr(0, 20) + "=", false},
        {kGood.substr(0, 20) + "\xc3\xa9", false},  // é
        {kGood + " ", false},                      // not trimmed
        {"", false},
    };
    for (const auto& row : rows) {
        Folder folder;
        // An older file is put in place to show that success deletes it and a refusal leaves it.
        folder.put("old-credential-from-file");
        FakeVault vault;
        auto r = store(vault, folder.file, row.credential);
        EXPECT_EQ(r.ok(), row.ok) << row.credential;
        if (row.ok) {
            EXPECT_EQ(vault.item, row.credential);
            EXPECT_FALSE(folder.has_file());
        } else {
            EXPECT_EQ(r.error(), kInvalidSession);
            // No write at all: the credential is checked before the vault is reached.
            EXPECT_EQ(vault.writes, 0);
            EXPECT_TRUE(folder.has_file());
        }
    }
}

TEST(VaultStore, RefusedWriteGivesTheFixedTextAndKeepsTheFile) {
    Folder folder;
    folder.put(kGood);
    FakeVault vault;
    vault.write_fails = true;
    auto r = store(vault, folder.file, kGood);
    ASSERT_FALSE(r.ok());
    // The vault's own "write refused" is replaced by this constant, whereas clear passes the text
    // of a failed erase on.
    EXPECT_EQ(r.error(), kKeychainWriteFailed);
    EXPECT_TRUE(folder.has_file());
}

TEST(VaultStore, UndeletableFormerFileIsIgnored) {
    Folder folder;
    folder.make_undeletable();
    FakeVault vault;
    // By the time the deletion fails the vault already holds the credential, so the store still
    // counts as done.
    EXPECT_TRUE(store(vault, folder.file, kGood).ok());
    EXPECT_EQ(vault.item, kGood);
}

TEST(VaultClear, Outcomes) {
    struct Row {
        const char* name;
        bool erase_fails;
        bool file_undeletable;
        bool ok;
        const char* error;  // nullptr: any file-system text
    };
    // When both steps fail, the erase's text is the one reported. A failure of either step alone
    // is enough to fail the call.
    for (const auto& row : {Row{"nothing stored", false, false, true, ""},
                            Row{"erase and delete both fail: the erase's text", true, true, false, "erase refused"},
                            Row{"only the delete fails", false, true, false, nullptr},
                            Row{"only the erase fails", true, false, false, "erase refused"}}) {
        Folder folder;
        if (row.file_undeletable) folder.make_undeletable();
        FakeVault vault;
        vault.item = kGood;
        vault.erase_fails = row.erase_fails;
        auto r = clear(vault, folder.file);
        EXPECT_EQ(r.ok(), row.ok) << row.name;
        if (!row.ok) {
            if (row.error) {
                EXPECT_EQ(r.error(), row.error) << row.name;
            } else {
                EXPECT_FALSE(r.error().empty()) << row.name;
            }
        }
        // The item must be gone even in the row where only the deletion fails: that failure
        // neither prevents nor undoes the erase.
        if (!row.erase_fails) {
            EXPECT_FALSE(vault.item) << row.name;
        }
    }
}

TEST(VaultClear, RemovesItemAndFormerFile) {
    Folder folder;
    folder.put(kGood);
    FakeVault vault;
    vault.item = kGood;
    ASSERT_TRUE(clear(vault, folder.file).ok());
    EXPECT_FALSE(vault.item);
    EXPECT_FALSE(folder.has_file());
}

// The first start moves the former file while sign-in stores a fresh credential: the
// fresh one must be what remains, however the two interleave.
TEST(VaultConcurrency, MoveOfFormerFileDoesNotOverwriteANewerCredential) {
    // The vault starts empty, so load takes the former value from the file and begins to write it.
    // The hook then lets sign-in store the fresh one. Had that store finished inside the pause,
    // the former value would be written over it, so it has to wait for the move to end.
    Folder folder;
    folder.put("former-credential-0000001");
    FakeVault vault;
    const std::string fresh = "fresh-credential-00000001";
    std::thread sign_in;
    std::atomic<bool> started{false};
    vault.before_write = [&] {
        // Sign-in's own write enters this hook too; the flag keeps it from starting a second
        // thread. It is atomic because two threads may reach it.
        if (started.exchange(true)) return;
        // The move is about to write the former value: sign-in runs now.
        sign_in = std::thread([&] { EXPECT_TRUE(store(vault, folder.file, fresh).ok()); });
        // Leaves sign-in enough time to overtake the move if nothing held it back.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    EXPECT_EQ(*load(vault, folder.file), "former-credential-0000001");
    // The fake has no lock of its own, so its item is read only after the other thread has ended.
    sign_in.join();
    EXPECT_EQ(vault.item, fresh);
    EXPECT_FALSE(folder.has_file());
}

TEST(VaultPath, FormerFileLivesInTheDataFolder) {
    auto app = vebo::make_test_app();
    auto path = legacy_path(*app);
    ASSERT_TRUE(path.ok());
    // The name is spelled out here and not taken from the code under test, so that changing it
    // there fails this test.
    EXPECT_EQ(*path, *app->data_dir() / "device-token");
}

}  // namespace
