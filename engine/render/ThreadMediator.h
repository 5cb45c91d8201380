// IThreadMediator: how the PDF kit has a page-drawing job run.
#pragma once

struct PDDrawJob;

class IThreadMediator {
public:
    virtual ~IThreadMediator() = default;
    // Runs the job to its end; answers 0.
    virtual int Run(PDDrawJob* job) = 0;
    virtual int IsSynchronous() = 0;
    virtual void Wait() = 0;
    virtual int GetKind() = 0;
};
