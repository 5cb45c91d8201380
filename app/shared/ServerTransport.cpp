// The server transport.
#include "shared/ServerTransport.h"

#include <stdexcept>

#include "net/HttpClient.h"
#include "shared/CompressedContent.h"
#include "shared/HttpStatusError.h"
#include "shared/PlatformServices.h"
#include "tk/ServiceLocator.h"

namespace app {

namespace net = plat::net;

namespace {

// Posts `content` and answers whether the reply contains SuccessReply.
bool PostAndCheck(net::HttpClient& client, const std::string& url, std::shared_ptr<net::HttpContent> content) {
    net::HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.content = std::move(content);
    auto response = client.send(request);
    if (!response->isSuccess()) throw HttpStatusError(ServerTransport::PostFailureFormat, response->status());
    return response->readAll(ServerTransport::kLongestReply).find(ServerTransport::SuccessReply) != std::string::npos;
}

}  // namespace

plat::Task<std::string> ServerTransport::GetTextAsync(std::string url) {
    auto step = plat::runOnWorker([url] {
        net::HttpClient client;
        net::HttpRequest request;
        request.url = url;
        auto response = client.send(request);
        if (!response->isSuccess()) throw HttpStatusError(FetchFailureFormat, response->status());
        return response->readAll(kLongestReply);
    });
    co_return co_await step;
}

plat::Task<bool> ServerTransport::PostFileAsync(std::string url, std::string path) {
    auto files = plat::tk::ServiceLocator::get<FileService>();
    if (!files) throw std::runtime_error("no file service is registered");
    if (!files->FileExists(path)) co_return false;
    auto text = std::make_shared<net::StringContent>(files->ReadAllText(path), FileMediaType);
    auto content = std::make_shared<CompressedContent>(std::move(text));
    auto step = plat::runOnWorker([url, content] {
        net::HttpClient client;
        return PostAndCheck(client, url, content);
    });
    co_return co_await step;
}

plat::Task<bool> ServerTransport::PostJsonAsync(std::string url, std::string json) {
    auto content = std::make_shared<net::StringContent>(std::move(json));
    content->headers().add("Content-Encoding", std::string(JsonEncodingEntry));
    auto step = plat::runOnWorker([url, content] {
        net::HttpClient client;
        client.defaultHeaders().add(std::string(ClientHeaderName), std::string(ClientHeaderValue));
        return PostAndCheck(client, url, content);
    });
    co_return co_await step;
}

}  // namespace app
