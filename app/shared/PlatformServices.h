// The services the platform layer offers the shared logic, registered with
// the toolkit's service locator (plat::tk::ServiceLocator) under these
// interface types and looked up by them; a lookup gives none when nothing is
// registered. No operation reports failure other than by an empty or
// unchanged result, unless it says otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Task.h"
#include "shared/DataRecords.h"

namespace plat {
class Image;
}

namespace app {

// Paths of the application's files.
class FileService {
public:
    virtual ~FileService() = default;
    // `relativePath` under the root `storageKind` selects (0 the documents
    // folder, any other the caches folder); `relativePath` itself when empty,
    // and empty when the result would leave the root.
    virtual std::string FullPath(const std::string& relativePath, int32_t storageKind) = 0;
    // The part of `path` after that root and one separator; `path` unchanged
    // when it does not lie under the root.
    virtual std::string RelativePath(const std::string& path, int32_t storageKind) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Deletes the file when there is one.
    virtual void DeleteFile(const std::string& path) = 0;
    // Stores an image; its stored location, empty on failure.
    virtual std::string SaveImage(std::shared_ptr<plat::Image> image) = 0;
    // The full path of a stored location.
    virtual std::string ResolvePath(const std::string& storedLocation) = 0;
    // The value handed to the web page for a file (picked files, covers in
    // the book list).
    virtual std::string ConvertForPage(const std::string& path) = 0;
    // The value handed to the web page for the cover of one book.
    virtual std::string ConvertLocationForPage(const std::string& location) = 0;
    // Makes sure the folder exists.
    virtual void PrepareFolder(const std::string& folder) = 0;
    // Work the page asks for whose result it does not read.
    virtual plat::Task<void> QueryValueAsync() = 0;
    // A number the page asks for.
    virtual plat::Task<double> QueryNumberAsync() = 0;
    virtual int64_t FileSize(const std::string& path) = 0;
    // The whole file as text (UTF-8); empty when it cannot be read.
    virtual std::string ReadAllText(const std::string& path) = 0;
};

// The folders the kinds of files go to.
class FolderService {
public:
    virtual ~FolderService() = default;
    virtual std::string RootA() = 0;     // books of the application's own format, pictures, fonts
    virtual std::string RootB() = 0;     // the other books and media
    virtual std::string DataRoot() = 0;  // the application's data file
};

// The reading SDK's document, opened to read a book's information.
class DocumentService {
public:
    virtual ~DocumentService() = default;
    virtual bool Open(const std::string& fullPath, const std::string& text) = 0;
    virtual std::string ReadInfoText1() = 0;
    virtual std::string ReadInfoText2() = 0;
    virtual std::string ReadInfoText3() = 0;
    virtual int32_t ReadInfoNumber() = 0;
    virtual std::shared_ptr<plat::Image> ReadCover() = 0;
    virtual void Close() = 0;
};

// Texts describing the device, for the report log's header.
class DeviceInformationService {
public:
    virtual ~DeviceInformationService() = default;
    virtual std::string DeviceText1() = 0;
    virtual std::string DeviceText2() = 0;
    virtual std::string DeviceText3() = 0;
    virtual std::string DeviceText4() = 0;
};

// Values looked up by key, for the report log's entries; each answers
// whether the key was found.
class LookupService {
public:
    virtual ~LookupService() = default;
    virtual bool LookupText1(const std::string& key, std::string& value) = 0;
    virtual bool LookupText2(const std::string& key, std::string& value) = 0;
    virtual bool LookupRecord(const std::string& key, DataRecord1& value) = 0;
};

// The report upload's platform side (none of its operations is used yet).
class ReportUploadService {
public:
    virtual ~ReportUploadService() = default;
};

// What shows a book in the reading screen: its open completes once the
// reading screen has taken the book. The platform registers it (the launch
// page) when the application has started.
class PresentingPage {
public:
    virtual ~PresentingPage() = default;
    virtual plat::Task<void> OpenAsync(std::string fullPath, std::string option) = 0;
};

// Two platform commands the page may start.
class ServiceA {
public:
    virtual ~ServiceA() = default;
    virtual void Run() = 0;
};

class ServiceB {
public:
    virtual ~ServiceB() = default;
    virtual void Run() = 0;
};

}  // namespace app
