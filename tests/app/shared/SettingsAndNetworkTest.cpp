// The settings cache (written at the third commit only, loaded from the
// row, set from the page only to web addresses) and the Wi-Fi status answer
// with a fake connectivity.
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

TEST(AppSettings, OnlyTheThirdCommitWritesTheRow) {
    plat::test::Harness h;
    AppSettings::SetIdentity("reader");
    AppSettings::SetServerAddress("https://a.example");
    AwaitTask(h, AppSettings::CommitAsync());
    AwaitTask(h, AppSettings::CommitAsync());
    EXPECT_FALSE(StoredSettingsRow(h));

    AppSettings::SetUploadAddress("https://b.example");
    AwaitTask(h, AppSettings::CommitAsync());
    const SettingsRow written{1, "reader", "https://a.example", "https://b.example"};
    EXPECT_EQ(StoredSettingsRow(h), written);

    AppSettings::SetIdentity("someone else");
    AwaitTask(h, AppSettings::CommitAsync());
    EXPECT_EQ(StoredSettingsRow(h), written);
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
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        handlers.StoreSettingPair(c.key, c.value);
        ++calls;
        EXPECT_EQ(AppSettings::ServerAddress(), c.server);
        EXPECT_EQ(AppSettings::UploadAddress(), c.upload);
        EXPECT_FALSE(AppSettings::Identity());
        // Every call commits: the third one writes what was set by then.
        auto stored = StoredSettingsRow(h);
        if (calls < AppSettings::kWritingCommit) {
            EXPECT_FALSE(stored);
        } else {
            EXPECT_EQ(stored, (SettingsRow{1, std::nullopt, "http://first.example", "HTTPS://second.example/up"}));
        }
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
