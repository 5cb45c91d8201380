// The body side of an upload: the multipart form a browser posts to store
// one file, and the URL-encoded forms of its other buttons. The first part
// of a multipart body is written as it arrives into a new file of the
// upload folder (0600, made exclusively, never through a link), holding back
// the bytes that may begin the closing delimiter, so that a delimiter cut by
// any chunk border is still found and none of its bytes reach the file. The
// file counts as an upload only once that delimiter was found and the file
// closed; anything else (a cut body, a failed write, a refused name) removes
// it, and the receiver keeps why (UploadFailure). A file nobody moved away
// is removed when the receiver is reset or goes. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "UploadFailure.h"

namespace ferrylink {

using FormParams = std::map<std::string, std::string>;

// "--" and the boundary of a multipart/form-data Content-Type (letter case
// ignored, the last "boundary=" that names one, without its quotes, up to a
// quote, ';' or ','); nullopt when the value is not multipart or names none.
std::optional<std::string> MultipartDelimiter(std::string_view contentType);
// The file name of a part header's Content-Disposition: only a quoted
// filename counts, backslash escapes kept as they are.
std::optional<std::string> PartFileName(std::string_view header);
// The field name of a part header's Content-Disposition.
std::optional<std::string> PartFieldName(std::string_view header);
// The name a browser's file name stands for: an old Windows browser's path
// ("C:\..." or "\\...") cut after its last backslash, every name cut after
// its last '/', and "." or ".." the empty name.
std::string UploadName(std::string fileName, const std::optional<std::string>& userAgent);
// Stores each "key=value" pair of a URL-encoded chunk (key in lower case,
// value as sent); pieces without exactly one '=', the key "tmpfilename" and
// a chunk that is not UTF-8 store nothing.
void ParseFormBody(std::string_view chunk, FormParams& params);

class UploadReceiver {
public:
    // Reported once the first part's header is read, with the upload's name.
    using StartedHook = std::function<void(const std::string& name)>;

    explicit UploadReceiver(std::string folder) : folder_(std::move(folder)) {}
    ~UploadReceiver();
    UploadReceiver(const UploadReceiver&) = delete;
    UploadReceiver& operator=(const UploadReceiver&) = delete;

    // A new multipart body with this delimiter ("--" and the boundary);
    // forgets the previous body, removing its file when nobody moved it.
    void begin(std::string delimiter);
    // Forgets the body, removing a file nobody moved.
    void reset();

    // The first chunk: the opening line, the part header and the start of
    // the part data. A chunk that does not begin with the opening line, or
    // whose header does not end in it, is not UTF-8 or names no quoted file
    // name or no field, holds no upload. A name that is not a plain file
    // name every common file system takes (fs::isPortableName, also once
    // percent-decoded) is reported but gets no file.
    void handleMultipartHeader(std::string_view chunk, FormParams& params,
                               const std::optional<std::string>& userAgent, const StartedHook& started);
    // Part data; dropped once the delimiter was found or when no file is open.
    void handleMultipartBody(std::string_view data);
    // The body is all in: a file whose delimiter never came is removed and
    // its entries taken out of `params`, so only a whole upload is handed on.
    void finish(FormParams& params);

    const std::string& requestBoundry() const { return requestBoundry_; }
    // Whether the delimiter was found and the file closed with the part's bytes.
    bool complete() const { return complete_; }
    // Why a multipart body holds no whole upload, once that is known: no
    // file part (NoFile), a name refused (Name, or NoFile for an empty one),
    // a failed write (WriteFailed), or, at finish, no delimiter (Incomplete).
    const std::optional<UploadFailure>& failure() const { return failure_; }
    // The name the part header gave (and the started hook was told); none
    // before a part header was read.
    const std::optional<std::string>& fileName() const { return fileName_; }
    // The path of the upload's file (empty when none was made).
    const std::string& tmpPath() const { return tmpPath_; }
    const std::string& remainBody() const { return remainBody_; }

private:
    bool writeOut(std::string_view bytes);
    void closeFile();
    void dropFile();

    std::string folder_;
    std::string requestBoundry_;
    std::string mark_;  // CR LF and the delimiter
    int tmpUploadFileHandle_ = -1;
    std::string remainBody_;
    std::string tmpPath_;
    std::optional<std::string> fieldName_;  // set once a part header was read
    std::optional<std::string> fileName_;
    std::optional<UploadFailure> failure_;
    bool complete_ = false;
};

}  // namespace ferrylink
