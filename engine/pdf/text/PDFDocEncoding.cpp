#include "pdf/text/PDFDocEncoding.h"

#include <mutex>

namespace {

std::mutex g_lock;
CPDFDocEncoding* g_encoding = nullptr;

}  // namespace

CPDFDocEncoding* GetPDFDocEncoding()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_encoding)
        g_encoding = new CPDFDocEncoding;
    return g_encoding;
}

void ReleasePDFDocEncoding()
{
    std::lock_guard<std::mutex> guard(g_lock);
    delete g_encoding;
    g_encoding = nullptr;
}
