#include "pdf/parser/PDFFileLock.h"

EosMutexHandle PDFGetFileMutex()
{
    // Made once under the language's one-time guard and never destroyed, so
    // a document still closing at exit cannot find it gone.
    static const EosMutexHandle mutex = EosMutexCreate();
    return mutex;
}
