// The report log: a file in the sandbox's Library/ReportLog/ holding a JSON
// header that describes the device, then one comma and one JSON entry per
// recorded event (no brackets, no line breaks), uploaded gzip-compressed to
// the application's second server once it grows past a megabyte, or when
// pending reports are asked to go, and removed once the server accepted it.
//
// Nothing is written or sent unless the reader allowed reports
// (AppSettings::ReportsAllowed) and a usable upload address is configured
// (https, or http to this machine). The log is only ever appended to. An
// upload first renames the log to its pending name and sends that file, so
// entries recorded meanwhile start a new log; a pending file that was not
// accepted stays and goes first next time. One upload runs at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "shared/DataRecords.h"

namespace app {

class CatalogueDatabase;
class DeviceInformationService;
class FileService;
class LookupService;
class ReportUploadService;

// One event for the log: a lookup entry (values the lookup service gives for
// LookupKey) when UsesLookup is set, else a file entry (FilePath's name and
// extension).
class ReportEntry {
public:
    ReportEntry() = default;

    OptText FilePath = std::string(DefaultText);
    OptText LookupKey = std::string(DefaultText);
    OptText HeadValue = std::string("1");
    OptText Value1 = std::string(DefaultText);
    OptText Value2 = std::string(DefaultText);
    bool UsesLookup = false;
};

class ReportLogWriter {
public:
    // Takes the device-information, lookup and file services from the
    // service locator; a missing one gives none where its values go.
    ReportLogWriter();

    // Creates the file (and its folder) when there is none, readable by the
    // user alone.
    void EnsureLogFile(const std::string& path);
    // Appends "," and the entry, after the header when the file is empty;
    // answers whether it was written (nothing is when the file cannot be
    // opened for appending).
    bool AppendEntry(const std::string& path, const ReportEntry& entry);

    std::string BuildHeaderJson();
    std::string BuildEntryJson(const ReportEntry& entry);
    std::string BuildLookupEntryJson(const ReportEntry& entry);
    std::string BuildFileEntryJson(const ReportEntry& entry);

private:
    std::shared_ptr<DeviceInformationService> m_device;
    std::shared_ptr<LookupService> m_lookup;
    std::shared_ptr<FileService> m_files;
};

class ReportUploader {
public:
    // The header's tag, the names of the entry's two items.
    static constexpr std::string_view HeaderTag = "lectra-report";
    static constexpr std::string_view ItemName1 = "value1";
    static constexpr std::string_view ItemName2 = "value2";
    // {0} is the upload server's address without a trailing '/'.
    static constexpr std::string_view UploadUrlFormat = "{0}/reports";
    // No server is built in: only the settings row names one.
    static constexpr std::string_view DefaultUploadAddress = "";
    // Below the sandbox's Library folder: the log and its pending name.
    static constexpr std::string_view LogFolder = "ReportLog";
    static constexpr std::string_view LogFileName = "report.log";
    static constexpr std::string_view PendingFileName = "report.pending";
    // The two size checks, in megabytes of 1024 × 1024 bytes: a log larger
    // (not equal) is uploaded.
    static constexpr double kLimitBeforeAppend = 2.0;
    static constexpr double kLimitAfterAppend = 1.0;
    static constexpr int kMostPosts = 4;

    // Takes the catalogue, the report upload service and the file service.
    ReportUploader();

    static std::string LogFilePath();
    static std::string PendingFilePath();

    // Writes the entry into the log (after the header of a new one) and
    // starts the size checks, which upload on their own; nothing unless
    // reports are allowed.
    void RecordEntry(const ReportEntry& entry);
    // Uploads a pending file, or else a log that is not empty.
    plat::Task<void> UploadPendingAsync();
    // Uploads the log when it is larger than `limit` megabytes.
    plat::Task<void> UploadIfLargerAsync(std::string path, double limit);
    // Posts the file gzip-compressed, up to four times while the server does
    // not answer success; false without a request when reports are not
    // allowed or no upload address is configured. A failing status or
    // network failure fails the task.
    plat::Task<bool> UploadFileAsync(std::string path);
    // Empty when no upload address is configured.
    plat::Task<std::string> GetUploadUrlAsync();
    // Whether an upload is under way in this process.
    static bool Uploading();

private:
    std::shared_ptr<CatalogueDatabase> m_store;
    std::shared_ptr<ReportUploadService> m_uploadService;
    std::shared_ptr<FileService> m_files;
};

}  // namespace app
