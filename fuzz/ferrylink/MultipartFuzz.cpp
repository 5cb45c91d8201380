// Feeds multipart bodies to the upload receiver in chunks cut where the
// input says: the input's own bytes as a whole body (a hostile browser),
// then the same bytes as the data of a well-formed part, which must be
// stored byte for byte unless they hold the delimiter. Either way nothing
// is left in the folder once the receiver is reset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "UploadReceiver.h"
#include "core/Files.h"

namespace {

constexpr std::string_view kMultipartDelimiter = "--fz7Q";

struct MultipartFuzzWorld {
    plat::fs::TempFolder folder{"fuzz-multipart"};
};

// Feeds `body` as a first chunk of at least `first` bytes and later chunks
// of the sizes in `cuts` (then the rest).
void FeedBody(ferrylink::UploadReceiver& receiver, ferrylink::FormParams& params, std::string_view body,
              size_t first, const std::vector<size_t>& cuts) {
    receiver.begin(std::string(kMultipartDelimiter));
    size_t take = std::min(body.size(), first);
    receiver.handleMultipartHeader(body.substr(0, take), params, std::nullopt, {});
    body.remove_prefix(take);
    for (size_t cut : cuts) {
        size_t n = std::min(body.size(), cut);
        receiver.handleMultipartBody(body.substr(0, n));
        body.remove_prefix(n);
    }
    if (!body.empty()) receiver.handleMultipartBody(body);
    receiver.finish(params);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MultipartFuzzWorld world;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first bytes choose the chunk sizes: a count, then one byte each.
    std::vector<size_t> cuts;
    if (!input.empty()) {
        size_t count = static_cast<unsigned char>(input[0]) % 16;
        input.remove_prefix(1);
        for (size_t i = 0; i < count && !input.empty(); ++i) {
            cuts.push_back(static_cast<unsigned char>(input[0]) + 1u);
            input.remove_prefix(1);
        }
    }
    {
        ferrylink::UploadReceiver receiver(world.folder.path());
        ferrylink::FormParams params;
        FeedBody(receiver, params, input, 8190, cuts);
        if (!receiver.complete() && params.count("tmpfilename")) abort();
        receiver.reset();
    }
    {
        ferrylink::UploadReceiver receiver(world.folder.path());
        ferrylink::FormParams params;
        std::string head = std::string(kMultipartDelimiter) +
                           "\r\nContent-Disposition: form-data; name=\"newfile\"; filename=\"f.epub\"\r\n\r\n";
        std::string body = head + std::string(input) + "\r\n" + std::string(kMultipartDelimiter) + "--\r\n";
        FeedBody(receiver, params, body, head.size() + (cuts.empty() ? 0 : cuts[0] - 1), cuts);
        if (!receiver.complete()) abort();
        std::string mark = "\r\n" + std::string(kMultipartDelimiter);
        if ((std::string(input) + "\r\n").find(mark) == std::string::npos &&
            plat::fs::readFile(receiver.tmpPath()) != std::string(input))
            abort();
        if (params["newfile"] != "f.epub") abort();
        receiver.reset();
    }
    if (!plat::fs::listDirectory(world.folder.path()).empty()) abort();
    return 0;
}
