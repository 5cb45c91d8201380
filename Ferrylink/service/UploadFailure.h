// Why an upload was not stored, told alike to the browser and to the
// reader's screen: the status of the browser's reply with a sentence it
// reads there, and the key of the reason the screen shows in the upload's
// row. Every upload that ends without being stored (refused before a byte
// of its body, refused by the screen, cut off or stopped) is reported once,
// with the notice kUploadingFailed, but for Busy: an upload only told to
// come again when fewer run.
#pragma once

#include <string>
#include <string_view>

namespace ferrylink {

// Posted when an upload ends without being stored: its name as the upload
// receiver took it (empty when the upload was refused before its part header
// came, or the form carried no file) under "value", and the key of the
// reason's text in the transfer bundle under kUploadFailureReasonKey.
inline constexpr const char* kUploadingFailed = "UploadingFailed";
inline constexpr const char* kUploadFailureReasonKey = "reason";

enum class UploadFailure {
    Kind,         // not a kind of file the screen takes (a zip archive among them)
    Name,         // not a plain file name every common file system takes
    NoFile,       // the form carried no file
    InTheWay,     // something of that name that is not a file stands in the folder
    NotStored,    // the file could not be moved into the folder
    Incomplete,   // the body ended before the file's closing delimiter
    WriteFailed,  // the file could not be written
    NoSpace,      // too little free space for the body's length
    TooLarge,     // longer than the service takes
    Busy,         // the client already sends as many uploads as it may at once
    TooSlow,      // the body came more slowly than the service's minimum rate
    CutOff,       // the connection ended before the body did
    Malformed,    // a length or a coding of the body the service does not read
};

// A refusal of an upload: why, and what the browser reads (empty: the
// failure's own sentence).
struct UploadRefusal {
    UploadFailure failure = UploadFailure::NotStored;
    std::string text;
};

// The status of the browser's reply (0 for CutOff, which gets none).
int UploadFailureStatus(UploadFailure failure);
// The key of the reason in the bundle's texts ("STRING_FERRYLINK_REASON_…").
const char* UploadFailureKey(UploadFailure failure);
// The sentence the browser reads, in English and Simplified Chinese, about
// `name` when it is not empty.
std::string UploadFailureText(UploadFailure failure, std::string_view name);
// The browser's sentence of a refusal with its reason in both languages:
// "NAME was not stored: REASON. / 未能上传 NAME：REASON。", or "The upload was
// not stored: …" without a name.
std::string UploadRefusalSentence(std::string_view name, std::string_view reason, std::string_view reasonZh);

}  // namespace ferrylink
