// The page's storage on a disk that fails: what the data folder shows wrong, in words the user
// can act on, and a database of the page set aside only where the disk is not at fault.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "host/os_error.hpp"
#include "host/page_storage.hpp"
#include "support/call.hpp"
#include "support/small_disk.hpp"

using namespace vebo;
using vebo::call;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty text, so a missing file shows up as a failed
// comparison and not as an exception.
std::string text_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(PageStorage, SaysWhatFailedAndWhatToDoWithoutTheSystemsText) {
    const fs::path folder = "/home/ana/.local/share/app";
    const struct {
        int err;
        std::string text;
    } rows[] = {
        {ENOSPC, "o disco está cheio. Liberta espaço no disco e tenta novamente."},
        {EDQUOT, "o disco está cheio. Liberta espaço no disco e tenta novamente."},
        {EROFS, "a pasta da app (/home/ana/.local/share/app) está só de leitura. Verifica as permissões dessa pasta e do disco onde está."},
        {EACCES, "a app não tem permissão para escrever na pasta da app (/home/ana/.local/share/app). Verifica as permissões dessa pasta."},
        {EIO, "o disco falhou ao escrever na pasta da app (/home/ana/.local/share/app). Verifica o disco e as permissões dessa pasta."},
        {EISDIR, "não foi possível escrever na pasta da app (/home/ana/.local/share/app). Verifica as permissões dessa pasta e se há espaço livre no disco."},
    };
    // The texts are compared whole because the user reads them. A full disk and a spent quota
    // share one text, and EISDIR gets the general one, which names both permissions and free
    // space.
    for (const auto& row : rows) EXPECT_EQ(storage_failure_text(row.err, folder), row.text) << row.err;
}

// The engine's folder for the copy database, as WebKitGTK 2.50 names it.
TEST(PageStorage, NamesTheEnginesFolderOfADatabase) {
    // The path has to match the engine's own to the letter: with any difference, setting a
    // database aside would look in a folder the engine does not use.
    EXPECT_EQ(page_database_folder("/d", "vebochat-guardado"),
              "/d/webview/databases/indexeddb/v1/vebochat_localhost_0/"
              "8E877218978CD86EE8B81FEC2CF2FB051D4757711DAB30F7D7425C125B8A3B20");
}

enum class Fault { None, Full, ReadOnly };

TEST(PageStorage, SetsADatabaseAsideOnlyOnASoundDisk) {
    for (Fault fault : {Fault::None, Fault::Full, Fault::ReadOnly}) {
        SmallDisk disk(4 << 20);
        // The skip returns from the whole test, so without a mounted disk the remaining faults and
        // the empty-name check at the end do not run either.
        if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
        auto app = make_test_app();
        app->set_data_dir(disk.dir());
        const fs::path folder = page_database_folder(disk.dir(), "vebochat-guardado");
        fs::create_directories(folder);
        // The unnamed stream closes at the end of this statement, so the bytes are written out
        // before the disk is filled or turned read-only. The fault has to come last, since the
        // folder and file could not be created after it.
        std::ofstream(folder / "IndexedDB.sqlite3") << "damaged bytes";
        if (fault == Fault::Full) disk.fill("filler");
        if (fault == Fault::ReadOnly) disk.make_read_only();

        auto problem = call(*app, "storage_problem", json::object());
        ASSERT_TRUE(problem.ok) << problem.error;
        EXPECT_EQ(problem.value["folder"], disk.dir().string());
        auto aside = call(*app, "storage_set_aside_database", {{"name", "vebochat-guardado"}});
        if (fault == Fault::None) {
            // Null advice is how the command reports a disk with nothing wrong.
            EXPECT_EQ(problem.value["advice"], nullptr);
            ASSERT_TRUE(aside.ok) << aside.error;
            // The reply is the folder's new place, directly under webview-damaged, with its files
            // unchanged inside.
            const fs::path moved = aside.value.get<std::string>();
            EXPECT_EQ(moved.parent_path(), disk.dir() / "webview-damaged");
            EXPECT_EQ(text_of(moved / "IndexedDB.sqlite3"), "damaged bytes");
            EXPECT_FALSE(fs::exists(folder)) << "the engine would open the damaged files again";
            // The folder is gone after the first call, so a repeat has nothing to move and yields
            // null.
            EXPECT_EQ(call(*app, "storage_set_aside_database", {{"name", "vebochat-guardado"}}).value, nullptr);
        } else {
            // Both commands must give the same text for the same fault, built here from the errno
            // each fault should produce: ENOSPC when full, EROFS when read-only.
            const std::string text = storage_failure_text(fault == Fault::Full ? ENOSPC : EROFS, disk.dir());
            EXPECT_EQ(problem.value["advice"], text);
            EXPECT_EQ(aside.error, text);
            EXPECT_EQ(text_of(folder / "IndexedDB.sqlite3"), "damaged bytes") << "a sound copy on a failing disk stays";
        }
    }
    // An empty name is refused even with no disk fault set up, so the refusal comes from the name.
    auto app = make_test_app();
    EXPECT_FALSE(call(*app, "storage_set_aside_database", {{"name", ""}}).ok);
}

}  // namespace
