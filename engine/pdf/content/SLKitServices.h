// What the colour layer needs of the PDF kit's entry points and render
// path, kept in one place until those exist:
//  - the render lock: one process-wide mutex that a page render holds for
//    its whole job and that the kit's other content entry points take
//    first. The image colour-map set, its one-component caches and the
//    plain reference counts of colour spaces and maps rely on it: code that
//    creates, converts through or releases them outside a render takes it
//    (CSLRenderLock). It is not re-entrant: code already inside a render
//    must not take it again;
//  - the kit's file service, whose working folder (ending with "/") holds
//    "Resource/cmyk2rgb.dat": PdfKitInitialize registers its system
//    layer's service here and PdfKitTerminate clears it;
//  - SLReleaseColorCaches, which the last PdfKitTerminate calls to free the
//    kit-wide colour state.
#pragma once

#include "foundation/EosSync.h"

class IDFESystemFileIO;

// The render mutex, made once and kept for the life of the process (null
// only when it could not be made; the guard then takes nothing).
EosMutexHandle SLGetRenderMutex();

// Holds the render lock for the guard's lifetime.
class CSLRenderLock {
public:
    CSLRenderLock() : m_mutex(SLGetRenderMutex()) { EosMutexLock(m_mutex); }
    ~CSLRenderLock() { EosMutexUnlock(m_mutex); }
    CSLRenderLock(const CSLRenderLock&) = delete;
    CSLRenderLock& operator=(const CSLRenderLock&) = delete;

private:
    EosMutexHandle m_mutex;
};

// The kit's file service (not owned); null while the kit is not initialised.
// Registering another service drops the CMYK-to-RGB converter, so that the
// next DeviceCMYK conversion loads the table from the new folder.
void SLSetKitFileIO(IDFESystemFileIO* fileIO);
IDFESystemFileIO* SLGetKitFileIO();

// Frees the kit-wide colour state: the CMYK-to-RGB converter with its lock
// (the next DeviceCMYK conversion makes and loads them again) and the
// references the image colour-map set holds (maps that images still hold
// live on until they are released). Takes the render lock itself, so it
// must not be called from inside a render.
void SLReleaseColorCaches();
