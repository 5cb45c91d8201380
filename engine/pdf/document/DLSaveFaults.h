// The steps of a save that writes beside the book, which tests can make
// fail one at a time to check that a failed save leaves the book as it was.
#pragma once

#include <cstdint>

enum class DLSaveStep : int32_t {
    kCreate,      // the temporary file beside the book
    kMode,        // giving it the book's permissions
    kCopy,        // each copy of the book's bytes into it
    kWrite,       // each write of the update
    kSync,        // syncing its data
    kReopen,      // opening it again for the document to read
    kRename,      // renaming it over the book
    kFolderSync,  // syncing the folder
};

// Called before each step with the context given; answering true makes the
// step fail as the system call would. Null (the default) fails nothing.
using DLSaveFaultHook = bool (*)(DLSaveStep step, void* context);
void DLSetSaveFaultHook(DLSaveFaultHook hook, void* context);
