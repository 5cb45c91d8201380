/*
 * Creates and deletes one lazily built shared table under one mutex, so pointers handed out
 * earlier dangle once the release function has run.
 */
#include "pdf/text/PDFDocEncoding.h"

#include <mutex>

namespace {

std::mutex g_docEncodingLock;
CPDFDocEncoding* g_encoding = nullptr;

}  // namespace

CPDFDocEncoding* GetPDFDocEncoding()
{
    std::lock_guard<std::mutex> guard(g_docEncodingLock);
    if (!g_encoding)
        g_encoding = new CPDFDocEncoding;
    return g_encoding;
}

void ReleasePDFDocEncoding()
{
    std::lock_guard<std::mutex> guard(g_docEncodingLock);
    delete g_encoding;
    g_encoding = nullptr;
}
