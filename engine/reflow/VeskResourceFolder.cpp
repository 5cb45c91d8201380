/*
 * Keeps one process-wide folder string behind a mutex; both are function-local statics, built on
 * first use, and readers get a copy made under the lock.
 */
#include "reflow/VeskResourceFolder.h"

#include <mutex>

namespace {

std::mutex& FolderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::wstring& Folder() {
    static std::wstring folder;
    return folder;
}

}  // namespace

void VeskSetResourceFolder(const std::wstring& folder) {
    std::lock_guard<std::mutex> lock(FolderMutex());
    Folder() = folder;
}

std::wstring VeskGetResourceFolder() {
    std::lock_guard<std::mutex> lock(FolderMutex());
    return Folder();
}
