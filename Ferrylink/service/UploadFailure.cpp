// The statuses, keys and sentences of the upload failures.
#include "UploadFailure.h"

#include <iterator>

namespace ferrylink {

namespace {

// Each pointer refers to a string literal, so a key handed out by UploadFailureKey stays valid for
// the whole run and is not to be freed.
struct FailureInfo {
    int status;
    const char* key;
    // A clause without a capital or a final stop, since UploadRefusalSentence sets it after a
    // colon and adds the stop itself; reasonZh follows the same rule.
    const char* reason;
    const char* reasonZh;
};

// The enumerator's value is the row's index: Busy is 9, so it takes the tenth row and gives 429. A
// new failure needs its row at the same position.
const FailureInfo& InfoOf(UploadFailure failure) {
    static const FailureInfo kInfo[] = {
        {415, "STRING_FERRYLINK_REASON_KIND", "the reader does not take this kind of file here", "此处不接收这种文件"},
        {400, "STRING_FERRYLINK_REASON_NAME",
         "its name must be a plain file name that every common file system takes (none of \\ / : * ? \" < > |, "
         "no control characters, not beginning with a dot or ending in a dot or a space)",
         "文件名须为各常见文件系统都接受的普通文件名"},
        {400, "STRING_FERRYLINK_REASON_NOFILE", "the form carried no file", "表单中没有文件"},
        {409, "STRING_FERRYLINK_REASON_INTHEWAY", "something that is not a file has that name on the reader",
         "阅读器上已有同名的非文件项目"},
        {500, "STRING_FERRYLINK_REASON_STORE", "the reader could not put it in place", "阅读器无法保存该文件"},
        {400, "STRING_FERRYLINK_REASON_INCOMPLETE", "the upload ended before its file did", "上传在文件结束前中止"},
        {507, "STRING_FERRYLINK_REASON_WRITE", "the reader could not write it (its storage may be full)",
         "阅读器无法写入该文件（存储空间可能已满）"},
        {507, "STRING_FERRYLINK_REASON_SPACE", "the reader does not have enough free space for it",
         "阅读器的可用空间不足"},
        {413, "STRING_FERRYLINK_REASON_LARGE", "it is larger than the reader takes", "文件超过阅读器接收的大小"},
        {429, "STRING_FERRYLINK_REASON_BUSY",
         "this browser already sends as many uploads as the reader takes at once; send it again when one has "
         "finished",
         "此浏览器同时上传的文件已达上限，请等其中一个完成后再发送"},
        {408, "STRING_FERRYLINK_REASON_SLOW", "it came in more slowly than the reader waits for",
         "上传速度低于阅读器等待的最低速度"},
        {0, "STRING_FERRYLINK_REASON_CUTOFF", "the connection ended before the upload did", "连接在上传完成前中断"},
        {400, "STRING_FERRYLINK_REASON_MALFORMED", "the browser sent a request the reader does not read",
         "浏览器发送的请求无法识别"},
    };
    // One entry a failure, in the enumeration's order.
    static_assert(std::size(kInfo) == static_cast<size_t>(UploadFailure::Malformed) + 1);
    // The index is not checked here. The assertion above compares only the count, so two swapped
    // rows would still compile and give each failure the other's status, key and text.
    return kInfo[static_cast<size_t>(failure)];
}

}  // namespace

int UploadFailureStatus(UploadFailure failure) { return InfoOf(failure).status; }

const char* UploadFailureKey(UploadFailure failure) { return InfoOf(failure).key; }

std::string UploadFailureText(UploadFailure failure, std::string_view name) {
    const FailureInfo& info = InfoOf(failure);
    return UploadRefusalSentence(name, info.reason, info.reasonZh);
}

std::string UploadRefusalSentence(std::string_view name, std::string_view reason, std::string_view reasonZh) {
    // With an empty name, NoFile reads "The upload was not stored: the form carried no file. /
    // 未能上传：表单中没有文件。"
    std::string text = name.empty() ? std::string("The upload") : std::string(name);
    text += " was not stored: ";
    text += reason;
    text += ". / 未能上传";
    // The space belongs to the name, so without one the colon follows the verb directly.
    if (!name.empty()) {
        text += ' ';
        text += name;
    }
    // The full-width marks take several bytes each, so they are appended as strings, not as a
    // single char.
    text += "：";
    text += reasonZh;
    text += "。";
    return text;
}

}  // namespace ferrylink
