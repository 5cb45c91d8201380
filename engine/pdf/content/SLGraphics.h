// ISLGraphics, the common interface of the graphics objects of a PDF page
// (text, paths, images, forms, patterns, shadings and the save/restore
// marker), their reference counting and the factory that makes them.
//
// Reference counts are plain integers: objects are made, shared and freed
// only under the render lock (CSLRenderLock), which the kit's entry points
// take before they run or drop a page's content.
#pragma once

#include "pdf/content/SLGeometry.h"

#include <cstdint>

class CRenderCanvas;
class CSLResourceScope;
class CSLState;
class IDPKOutputSystem;

// GetType numbers.
enum : int32_t {
    kSLGraphicsText = 0,
    kSLGraphicsPath = 1,
    kSLGraphicsImage = 2,
    kSLGraphicsForm = 3,
    kSLGraphicsStatic = 4,  // never deleted by Release
    kSLGraphicsTilingPattern = 5,
    kSLGraphicsShadingPattern = 6,
    kSLGraphicsSpecialOP = 7,
};

// What every Draw receives besides the state: the output system and the
// device canvas it made for the page, the page-to-device matrix, the
// device-space box being drawn (left, top, right, bottom), the render flags
// (kSLRenderAntialias turns anti-aliasing on), the request's direct switch
// and an opaque value handed on to the output system.
struct SLDrawContext {
    IDPKOutputSystem* output = nullptr;
    CRenderCanvas* device = nullptr;
    SLMatrix deviceMatrix = {1, 0, 0, 1, 0, 0};
    double viewBox[4] = {0, 0, 0, 0};
    int32_t renderFlags = 0;
    int32_t direct = 0;
    void* requestContext = nullptr;
};

enum : int32_t { kSLRenderAntialias = 4 };

class ISLGraphics {
public:
    virtual ~ISLGraphics() = default;

    virtual int32_t GetType() const = 0;
    int32_t GetStatus() const { return m_status; }
    void SetStatus(int32_t status) { m_status = status; }
    // Draws the object with its state; nothing without an output or a state.
    virtual void Draw(const SLDrawContext& context, CSLState* state) = 0;
    // True when the page-space point lies on the object drawn under ctm.
    virtual bool HitTest(const double point[2], const SLMatrix& ctm);
    // An empty box for every kind.
    virtual void GetBounds(double box[4]);
    // The object's box in its own space; the base leaves box unchanged.
    virtual void GetBBox(double box[4], CSLState* state);
    virtual void* GetExtension() { return nullptr; }
    void SetOwner(CSLResourceScope* owner) { m_owner = owner; }
    CSLResourceScope* GetOwner() const { return m_owner; }

    int32_t Retain() { return ++m_refCount; }
    // Drops one reference; at 0 the object is deleted (unless its type is
    // kSLGraphicsStatic or 9 and above). Answers the new count.
    int32_t Release();
    int32_t GetRefCount() const { return m_refCount; }

protected:
    ISLGraphics() = default;

private:
    CSLResourceScope* m_owner = nullptr;
    int32_t m_refCount = 0;
    int32_t m_status = 0;
};

// A new object of the type with reference count 0, or null for a type that
// has no object.
ISLGraphics* SLCreateGraphics(int32_t type);
// Deletes an object that failed to load, whatever its count.
void SLReleaseGraphics(ISLGraphics* object);
