// The file routes of the transfer service: the requests the browser pages
// make to list the screen's files (GET /files), download one
// (GET /files/NAME), delete one (POST /files/NAME with _method=delete),
// finish an upload (any other POST) and ask how far the current upload has
// come (GET /progress). A path with a slash after the file's name names no
// file. Every question about files goes to the screen through its
// WebFileResourceDelegate; the routes only check what the browser sent and
// send exactly one reply on the connection.
//
// A name from the browser is percent-decoded as UTF-8, must be a plain name
// (fs::isPlainName) and one the screen's list offers, and its file is opened
// relative to its folder's descriptor, never through a link: anything else
// names no file. The list and progress texts escape every string for the
// page's parser. An upload the screen stores is answered with the redirect
// to "/"; one it or the receiver refuses, with the refusal's status and its
// sentence (UploadFailure). Main thread only, within one request of the
// connection.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "WebFileResourceDelegate.h"
#include "net/HttpMessage.h"

namespace ferrylink {

class HTTPConnection;

// A string of the list or progress text with what would end or break it
// escaped: "'" as \', '"' as \", '\' as \\, control characters as \u00XX,
// and U+2028 and U+2029 (line ends to a script) as \u2028 and \u2029.
std::string FileListEscaped(std::string_view text);
// The file name a path piece stands for: percent-decoded as UTF-8 (no NUL)
// and a plain name (fs::isPlainName); nullopt for anything else.
std::optional<std::string> FileNameFromPath(std::string_view encoded);
// The list text of the delegate's files: a script array of
// {"name":…, "modification":…, "size":…, "id":N} in the list's order,
// "[]" without files. A string the screen does not give reads "(null)".
std::string FileListText(WebFileResourceDelegate& delegate);
// {"fileName":…,"size":…,"progress":P} with P in six decimals whatever the
// locale.
std::string UploadProgressText(const WebFileInfo* info, float progress);

class FileResource {
public:
    // Whether the routes answer the request: its path's first component,
    // cut at its first '.', is "files" or "progress" (letter case ignored).
    static bool canHandle(const plat::net::HttpMessage& request);
    // A resource for the connection's current request, without a delegate.
    static std::unique_ptr<FileResource> initWithConnection(HTTPConnection& connection);

    std::shared_ptr<WebFileResourceDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebFileResourceDelegate> delegate) { delegate_ = std::move(delegate); }

    // Chooses the route by method and path and sends its one reply.
    void handleRequest();
    void actionList();
    void getProgress();
    // `name`: the file name as it stands in the path (percent-encoded).
    void actionShow(const std::string& name);
    void actionDelete(const std::string& name);
    void actionNew();

private:
    explicit FileResource(HTTPConnection& connection);
    // The decoded name when it is plain and the screen lists it.
    std::optional<std::string> listedName(WebFileResourceDelegate& delegate, const std::string& encoded) const;

    const plat::net::HttpMessage& request_;
    const std::map<std::string, std::string>& parameters_;
    HTTPConnection& connection_;
    std::weak_ptr<WebFileResourceDelegate> delegate_;
};

}  // namespace ferrylink
