// The client of the application's first server: it posts JSON texts (up to
// four times while the server does not answer success) and asks the server
// about a book file, named by the reader's identity and the file's name.
// The identity and the server's address come from the catalogue's settings
// row. Nothing is sent while no usable address is configured: the address
// must be https, or http to this machine (127.0.0.0/8, localhost, [::1]);
// an operation then answers false or none without a request. Every value
// put into a URL is percent-encoded on its own.
//
// The operations run on main and never block; each one keeps what it needs,
// so the client may go before its tasks end. A failure of the transport (a
// status other than 2xx, a network failure) fails the task and is not
// tried again.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "shared/DataRecords.h"
#include "shared/JsonCodec.h"

namespace app {

class CatalogueDatabase;

// What the server is asked about a book.
struct BookDescription {
    OptText Identity;
    // The file's name without its extension.
    OptText FileName;
    // The extension without its leading dot.
    OptText Extension;
    friend bool operator==(const BookDescription&, const BookDescription&) = default;
};

class ServerApiClient {
public:
    // {0} is the server's address without a trailing '/', {1} the file
    // name and {2} the identity, each percent-encoded.
    static constexpr std::string_view SubmitUrlFormat = "{0}/submit";
    static constexpr std::string_view QueryUrlFormat = "{0}/books/{1}?identity={2}";
    // No server is built in: only the settings row names one.
    static constexpr std::string_view DefaultServerAddress = "";
    static constexpr int kMostPosts = 4;

    ServerApiClient();

    // Posts the record's JSON text.
    template <class Record>
    plat::Task<bool> SubmitAsync(const Record& value) {
        return SendJsonAsync(JsonCodec().ToJson(value));
    }
    // The record the server describes the book at `path` with; none for an
    // empty identity or no server (no request then), or a "null" answer. An
    // answer that is not such a record fails the task with JsonError.
    plat::Task<std::optional<DataRecord2>> QueryBookAsync(std::string path);
    plat::Task<BookDescription> DescribeBookAsync(std::string path);
    // Whether the server answered success to one of at most four posts.
    plat::Task<bool> SendJsonAsync(std::string json);
    // The server's answer about the book; empty, with no request, when no
    // server is configured.
    plat::Task<std::string> FetchTextAsync(BookDescription description);
    // Empty when no server is configured.
    plat::Task<std::string> GetSubmitUrlAsync();
    plat::Task<std::string> GetQueryUrlAsync(BookDescription description);
    // The row's identity; DefaultText without a row or identity.
    plat::Task<std::string> GetIdentityAsync();

    // Whether requests may go to `address`: https with a host, or http to a
    // loopback host; no user information.
    static bool IsUsableAddress(std::string_view address);
    // `address` without trailing '/' when usable, else empty.
    static std::string UsableAddress(std::string_view address);
    // `format` with each "{n}" replaced by values[n] as they are.
    static std::string FillFormat(std::string_view format, std::initializer_list<std::string_view> values);

private:
    std::shared_ptr<CatalogueDatabase> m_store;
};

}  // namespace app
