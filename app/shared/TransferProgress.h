// How far a download has come: one report per piece written, and a last one
// (`Finished`) once the file is whole in its place.
#pragma once

#include <cstdint>
#include <string>

#include "shared/FileKinds.h"

namespace app {

struct TransferProgress {
    TransferProgress() = default;
    TransferProgress(std::string name, int64_t receivedBytes, int64_t totalBytes, std::string targetPath, bool finished)
        : TotalBytes(totalBytes),
          ReceivedBytes(receivedBytes),
          TargetPath(std::move(targetPath)),
          Name(std::move(name)),
          Finished(finished) {}

    int64_t TotalBytes = -1;   // the length the server declared; -1 without one
    int64_t ReceivedBytes = 0; // written to the file so far
    std::string TargetPath;    // where the file is stored
    std::string Name;          // the stored name without extension
    bool Finished = false;     // only in the last report

    // ReceivedBytes / TotalBytes in single precision: negative without a
    // declared length, not finite for a declared 0.
    float Fraction() const { return static_cast<float>(ReceivedBytes) / static_cast<float>(TotalBytes); }
    bool IsComplete() const { return ReceivedBytes == TotalBytes; }
    bool IsKind0File() const { return FileKinds::IsKind0(TargetPath); }
    bool IsKind1File() const { return FileKinds::IsKind1(TargetPath); }
    bool IsKind2File() const { return FileKinds::IsKind2(TargetPath); }
    bool IsKind6to9File() const { return FileKinds::IsKind6to9(TargetPath); }

    friend bool operator==(const TransferProgress&, const TransferProgress&) = default;
};

}  // namespace app
