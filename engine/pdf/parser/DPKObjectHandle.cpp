/*
 * Keeps a PDF value either inline in the payload or as a counted pointer to a COLObject, with
 * m_kind telling which. An object's handle kind is the inline code plus 1, so the getters test
 * both codes and answer a default for other kinds. Constructors, assignments and Drop keep the
 * reference count balanced. MakeIndirect turns inline numbers, booleans, names and references into
 * objects, which can carry an object number and generation.
 */
#include "pdf/parser/DPKObjectHandle.h"

#include "pdf/parser/OLBoolean.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLDouble.h"
#include "pdf/parser/OLInteger.h"
#include "pdf/parser/OLName.h"
#include "pdf/parser/OLRef.h"
#include "pdf/parser/OLSeparator.h"

#include <cstring>

namespace {

bool FitsInt16(int32_t value) { return value >= INT16_MIN && value <= INT16_MAX; }

}  // namespace

CDPKObjectHandle::CDPKObjectHandle(COLObject* object)
{
    // A null pointer becomes the null value, not an object kind with nothing behind it.
    if (!object) {
        m_kind = kOLKindNull;
        m_payload.bits = 0;
        return;
    }
    object->AddRef();
    // A handle to a COLInteger gets kOLKindInteger + 1; the getters and DPKDictOf rely on this
    // offset.
    m_kind = object->GetKind() + 1;
    m_payload.bits = 0;
    m_payload.object = object;
}

CDPKObjectHandle::CDPKObjectHandle(const CDPKObjectHandle& other)
    : m_kind(other.m_kind), m_payload(other.m_payload)
{
    if (HoldsObject())
        m_payload.object->AddRef();
}

CDPKObjectHandle::CDPKObjectHandle(CDPKObjectHandle&& other) noexcept
    : m_kind(other.m_kind), m_payload(other.m_payload)
{
    // The reference moves over without a count change, so the source must forget it or its
    // destructor would release it too.
    other.m_kind = kOLKindNone;
    other.m_payload.bits = 0;
}

CDPKObjectHandle& CDPKObjectHandle::operator=(const CDPKObjectHandle& other)
{
    // Take the new values (and reference) first: other may be this handle.
    const int32_t kind = other.m_kind;
    const Payload payload = other.m_payload;
    // For h = h with a count of 1, the count goes to 2 and back to 1; dropping first would destroy
    // the object still being assigned.
    if (other.HoldsObject())
        payload.object->AddRef();
    Drop();
    m_kind = kind;
    m_payload = payload;
    return *this;
}

CDPKObjectHandle& CDPKObjectHandle::operator=(CDPKObjectHandle&& other) noexcept
{
    if (this != &other) {
        Drop();
        m_kind = other.m_kind;
        m_payload = other.m_payload;
        other.m_kind = kOLKindNone;
        other.m_payload.bits = 0;
    }
    return *this;
}

CDPKObjectHandle::~CDPKObjectHandle() { Drop(); }

// Gives back the reference but leaves m_kind as it was, so a handle that lives on must get a new
// kind and payload right after, as assignment and MakeKeyword do.
void CDPKObjectHandle::Drop()
{
    if (HoldsObject()) {
        COLObject* object = m_payload.object;
        m_payload.object = nullptr;
        object->Release();
    }
}

CDPKObjectHandle CDPKObjectHandle::Integer(int32_t value)
{
    CDPKObjectHandle h = Inline(kOLKindInteger);
    h.m_payload.integer = value;
    return h;
}

CDPKObjectHandle CDPKObjectHandle::Real(double value)
{
    CDPKObjectHandle h = Inline(kOLKindReal);
    h.m_payload.real = value;
    return h;
}

CDPKObjectHandle CDPKObjectHandle::Boolean(bool value)
{
    CDPKObjectHandle h = Inline(kOLKindBoolean);
    h.m_payload.boolean = value ? 1 : 0;
    return h;
}

CDPKObjectHandle CDPKObjectHandle::Name(const char* interned)
{
    CDPKObjectHandle h = Inline(kOLKindName);
    // Only the pointer is kept, so the text must outlive the handle and its copies. Null becomes
    // an empty name, so GetName answers null only for other kinds or a missing object.
    h.m_payload.name = interned ? interned : "";
    return h;
}

CDPKObjectHandle CDPKObjectHandle::Reference(int32_t number, int32_t generation)
{
    // The inline form has 16 bits for each part: 7 0 fits, while 40000 0 exceeds 32767 and becomes
    // a COLRef object.
    if (!FitsInt16(number) || !FitsInt16(generation))
        return COLRef::Create(number, generation);
    CDPKObjectHandle h = Inline(kOLKindRef);
    h.m_payload.ref.number = static_cast<int16_t>(number);
    h.m_payload.ref.generation = static_cast<int16_t>(generation);
    return h;
}

CDPKObjectHandle CDPKObjectHandle::Separator(int32_t code)
{
    CDPKObjectHandle h = Inline(kOLKindSeparator);
    h.m_payload.separator = code;
    return h;
}

bool CDPKObjectHandle::IsSeparator(int32_t code) const
{
    // The kind check matters for code -1, which GetSeparatorCode also answers for handles that are
    // not separators.
    return GetSeparatorCode() == code && GetValueKind() == kOLKindSeparator;
}

