// A request body sent through gzip: it carries the header fields of the body
// it wraps plus the "gzip" encoding entry, declares no length (so the
// request goes out chunked) and compresses the wrapped body piece by piece
// as the request pulls it.
#pragma once

#include <memory>
#include <string_view>

#include "net/HttpClient.h"

namespace app {

class CompressedContent final : public plat::net::HttpContent {
public:
    static constexpr std::string_view EncodingEntry = "gzip";
    // The name a missing wrapped body is reported under.
    static constexpr std::string_view WrappedArgument = "wrapped";

    // Throws std::invalid_argument naming WrappedArgument for a null body.
    explicit CompressedContent(std::shared_ptr<plat::net::HttpContent> wrapped);
    ~CompressedContent() override;

    std::optional<uint64_t> length() const override { return std::nullopt; }
    size_t read(char* buffer, size_t capacity) override;

private:
    struct Compressor;
    std::shared_ptr<plat::net::HttpContent> m_wrapped;
    std::unique_ptr<Compressor> m_compressor;
};

}  // namespace app
