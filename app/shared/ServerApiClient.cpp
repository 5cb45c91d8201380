// The first server's client.
#include "shared/ServerApiClient.h"

#include <charconv>

#include "core/Files.h"
#include "net/HttpMessage.h"
#include "shared/CatalogueDatabase.h"
#include "shared/ServerTransport.h"

namespace app {

namespace {

bool ServerAddressStartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && plat::net::equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool ServerAddressDigits(std::string_view text, size_t longest) {
    if (text.empty() || text.size() > longest) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// 127.x.x.x written as four decimal numbers of at most 255.
bool ServerAddressLoopbackV4(std::string_view host) {
    int parts = 0;
    bool first127 = false;
    while (true) {
        size_t dot = host.find('.');
        std::string_view part = host.substr(0, dot);
        if (!ServerAddressDigits(part, 3)) return false;
        unsigned value = 0;
        std::from_chars(part.data(), part.data() + part.size(), value);
        if (value > 255) return false;
        if (parts == 0) first127 = value == 127;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return parts == 4 && first127;
}

// A file name as one path segment. Dots are left as they are except in a
// name of only "." or "..", which the HTTP client would take for a step
// within the path (a book "...epub" asked at the address's root instead of
// under "books"): those dots are written as %2E.
std::string ServerPathSegment(const std::string& name) {
    if (name == ".") return "%2E";
    if (name == "..") return "%2E%2E";
    return plat::net::percentEncode(name);
}

struct ServerAddressSettings {
    std::string address;
    std::string identity;
};

plat::Task<ServerAddressSettings> ServerAddressRead(std::shared_ptr<CatalogueDatabase> store) {
    ServerAddressSettings settings{std::string(ServerApiClient::DefaultServerAddress), std::string(DefaultText)};
    auto get = store->GetSettingsAsync();
    std::optional<SettingsRow> row = co_await std::move(get);
    if (row) {
        settings.address = row->Text2.value_or(std::string());
        settings.identity = row->Text1.value_or(std::string(DefaultText));
    }
    settings.address = ServerApiClient::UsableAddress(settings.address);
    co_return settings;
}

plat::Task<std::string> ServerQueryUrl(std::shared_ptr<CatalogueDatabase> store, BookDescription description) {
    auto read = ServerAddressRead(std::move(store));
    ServerAddressSettings settings = co_await std::move(read);
    if (settings.address.empty()) co_return std::string();
    std::string name = ServerPathSegment(description.FileName.value_or(std::string()));
    std::string identity = plat::net::percentEncode(description.Identity.value_or(std::string()));
    co_return ServerApiClient::FillFormat(ServerApiClient::QueryUrlFormat, {settings.address, name, identity});
}

plat::Task<std::string> ServerSubmitUrl(std::shared_ptr<CatalogueDatabase> store) {
    auto read = ServerAddressRead(std::move(store));
    ServerAddressSettings settings = co_await std::move(read);
    if (settings.address.empty()) co_return std::string();
    co_return ServerApiClient::FillFormat(ServerApiClient::SubmitUrlFormat, {settings.address});
}

plat::Task<BookDescription> ServerDescribeBook(std::shared_ptr<CatalogueDatabase> store, std::string path) {
    BookDescription description;
    auto read = ServerAddressRead(std::move(store));
    ServerAddressSettings settings = co_await std::move(read);
    description.Identity = settings.identity;
    description.FileName = plat::fs::fileName(plat::fs::deletingExtension(path));
    description.Extension = plat::fs::extension(path);
    co_return description;
}

plat::Task<std::string> ServerFetchText(std::shared_ptr<CatalogueDatabase> store, BookDescription description) {
    auto build = ServerQueryUrl(std::move(store), std::move(description));
    std::string url = co_await std::move(build);
    if (url.empty()) co_return std::string();
    auto get = ServerTransport::GetTextAsync(std::move(url));
    co_return co_await std::move(get);
}

plat::Task<std::optional<DataRecord2>> ServerQueryBook(std::shared_ptr<CatalogueDatabase> store, std::string path) {
    auto describe = ServerDescribeBook(store, std::move(path));
    BookDescription description = co_await std::move(describe);
    if (description.Identity.value_or(std::string()).empty()) co_return std::nullopt;
    auto build = ServerQueryUrl(store, description);
    std::string url = co_await std::move(build);
    if (url.empty()) co_return std::nullopt;
    auto get = ServerTransport::GetTextAsync(std::move(url));
    std::string json = co_await std::move(get);
    co_return JsonCodec().FromJson(json);
}

plat::Task<bool> ServerSendJson(std::shared_ptr<CatalogueDatabase> store, std::string json) {
    auto build = ServerSubmitUrl(std::move(store));
    std::string url = co_await std::move(build);
    if (url.empty()) co_return false;
    bool ok = false;
    for (int post = 0; post < ServerApiClient::kMostPosts && !ok; ++post) {
        auto send = ServerTransport::PostJsonAsync(url, json);
        ok = co_await std::move(send);
    }
    co_return ok;
}

plat::Task<std::string> ServerIdentity(std::shared_ptr<CatalogueDatabase> store) {
    auto read = ServerAddressRead(std::move(store));
    ServerAddressSettings settings = co_await std::move(read);
    co_return settings.identity;
}

}  // namespace

ServerApiClient::ServerApiClient() : m_store(CatalogueDatabase::Instance()) {}

plat::Task<std::optional<DataRecord2>> ServerApiClient::QueryBookAsync(std::string path) {
    return ServerQueryBook(m_store, std::move(path));
}

plat::Task<BookDescription> ServerApiClient::DescribeBookAsync(std::string path) {
    return ServerDescribeBook(m_store, std::move(path));
}

plat::Task<bool> ServerApiClient::SendJsonAsync(std::string json) { return ServerSendJson(m_store, std::move(json)); }

plat::Task<std::string> ServerApiClient::FetchTextAsync(BookDescription description) {
    return ServerFetchText(m_store, std::move(description));
}

plat::Task<std::string> ServerApiClient::GetSubmitUrlAsync() { return ServerSubmitUrl(m_store); }

plat::Task<std::string> ServerApiClient::GetQueryUrlAsync(BookDescription description) {
    return ServerQueryUrl(m_store, std::move(description));
}

plat::Task<std::string> ServerApiClient::GetIdentityAsync() { return ServerIdentity(m_store); }

bool ServerApiClient::IsUsableAddress(std::string_view address) {
    for (char c : address) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return false;
    }
    bool secure = ServerAddressStartsWith(address, "https://");
    if (!secure && !ServerAddressStartsWith(address, "http://")) return false;
    std::string_view rest = address.substr(secure ? 8 : 7);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        port = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!port.empty() && port.front() != ':') return false;
    } else {
        size_t colon = host.find(':');
        if (colon != std::string_view::npos) {
            port = host.substr(colon);
            host = host.substr(0, colon);
        }
    }
    if (!port.empty() && !ServerAddressDigits(port.substr(1), 5)) return false;
    if (host.empty()) return false;
    if (secure) return true;
    return plat::net::equalsIgnoringCase(host, "localhost") || host == "[::1]" || ServerAddressLoopbackV4(host);
}

std::string ServerApiClient::UsableAddress(std::string_view address) {
    if (!IsUsableAddress(address)) return std::string();
    while (!address.empty() && address.back() == '/') address.remove_suffix(1);
    return std::string(address);
}

std::string ServerApiClient::FillFormat(std::string_view format, std::initializer_list<std::string_view> values) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        size_t close = format[i] == '{' ? format.find('}', i) : std::string_view::npos;
        if (close != std::string_view::npos) {
            size_t index = 0;
            auto [end, error] = std::from_chars(format.data() + i + 1, format.data() + close, index);
            if (error == std::errc() && end == format.data() + close && index < values.size()) {
                out += values.begin()[index];
                i = close;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace app
