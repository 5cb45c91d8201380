// The settings cache (written at every commit, in the order of the
// commits, loaded from the row, set from the page only to web addresses)
// and the Wi-Fi status answer with a fake connectivity.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "net/Connectivity.h"
#include "shared/AppSettings.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeHandlers.h"
#include "shared/BridgeNames.h"
#include "shared/CatalogueDatabase.h"
#include "shared/NetworkStatusReporter.h"
#include "testkit/Harness.h"

using app::AppSettings;
using app::CatalogueDatabase;
using app::SettingsRow;
using apptest::AwaitTask;

namespace {

std::optional<SettingsRow> StoredSettingsRow(plat::test::Harness& h) {
    h.settle();
    return AwaitTask(h, CatalogueDatabase::Instance()->GetSettingsAsync());
}

}  // namespace

// Commits started together, as a page's controls start them, land in their
// order, the first of them inserting the row; and a reader's one change is
// kept as well as a later one.
TEST(AppSettings, EveryCommitWritesTheRowInTheOrderOfTheCommits) {
    plat::test::Harness h;
    AppSettings::SetIdentity("ann");
    plat::detach(AppSettings::CommitAsync());
    AppSettings::SetServerAddress("https://a.example");
    plat::detach(AppSettings::CommitAsync());
    AppSettings::SetUploadAddress("https://b.example");
    plat::detach(AppSettings::CommitAsync());
    EXPECT_EQ(StoredSettingsRow(h), (SettingsRow{1, "ann", "https://a.example", "https://b.example"}));

    AppSettings::SetIdentity("someone else");
    AwaitTask(h, AppSettings::CommitAsync());
    EXPECT_EQ(StoredSettingsRow(h), (SettingsRow{1, "someone else", "https://a.example", "https://b.example"}));
}

TEST(AppSettings, LoadCopiesTheRowAndAnEmptyStoreLeavesNone) {
    plat::test::Harness h;
    AwaitTask(h, AppSettings::LoadAsync());
    EXPECT_FALSE(AppSettings::Identity());
    EXPECT_FALSE(AppSettings::ServerAddress());
    EXPECT_FALSE(AppSettings::UploadAddress());

    AwaitTask(h, CatalogueDatabase::Instance()->SaveSettingsAsync(SettingsRow{1, "id", "http://s", std::nullopt}));
    AppSettings::SetUploadAddress("http://kept-or-not");
    AwaitTask(h, AppSettings::LoadAsync());
    EXPECT_EQ(AppSettings::Identity(), "id");
    EXPECT_EQ(AppSettings::ServerAddress(), "http://s");
    EXPECT_FALSE(AppSettings::UploadAddress());  // the row's none is copied too
}

TEST(AppSettings, ThePairCommandTakesOnlyWebAddressesAndAlwaysCommits) {
    plat::test::Harness h;
    apptest::RegisterFakeServices();
    app::BridgeHandlers handlers;
    struct Case {
        const char* key;
        const char* value;
        app::OptText server;
        app::OptText upload;
    };
    const Case cases[] = {
        {app::bridge::kServerAddressKey, "http://first.example", "http://first.example", std::nullopt},
        {app::bridge::kUploadAddressKey, "HTTPS://second.example/up", "http://first.example",
         "HTTPS://second.example/up"},
        {"another key", "http://third.example", "http://first.example", "HTTPS://second.example/up"},
        {app::bridge::kServerAddressKey, "file:///etc/passwd", "http://first.example", "HTTPS://second.example/up"},
        {app::bridge::kUploadAddressKey, "http://", "http://first.example", "HTTPS://second.example/up"},
        {app::bridge::kServerAddressKey, "javascript:alert(1)//http://x", "http://first.example",
         "HTTPS://second.example/up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        handlers.StoreSettingPair(c.key, c.value);
        EXPECT_EQ(AppSettings::ServerAddress(), c.server);
        EXPECT_EQ(AppSettings::UploadAddress(), c.upload);
        EXPECT_FALSE(AppSettings::Identity());
        // Every call commits what was set by then.
        EXPECT_EQ(StoredSettingsRow(h), (SettingsRow{1, std::nullopt, c.server, c.upload}));
    }
}

namespace {

class StatusFakeConnectivity : public plat::net::Connectivity {
public:
    StatusFakeConnectivity(bool connected, std::vector<int> kinds) : m_connected(connected), m_kinds(std::move(kinds)) {}
    bool isConnected() override { return m_connected; }
    std::vector<int> connectionKinds() override {
        ++kindsAsked;
        return m_kinds;
    }
    int kindsAsked = 0;

private:
    bool m_connected;
    std::vector<int> m_kinds;
};

}  // namespace

TEST(NetworkStatus, WifiOnlyWhenConnectedWithAWifiConnection) {
    plat::test::Harness h;
    struct Case {
        const char* what;
        bool connected;
        std::vector<int> kinds;
        bool wifi;
        int kindsAsked;
    };
    const Case cases[] = {
        {"not connected", false, {1}, false, 0},
        {"connected, no kinds", true, {}, false, 1},
        {"wired only", true, {2}, false, 1},
        {"wired and Wi-Fi", true, {2, 1}, true, 1},
        {"unknown kinds and Wi-Fi", true, {7, 0, 1, 2}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto fake = std::make_shared<StatusFakeConnectivity>(c.connected, c.kinds);
        plat::Env::current().makeConnectivity = [fake] { return fake; };
        apptest::ReplyRecorder replies;
        app::NetworkStatusReporter::Instance()->ReportWifiStatus();
        EXPECT_EQ(replies.calls(), std::vector<app::ScriptCall>{app::BridgeCommandNames::BuildCall12(c.wifi)});
        EXPECT_EQ(fake->kindsAsked, c.kindsAsked);
    }
    // Without a callback the answer is dropped and nothing fails.
    app::NetworkStatusReporter::Instance()->ReportWifiStatus();
}