int32_t CDPKObjectHandle::GetSeparatorCode() const
{
    if (m_kind == kOLKindSeparator)
        return m_payload.separator;
    if (m_kind == kOLKindSeparator + 1 && m_payload.object)
        return static_cast<const COLSeparator*>(m_payload.object)->GetCode();
    return -1;
}

// Reals are not converted: a handle holding 3.7 answers 0 here and 3.7 from GetNumber.
int32_t CDPKObjectHandle::GetInteger() const
{
    if (m_kind == kOLKindInteger)
        return m_payload.integer;
    if (m_kind == kOLKindInteger + 1 && m_payload.object)
        return static_cast<const COLInteger*>(m_payload.object)->GetValue();
    return 0;
}

double CDPKObjectHandle::GetNumber() const
{
    switch (m_kind) {
    case kOLKindInteger:
    case kOLKindInteger + 1:
        return GetInteger();
    case kOLKindReal:
        return m_payload.real;
    case kOLKindReal + 1:
        return m_payload.object ? static_cast<const COLDouble*>(m_payload.object)->GetValue() : 0;
    default:
        return 0;
    }
}

bool CDPKObjectHandle::GetBoolean() const
{
    if (m_kind == kOLKindBoolean)
        return m_payload.boolean != 0;
    if (m_kind == kOLKindBoolean + 1 && m_payload.object)
        return static_cast<const COLBoolean*>(m_payload.object)->GetValue();
    return false;
}

const char* CDPKObjectHandle::GetName() const
{
    if (m_kind == kOLKindName)
        return m_payload.name;
    if (m_kind == kOLKindName + 1 && m_payload.object)
        return static_cast<const COLName*>(m_payload.object)->GetName();
    return nullptr;
}

int32_t CDPKObjectHandle::GetRefNumber() const
{
    if (m_kind == kOLKindRef)
        return m_payload.ref.number;
    if (m_kind == kOLKindRef + 1 && m_payload.object)
        return static_cast<const COLRef*>(m_payload.object)->GetRefNumber();
    return 0;
}

int32_t CDPKObjectHandle::GetRefGeneration() const
{
    if (m_kind == kOLKindRef)
        return m_payload.ref.generation;
    if (m_kind == kOLKindRef + 1 && m_payload.object)
        return static_cast<const COLRef*>(m_payload.object)->GetRefGeneration();
    return 0;
}

CDPKObjectHandle CDPKObjectHandle::MakeIndirect(const CDPKObjectHandle& handle, int32_t number,
                                                int32_t generation)
{
    if (handle.HoldsObject()) {
        // The shared object is changed in place, so other handles to it see the new number as
        // well. Inline values below instead yield a new object and leave the given handle
        // untouched, so callers must use the result.
        handle.m_payload.object->SetIndirect(number, generation);
        return handle;
    }
    switch (handle.m_kind) {
    case kOLKindInteger:
        return COLInteger::Create(nullptr, true, number, generation, handle.m_payload.integer);
    case kOLKindReal: {
        CDPKObjectHandle h = COLDouble::Create(number, generation, handle.m_payload.real);
        // This Create takes no indirect flag, so the object is marked separately.
        h.GetObject()->SetIndirect(number, generation);
        return h;
    }
    case kOLKindBoolean:
        return COLBoolean::Create(nullptr, true, number, generation, handle.m_payload.boolean != 0);
    case kOLKindName:
        return COLName::Create(nullptr, true, number, generation, handle.m_payload.name);
    case kOLKindRef:
        // The first pair identifies the new object, the second its target: object 12 0 holding the
        // reference 7 0 passes 12, 0, 7, 0.
        return COLRef::Create(nullptr, true, number, generation, handle.m_payload.ref.number,
                              handle.m_payload.ref.generation);
    default:
        // Null, separator and keyword handles come back unchanged, without an object number.
        return handle;
    }
}

void CDPKObjectHandle::MakeDirect(const CDPKObjectHandle& handle)
{
    if (handle.HoldsObject())
        handle.m_payload.object->SetDirect();
}

void CDPKObjectHandle::MakeKeyword(const char* text)
{
    // The reference must be given back before the keyword overwrites the pointer in the payload.
    Drop();
    m_kind = kOLKindKeyword;
    m_payload.bits = 0;
    if (text)
        std::strncpy(m_payload.keyword, text, 3);
    m_payload.keyword[3] = 0;
}

bool CDPKObjectHandle::KeywordEquals(const char* text) const
{
    if (m_kind != kOLKindKeyword || !text)
        return false;
    // The inline keyword is at most three characters, zero-padded to four.
    for (int i = 0; i < 4; ++i) {
        if (m_payload.keyword[i] != text[i])
            return false;
        // Both texts ended together. A shorter or longer text already differed above, so nothing
        // is read past its terminator.
        if (text[i] == 0)
            return true;
    }
    return false;
}

COLDict* DPKDictOf(const CDPKObjectHandle& handle)
{
    // The handle keeps its reference and none is added here, so the pointer is good only while
    // something holds the dictionary.
    return handle.GetKind() == kOLKindDict + 1 ? static_cast<COLDict*>(handle.GetObject()) : nullptr;
}
