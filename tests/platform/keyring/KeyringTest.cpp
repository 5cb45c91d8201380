// The system credential store against a Secret Service of its own:
// keyring-check.sh runs this program three times with LECTRA_KEYRING set to
// how the session looks: "none" (no session bus), "unlocked" (a keyring
// daemon on a private session bus with its login collection unlocked) and
// "locked" (the same collection, the daemon started without unlocking it).
// Passwords are kept in the service only in the second case; the memory
// store stands in otherwise. No other test reaches a keyring.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Secret.h"
#include "testkit/Harness.h"

namespace {

std::string KeyringCase() {
    const char* kind = getenv("LECTRA_KEYRING");
    return kind ? kind : "";
}

bool IsMemoryStore(const std::shared_ptr<plat::CredentialStore>& store) {
    return dynamic_cast<plat::MemoryCredentialStore*>(store.get()) != nullptr;
}

// Whether any file under `root` holds `bytes`.
bool AnyFileHolds(const std::string& root, const std::string& bytes) {
    std::error_code error;
    if (!std::filesystem::exists(root, error)) return false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file(error)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(bytes) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

TEST(KeyringStore, TheSystemStoreIsTheSecretServiceOnlyWhenItsCollectionIsOpen) {
    plat::test::Harness h;
    std::string kind = KeyringCase();
    ASSERT_TRUE(kind == "none" || kind == "unlocked" || kind == "locked") << "run through keyring-check.sh";
    auto store = plat::CredentialStore::makeSystemStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(IsMemoryStore(store), kind != "unlocked");

    // Whichever it is, it keeps, replaces and forgets a password.
    const std::string account = "lectra.book.7";
    EXPECT_FALSE(store->lookup(account));
    EXPECT_TRUE(store->store(account, plat::Secret("first")));
    EXPECT_TRUE(store->store(account, plat::Secret("second")));
    auto found = store->lookup(account);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->reveal(), "second");
    EXPECT_TRUE(store->remove(account));
    EXPECT_FALSE(store->lookup(account));
    EXPECT_FALSE(store->remove(account));
}

TEST(KeyringStore, TheServiceKeepsPasswordsPerDataFolderAndNeverInTheClear) {
    if (KeyringCase() != "unlocked") GTEST_SKIP() << "needs the unlocked keyring";
    plat::test::Harness h;
    // Bytes a NUL cannot cut short, and text beyond ASCII.
    const std::string password = std::string("p\0ss w\xC3\xB6rd ", 12) + "7fQz-unique-marker";
    const std::string account = "lectra.book.1";
    std::string firstFolder = plat::Env::current().home;
    auto first = plat::CredentialStore::makeSystemStore();
    ASSERT_FALSE(IsMemoryStore(first));
    ASSERT_TRUE(first->store(account, plat::Secret(password)));

    // Another store object of the same folder reads it back: it is kept by
    // the service, not by the object.
    auto again = plat::CredentialStore::makeSystemStore();
    auto found = again->lookup(account);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->reveal(), password);

    // Another data folder has its own book 1.
    plat::Env::current().home = firstFolder + "-other";
    auto other = plat::CredentialStore::makeSystemStore();
    EXPECT_FALSE(other->lookup(account));
    EXPECT_TRUE(other->store(account, plat::Secret("the other one")));
    EXPECT_FALSE(other->remove("lectra.book.2"));
    plat::Env::current().home = firstFolder;
    found = again->lookup(account);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->reveal(), password);

    // The keyring's files and the data folder never hold the password.
    const char* data = getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data);
    EXPECT_FALSE(AnyFileHolds(data, "7fQz-unique-marker"));
    EXPECT_FALSE(AnyFileHolds(firstFolder, "7fQz-unique-marker"));

    EXPECT_TRUE(first->remove(account));
    EXPECT_FALSE(again->lookup(account));
    plat::Env::current().home = firstFolder + "-other";
    EXPECT_TRUE(other->remove(account));
    plat::Env::current().home = firstFolder;
}

TEST(KeyringStore, TestsPinTheMemoryStore) {
    plat::test::Harness h;
    EXPECT_TRUE(IsMemoryStore(plat::CredentialStore::shared()));
}
