// The kit-wide file lock: one mutex for the whole process that serialises
// every seek and read a PDF document makes on its file, so that the many
// file streams sharing one file position never interleave their accesses.
// It is made on first use and lives until the process ends; it is held only
// around file accesses, never around decoding.
#pragma once

#include "foundation/EosSync.h"

// The mutex (null only when it could not be made; the guard then takes nothing).
EosMutexHandle PDFGetFileMutex();

// Holds the kit-wide file lock for the guard's lifetime.
class CPDFFileLock {
public:
    CPDFFileLock() : m_mutex(PDFGetFileMutex()) { EosMutexLock(m_mutex); }
    ~CPDFFileLock() { EosMutexUnlock(m_mutex); }
    CPDFFileLock(const CPDFFileLock&) = delete;
    CPDFFileLock& operator=(const CPDFFileLock&) = delete;

private:
    EosMutexHandle m_mutex;
};
