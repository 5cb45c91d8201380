/*
 * Answers the working folder from the stored text or, when that is empty, from getcwd; if getcwd
 * fails, the caller gets an empty text.
 */
#include "pdf/parser/DFESystemFileIO.h"

#include <cstring>
#include <unistd.h>
#include <vector>

int32_t CDFESystemFileIO_Linux::GetWorkingDirectory(int32_t size, char* destination)
{
    if (!destination || size < 1)
        return 0;
    std::string folder = m_workingDirectory;
    if (folder.empty()) {
        std::vector<char> buffer(4096);
        if (getcwd(buffer.data(), buffer.size()))
            folder = buffer.data();
    }
    // With size 5, "/data" is cut to "/dat".
    const size_t n = folder.size() < static_cast<size_t>(size - 1) ? folder.size()
                                                                  : static_cast<size_t>(size - 1);
    std::memcpy(destination, folder.data(), n);
    destination[n] = 0;
    return 0;
}
