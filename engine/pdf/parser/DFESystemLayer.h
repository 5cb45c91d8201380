// CDFESystemLayer, the PDF kit's system layer: it lives from the kit's
// initialisation to its termination and owns the file-system service that
// knows the working folder.
#pragma once

#include "pdf/parser/DFESystemFileIO.h"

class CDFESystemLayer {
public:
    CDFESystemLayer() : m_fileIO(new CDFESystemFileIO_Linux) {}
    virtual ~CDFESystemLayer() { delete m_fileIO; }
    CDFESystemLayer(const CDFESystemLayer&) = delete;
    CDFESystemLayer& operator=(const CDFESystemLayer&) = delete;

    // The file-system service (owned by the layer; never null).
    IDFESystemFileIO* GetFileIO() const { return m_fileIO; }

private:
    IDFESystemFileIO* m_fileIO;
};
