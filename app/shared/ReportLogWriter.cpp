// The report log's writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "core/Files.h"
#include "shared/JsonCodec.h"
#include "shared/PlatformServices.h"
#include "shared/ReportLog.h"
#include "tk/ServiceLocator.h"

namespace app {

namespace {

using ReportJson = nlohmann::ordered_json;

// Builds the JSON texts of the report log and appends them to its file. An entry starts as a
// DataRecord12 body, filled either from the lookup service or from the parts of a file path, and
// both kinds are then wrapped in one common shape. AppendEntry builds header and entry first, then
// decides from the file's size whether the header goes in. It does not create the file, so
// EnsureLogFile has to run before it. Absent texts and a missing device service become JSON null.
ReportJson ReportText(const OptText& text) { return text ? ReportJson(*text) : ReportJson(nullptr); }

ReportJson ReportDeviceText(const std::shared_ptr<DeviceInformationService>& device,
                            std::string (DeviceInformationService::*text)()) {
    // The caller picks the getter through a member pointer, so the test for a missing service is
    // written once.
    return device ? ReportJson(((*device).*text)()) : ReportJson(nullptr);
}

std::string ReportDump(const ReportJson& json) {
    // Text that is not UTF-8 is written with U+FFFD in its place.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The entry shape around its body: the head value, the body and the two
// named items.
std::string ReportEntryShape(const ReportEntry& entry, const DataRecord12& body) {
    // The ordered JSON type keeps keys in the order they are inserted, so the assignments below
    // fix the order in the log: Head, Body, Items.
    ReportJson object = ReportJson::object();
    object["Head"] = ReportJson::object({{"Value", ReportText(entry.HeadValue)}});
    // The codec returns text. Parsing it nests the body as an object; assigning the text directly
    // would store one quoted string.
    object["Body"] = ReportJson::parse(JsonCodec().ToJson(body));
    ReportJson items = ReportJson::array();
    // The pairs hold pointers to the entry's values, so the texts are not copied into the list.
    for (auto [value, name] : {std::pair(&entry.Value1, ReportUploader::ItemName1),
                               std::pair(&entry.Value2, ReportUploader::ItemName2)}) {
        ReportJson item = ReportJson::object();
        item["Value"] = ReportText(*value);
        item["Name"] = std::string(name);
        item["Extra"] = nullptr;
        items.push_back(std::move(item));
    }
    object["Items"] = std::move(items);
    return ReportDump(object);
}

bool ReportWriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // Interrupted by a signal before anything was written; the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        // A result of zero counts as failure too, otherwise the loop could spin. Bytes already
        // written stay in the file.
        if (n <= 0) return false;
        // A write may take only part: of 100 bytes with 60 taken, the next round sends the
        // remaining 40.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

ReportLogWriter::ReportLogWriter()
    : m_device(plat::tk::ServiceLocator::get<DeviceInformationService>()),
      m_lookup(plat::tk::ServiceLocator::get<LookupService>()),
      m_files(plat::tk::ServiceLocator::get<FileService>()) {}

void ReportLogWriter::EnsureLogFile(const std::string& path) {
    bool exists = m_files ? m_files->FileExists(path) : plat::fs::isRegularFile(path);
    if (exists) return;
    plat::fs::createDirectories(plat::fs::parent(path), 0700);
    // Without O_TRUNC, a file that appeared since the check keeps its content. The mode applies
    // only when the file is created here. A failed open is not reported; AppendEntry then finds no
    // file and answers false.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
}

bool ReportLogWriter::AppendEntry(const std::string& path, const ReportEntry& entry) {
    std::string header = BuildHeaderJson();
    std::string line = BuildEntryJson(entry);
    // Opened for appending: every entry goes after what is there, whatever
    // else writes to the file.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    // There is no O_CREAT above, so a missing file ends here, as does a symbolic link in the last
    // path component.
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        std::string bytes;
        // Two entries in a new log give header,entry1,entry2. The size test and the write are
        // separate steps; RecordEntry holds its file mutex across both, so two appends cannot both
        // see an empty file and each add a header.
        if (info.st_size == 0) bytes = header;
        bytes += ',';
        bytes += line;
        ok = ReportWriteAll(fd, bytes);
    }
    ::close(fd);
    return ok;
}

std::string ReportLogWriter::BuildHeaderJson() {
    ReportJson object = ReportJson::object();
    object["Tag"] = std::string(ReportUploader::HeaderTag);
    object["Device"] = ReportJson::object({{"Text1", ReportDeviceText(m_device, &DeviceInformationService::DeviceText1)}});
    ReportJson system = ReportJson::object();
    system["Text2"] = ReportDeviceText(m_device, &DeviceInformationService::DeviceText2);
    system["Text3"] = ReportDeviceText(m_device, &DeviceInformationService::DeviceText3);
    system["Text4"] = ReportDeviceText(m_device, &DeviceInformationService::DeviceText4);
    object["System"] = std::move(system);
    return ReportDump(object);
}

std::string ReportLogWriter::BuildEntryJson(const ReportEntry& entry) {
    return entry.UsesLookup ? BuildLookupEntryJson(entry) : BuildFileEntryJson(entry);
}

std::string ReportLogWriter::BuildLookupEntryJson(const ReportEntry& entry) {
    DataRecord12 body;
    const std::string key = entry.LookupKey.value_or(std::string());
    if (m_lookup) {
        std::string text;
        // The result is copied only when the lookup succeeds; after a failure the member keeps its
        // initial value.
        if (m_lookup->LookupText1(key, text)) body.Member1 = text;
        text.clear();
        if (m_lookup->LookupText2(key, text)) body.Member2 = text;
        DataRecord1 record;
        if (m_lookup->LookupRecord(key, record)) {
            body.Member3 = record.Text1;
            body.Member4 = record.Text2;
            body.Member5 = record.Text3;
            body.Member6 = record.Text4;
            body.Member7 = record.Text5;
        }
    }
    return ReportEntryShape(entry, body);
}

std::string ReportLogWriter::BuildFileEntryJson(const ReportEntry& entry) {
    DataRecord12 body;
    const std::string path = entry.FilePath.value_or(std::string());
    // For /books/novel.epub this is the name without folder or extension, novel. A missing
    // FilePath was turned into an empty path above.
    body.Member6 = plat::fs::fileName(plat::fs::deletingExtension(path));
    body.Member7 = plat::fs::extension(path);
    return ReportEntryShape(entry, body);
}

}  // namespace app
