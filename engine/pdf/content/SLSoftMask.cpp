#include "pdf/content/SLSoftMask.h"

#include "pdf/content/PDFFunction.h"
#include "render/DKOutput.h"

SLSoftMask::SLSoftMask() = default;

SLSoftMask::~SLSoftMask()
{
    delete image;
}

void SLSoftMask::Release()
{
    if (--refCount <= 0)
        delete this;
}

void SLSoftMask::SetImage(IDKOutputImage* picture)
{
    if (picture != image)
        delete image;
    image = picture;
}
