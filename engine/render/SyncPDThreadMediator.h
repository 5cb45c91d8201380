// CSyncPDThreadMediator: runs a PDF page-drawing job in the calling thread,
// page by page and object by object, with progress reports. The PDF kit
// makes one on the stack for each rendering call and holds its document
// mutex around the run.
#pragma once

#include "render/ThreadMediator.h"

class CSyncPDThreadMediator : public IThreadMediator {
public:
    // Progress is reported when more than this many milliseconds passed
    // since the last report, and once at the end of every page.
    static constexpr int kProgressTicks = 10;

    CSyncPDThreadMediator() = default;
    ~CSyncPDThreadMediator() override = default;

    int Run(PDDrawJob* job) override;
    int IsSynchronous() override { return 1; }
    void Wait() override {}
    int GetKind() override { return 2; }
};
