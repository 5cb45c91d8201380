// The settings cache.
#include "shared/AppSettings.h"

#include <memory>
#include <mutex>

#include "core/Env.h"
#include "shared/CatalogueDatabase.h"

namespace app {

namespace {

// The cached values; reset with the singletons, so each test starts from a
// fresh process's state.
struct AppSettingsState {
    std::mutex mutex;
    OptText identity;
    OptText serverAddress;
    OptText uploadAddress;
    bool reportsAllowed = false;
};

std::shared_ptr<AppSettingsState>& AppSettingsSlot() {
    static auto* slot = new std::shared_ptr<AppSettingsState>();
    return *slot;
}

std::mutex& AppSettingsSlotMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

std::shared_ptr<AppSettingsState> AppSettingsNow() {
    std::lock_guard<std::mutex> hold(AppSettingsSlotMutex());
    auto& slot = AppSettingsSlot();
    if (!slot) {
        slot = std::make_shared<AppSettingsState>();
        plat::SingletonRegistry::add("AppSettings", [] {
            std::lock_guard<std::mutex> again(AppSettingsSlotMutex());
            AppSettingsSlot().reset();
        });
    }
    return slot;
}

OptText ReadAppSetting(OptText AppSettingsState::*member) {
    auto state = AppSettingsNow();
    std::lock_guard<std::mutex> hold(state->mutex);
    return (*state).*member;
}

void WriteAppSetting(OptText AppSettingsState::*member, OptText value) {
    auto state = AppSettingsNow();
    std::lock_guard<std::mutex> hold(state->mutex);
    (*state).*member = std::move(value);
}

}  // namespace

OptText AppSettings::Identity() { return ReadAppSetting(&AppSettingsState::identity); }
void AppSettings::SetIdentity(OptText value) { WriteAppSetting(&AppSettingsState::identity, std::move(value)); }
OptText AppSettings::ServerAddress() { return ReadAppSetting(&AppSettingsState::serverAddress); }
void AppSettings::SetServerAddress(OptText value) { WriteAppSetting(&AppSettingsState::serverAddress, std::move(value)); }
OptText AppSettings::UploadAddress() { return ReadAppSetting(&AppSettingsState::uploadAddress); }
void AppSettings::SetUploadAddress(OptText value) { WriteAppSetting(&AppSettingsState::uploadAddress, std::move(value)); }

bool AppSettings::ReportsAllowed() {
    auto state = AppSettingsNow();
    std::lock_guard<std::mutex> hold(state->mutex);
    return state->reportsAllowed;
}

void AppSettings::SetReportsAllowed(bool allowed) {
    auto state = AppSettingsNow();
    std::lock_guard<std::mutex> hold(state->mutex);
    state->reportsAllowed = allowed;
}

plat::Task<void> AppSettings::LoadAsync() {
    auto state = AppSettingsNow();
    auto store = CatalogueDatabase::Instance();
    auto get = store->GetSettingsAsync();
    std::optional<SettingsRow> row = co_await std::move(get);
    if (!row) co_return;
    std::lock_guard<std::mutex> hold(state->mutex);
    state->identity = row->Text1;
    state->serverAddress = row->Text2;
    state->uploadAddress = row->Text3;
}

plat::Task<void> AppSettings::CommitAsync() {
    auto state = AppSettingsNow();
    SettingsRow row;
    {
        std::lock_guard<std::mutex> hold(state->mutex);
        row.RowID = 1;
        row.Text1 = state->identity;
        row.Text2 = state->serverAddress;
        row.Text3 = state->uploadAddress;
    }
    // The row is handed over before the first wait: the catalogue writes
    // the saves in the order they were started.
    auto store = CatalogueDatabase::Instance();
    auto save = store->SaveSettingsAsync(std::move(row));
    co_await std::move(save);
}

bool AppSettings::IsServerAddress(std::string_view address) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (address.size() <= scheme.size()) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            same = c == scheme[i];
        }
        if (same) return true;
    }
    return false;
}

}  // namespace app
