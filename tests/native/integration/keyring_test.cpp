// The vault against the real Secret Service (a private, unlocked gnome-keyring).
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "support/call.hpp"
#include "support/test_app.hpp"
#include "token/keyring.hpp"

using namespace vebo;
using vebo::call;

namespace {

// Two random numbers keep the item apart from those of other tests and earlier runs, so a first
// read finds nothing.
std::string unique_service() {
    std::random_device rd;
    return "com.vebochat.test.keyring" + std::to_string(rd()) + std::to_string(rd());
}

// The second argument runs each posted job at once on the posting thread, so these tests need no
// main loop. The unique identifier doubles as the keyring's service name.
std::unique_ptr<App> app_with_own_item() {
    auto app = std::make_unique<App>(Settings{"http://127.0.0.1:3100", unique_service(), ""},
                                     [](Runtime::Job job) { job(); });
    app->set_data_dir(vebo::fresh_temp_dir());
    return app;
}

TEST(Keyring, ReadWriteEraseRoundTrip) {
    Keyring keyring(unique_service());
    auto empty = keyring.read();
    ASSERT_TRUE(empty.ok()) << empty.error();
    // A missing item is a successful read holding nothing, not an error.
    EXPECT_FALSE(*empty);

    ASSERT_TRUE(keyring.write("first-credential-000001").ok());
    ASSERT_TRUE(keyring.write("second-credential-00002").ok());
    // The second write replaces the first value under the same service.
    EXPECT_EQ(*keyring.read(), std::optional<std::string>("second-credential-00002"));
    // Another service name is another item.
    EXPECT_FALSE(*Keyring(unique_service()).read());

    ASSERT_TRUE(keyring.erase().ok());
    EXPECT_FALSE(*keyring.read());
    EXPECT_TRUE(keyring.erase().ok()) << "erasing nothing succeeds";
}

TEST(Keyring, CommandsMoveTheFormerFileSetAndClear) {
    auto app = app_with_own_item();
    const auto former = *app->data_dir() / "device-token";
    std::filesystem::create_directories(former.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // token_get reads it. The line break is not part of the token that comes back.
    std::ofstream(former) << "former-credential-00001\n";

    auto got = call(*app, "token_get", json::object());
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.value, "former-credential-00001");
    EXPECT_FALSE(std::filesystem::exists(former));
    // A separate Keyring reads the item, which shows that the token was stored and not merely
    // returned from the file.
    EXPECT_EQ(*Keyring(app->settings().identifier).read(), std::optional<std::string>("former-credential-00001"));

    // The refused token leaves the command with kInvalidSession; the longer one below passes.
    auto bad = call(*app, "token_set", {{"token", "short"}});
    EXPECT_EQ(bad.error, kInvalidSession);
    auto set = call(*app, "token_set", {{"token", "fresh-credential-000001"}});
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_EQ(call(*app, "token_get", json::object()).value, "fresh-credential-000001");

    auto cleared = call(*app, "token_clear", json::object());
    ASSERT_TRUE(cleared.ok) << cleared.error;
    // Null also shows that nothing is moved in again, as the former file went with the first
    // token_get.
    EXPECT_EQ(call(*app, "token_get", json::object()).value, json(nullptr));
}

}  // namespace
