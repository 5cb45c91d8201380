// IDFESystemFileIO, the file-system service of the PDF kit's system layer,
// and its Linux implementation, which knows the kit's working folder.
#pragma once

#include <cstdint>
#include <string>

class IDFESystemFileIO {
public:
    virtual int32_t Reserved1() = 0;
    // Copies the working folder (or, when none is stored, the process's
    // current folder) into the destination: at most size - 1 bytes and a
    // terminating zero. Answers 0.
    virtual int32_t GetWorkingDirectory(int32_t size, char* destination) = 0;
    virtual int32_t Reserved2() = 0;
    virtual int32_t Reserved3() = 0;
    // Stores the text as the working folder (null stores an empty one).
    virtual void SetWorkingDirectory(const char* text) = 0;
    virtual ~IDFESystemFileIO() = default;
};

class CDFESystemFileIO_Linux : public IDFESystemFileIO {
public:
    int32_t Reserved1() override { return 0; }
    int32_t GetWorkingDirectory(int32_t size, char* destination) override;
    int32_t Reserved2() override { return 0; }
    int32_t Reserved3() override { return 0; }
    void SetWorkingDirectory(const char* text) override { m_workingDirectory = text ? text : ""; }

private:
    std::string m_workingDirectory;
};
