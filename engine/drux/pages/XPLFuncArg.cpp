/*
 * Holds the value vectors of one function evaluation and carries out the operations on them:
 * giving a value its buffer, converting integers to reals, assigning under a mask and splitting a
 * mask by a condition. A value starts without data; Materialize gives it a buffer and fills it
 * from its literal or by evaluating its expression, and Assign and SplitMask then read such
 * buffers. Buffers come from NewBuffer and go back through FreeBuffer, which share a pool of spare
 * buffers per thread. Arrays lent by a caller bypass both, so each path that would free or replace
 * a buffer looks at the borrowed mark first.
 */
#include "drux/pages/XPLFuncArg.h"

#include "drux/pages/XPLFuncExp.h"
#include "drux/pages/XPLFunction.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Every buffer the list makes carries its byte size in front of it, so
// that a buffer given back is handed out again only for the same size.
constexpr size_t kFuncArgHeader = 16;

// Works only on pointers NewBuffer returned: a caller's lent array has no size in front of it, so
// this would read memory before the array.
size_t FuncArgBufferBytes(const void* data)
{
    size_t bytes = 0;
    std::memcpy(&bytes, static_cast<const uint8_t*>(data) - kFuncArgHeader, sizeof bytes);
    return bytes;
}

// Buffers given back on this thread, for the next request of the same
// byte size; freed when the thread ends.
class FuncArgSparePool {
public:
    FuncArgSparePool() = default;
    FuncArgSparePool(const FuncArgSparePool&) = delete;
    FuncArgSparePool& operator=(const FuncArgSparePool&) = delete;
    ~FuncArgSparePool()
    {
        for (void* data : m_buffers)
            std::free(static_cast<uint8_t*>(data) - kFuncArgHeader);
    }
    // Searches for an exact size match and fills the gap with the last entry, so the pool keeps no
    // order. The buffer still holds its old values; clearing it is left to the caller.
    void* Take(size_t bytes)
    {
        for (size_t i = 0; i < m_buffers.size(); ++i) {
            if (FuncArgBufferBytes(m_buffers[i]) == bytes) {
                void* data = m_buffers[i];
                m_buffers[i] = m_buffers.back();
                m_buffers.pop_back();
                m_bytes -= bytes;
                return data;
            }
        }
        return nullptr;
    }
    // Answers false when the pool is full, and the buffer then stays with the caller to free.
    // Since m_bytes never exceeds the limit, the subtraction cannot wrap, whereas adding a huge
    // size to m_bytes could.
    bool Keep(void* data)
    {
        const size_t bytes = FuncArgBufferBytes(data);
        if (m_buffers.size() >= kXPLFuncSpareCount || bytes > kXPLFuncSpareBytes - m_bytes)
            return false;
        m_buffers.push_back(data);
        m_bytes += bytes;
        return true;
    }

private:
    std::vector<void*> m_buffers;
    // Sum of the pooled buffers' element bytes, headers not counted.
    size_t m_bytes = 0;
};

// One pool per thread, so taking and keeping need no lock. A buffer given back on another thread
// simply joins that thread's pool, because its size travels with it.
thread_local FuncArgSparePool g_funcArgSpares;

// Unset and pending values have no element size; the 0 makes NewBuffer refuse them.
size_t FuncArgElementSize(int32_t kind)
{
    switch (kind) {
    case kXPLFuncBoolean:
        return 1;
    case kXPLFuncInteger:
    case kXPLFuncIntConst:
        return 4;
    case kXPLFuncReal:
        return 8;
    default:
        return 0;
    }
}

int FuncArgBorrowedAssignCode(int32_t kind)
{
    switch (kind) {
    case kXPLFuncBoolean:
        return kXPLFuncAssignBorrowedBoolean;
    case kXPLFuncInteger:
        return kXPLFuncAssignBorrowedInteger;
    case kXPLFuncReal:
        return kXPLFuncAssignBorrowedReal;
    default:
        return kXPLFuncAssignBorrowedIntConst;
    }
}

}  // namespace

// The number of named slots is fixed here: a function with 2 arguments and 1 local variable gets 1
// + 2 + 1 = 4 slots, and temporaries start at index 4.
CXPLFuncArg* CXPLFuncArg::Create(CXPLFunction* function, uint32_t count)
{
    if (count == 0)
        return nullptr;
    auto* list = new (std::nothrow) CXPLFuncArg(function, count);
    if (list == nullptr)
        return nullptr;
    uint32_t named = 1;
    if (function != nullptr)
        named += static_cast<uint32_t>(function->GetArgumentCount()) + static_cast<uint32_t>(function->GetLocalCount());
    list->m_slots.reserve(named);
    for (uint32_t i = 0; i < named; ++i)
        list->m_slots.push_back(new XPLFuncValue());
    list->m_named = named;
    return list;
}

void CXPLFuncArg::Release(CXPLFuncArg* list)
{
    delete list;
}

CXPLFuncArg::~CXPLFuncArg()
{
    Truncate(0);
}

XPLFuncValue* CXPLFuncArg::GetItem(uint32_t index) const
{
    return index < m_slots.size() ? m_slots[index] : nullptr;
}

// Leaves the borrowed mark, kind and source as they were; a caller that keeps the value must set
// them itself.
void CXPLFuncArg::DropBuffer(XPLFuncValue* value)
{
    if (!value->Borrowed)
        FreeBuffer(value->Data);
    value->Data = nullptr;
}


// For 100 reals the elements take 800 bytes and the block 816: the size is stored at its start and
// the returned pointer lies 16 bytes in, which keeps doubles aligned. The check on the count
// ensures that neither the product nor the added header overflows.
void* CXPLFuncArg::NewBuffer(int32_t kind)
{
    const size_t size = FuncArgElementSize(kind);
    if (size == 0 || m_count > (SIZE_MAX - kFuncArgHeader) / size)
        return nullptr;
    const size_t bytes = size * m_count;
    if (void* data = g_funcArgSpares.Take(bytes)) {
        // A reused buffer must look like a fresh one: masked writes skip elements, and SplitMask
        // counts on the skipped ones being 0.
        std::memset(data, 0, bytes);
        return data;
    }
    auto* block = static_cast<uint8_t*>(std::calloc(1, bytes + kFuncArgHeader));
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    return block + kFuncArgHeader;
}

void CXPLFuncArg::FreeBuffer(void* data)
{
    if (data == nullptr)
        return;
    if (!g_funcArgSpares.Keep(data))
        std::free(static_cast<uint8_t*>(data) - kFuncArgHeader);
}

// An existing buffer is replaced even if the kind stays the same, so the slot's earlier values are
// gone afterwards. If memory runs out, the slot keeps the new kind but has no data.
int CXPLFuncArg::SetItemType(uint32_t index, int32_t kind)
{
    if (index >= m_slots.size())
        return kXPLFuncArgSetTypeIndex;
    if (kind < kXPLFuncBoolean || kind > kXPLFuncReal)
        return kXPLFuncArgSetTypeKind;
    XPLFuncValue* slot = m_slots[index];
    if (slot == nullptr)
        return kXPLFuncArgSetTypeNoSlot;
    if (slot->Borrowed) {
        return kind == kXPLFuncBoolean ? kXPLFuncArgBorrowedBoolean
               : kind == kXPLFuncInteger ? kXPLFuncArgBorrowedInteger
                                         : kXPLFuncArgBorrowedReal;
    }
    DropBuffer(slot);
    slot->Kind = kind;
    slot->Source = nullptr;
    slot->Data = NewBuffer(kind);
    return slot->Data != nullptr ? 0 : kXPLFuncEvalException;
}

// No elements are copied, so the lent array must hold the list's element count and outlive the
// list's use of it. A value without data is accepted too, but a later step that needs its buffer
// then fails with a borrowed code, since the list puts no array of its own there.
int CXPLFuncArg::SetItem(uint32_t index, const XPLFuncValue* value)
{
    if (value == nullptr || index >= m_slots.size())
        return kXPLFuncArgSetItemIndex;
    if (value->Kind < kXPLFuncBoolean || value->Kind > kXPLFuncReal)
        return kXPLFuncArgSetItemKind;
    XPLFuncValue* slot = m_slots[index];
    if (slot == nullptr)
        return kXPLFuncArgSetItemNoSlot;
    DropBuffer(slot);
    slot->Kind = value->Kind;
    slot->Data = value->Data;
    slot->Source = value->Source;
    slot->Borrowed = true;
    return 0;
}

XPLFuncValue* CXPLFuncArg::AppendTemporary()
{
    // The empty entry goes in first: if creating the value throws, the list holds only a null,
    // which Truncate skips, and nothing leaks. Slots are pointers, so values handed out earlier
    // stay valid when the vector grows.
    m_slots.push_back(nullptr);
    XPLFuncValue* value = new XPLFuncValue();
    m_slots.back() = value;
    return value;
}

// Pointers to the removed values become invalid. A size at or above the current one changes
// nothing.
void CXPLFuncArg::Truncate(uint32_t size)
{
    while (m_slots.size() > size) {
        XPLFuncValue* value = m_slots.back();
        m_slots.pop_back();
        if (value != nullptr) {
            DropBuffer(value);
            delete value;
        }
    }
}

int CXPLFuncArg::EnsureBuffer(XPLFuncValue* value, int32_t kind, int borrowedCode)
{
    // A buffer already present is accepted without comparing kinds, so callers pass the kind the
    // value already has.
    if (value->Data != nullptr)
        return 0;
    if (value->Borrowed)
        return borrowedCode;
    value->Data = NewBuffer(kind);
    return value->Data != nullptr ? 0 : kXPLFuncEvalException;
}

// Writes a literal into the value's existing buffer, only where the mask selects; other elements
// keep what they held. A literal whose type does not fit the kind writes nothing and still answers
// 0, while an integer literal 3 fills a real value with 3.0.
int CXPLFuncArg::FillLiteral(const XPLFuncContext& context, XPLFuncValue* value)
{
    const XPLFuncItem* source = value->Source;
    // Cleared first so that the literal is written once; a later Materialize then cannot overwrite
    // values computed or assigned since.
    value->Source = nullptr;
    if (source == nullptr || value->Data == nullptr)
        return 0;
    const XPLFuncValue* mask = context.Mask;
    switch (value->Kind) {
    case kXPLFuncBoolean:
        if (source->Type == XPLFuncItem::kBoolean) {
            uint8_t* out = value->Booleans();
            const uint8_t b = source->Boolean ? 1 : 0;
            XPLFuncForEach(m_count, mask, [&](uint32_t i) { out[i] = b; });
        }
        break;
    case kXPLFuncInteger:
    case kXPLFuncIntConst:
        if (source->Type == XPLFuncItem::kInteger) {
            int32_t* out = value->Integers();
            const int32_t n = source->Integer;
            XPLFuncForEach(m_count, mask, [&](uint32_t i) { out[i] = n; });
        }
        break;
    case kXPLFuncReal:
        if (source->Type == XPLFuncItem::kReal || source->Type == XPLFuncItem::kInteger) {
            double* out = value->Reals();
            const double d = source->Type == XPLFuncItem::kReal ? source->Real : static_cast<double>(source->Integer);
            XPLFuncForEach(m_count, mask, [&](uint32_t i) { out[i] = d; });
        }
        break;
    default:
        break;
    }
    return 0;
}

// Resolves unset and pending kinds first, then works by the value's current kind. Only integers
// change kind on request: boolean and real values stay as they are and still answer 0, so a caller
// that needs a certain kind must check it afterwards.
int CXPLFuncArg::Materialize(const XPLFuncContext& context, XPLFuncValue* value, int32_t requested)
{
    if (value == nullptr)
        return 5;
    if (value->Kind == kXPLFuncUnset) {
        if (requested == kXPLFuncUnset)
            return 0;
        if (value->Borrowed)
            return kXPLFuncMakeBorrowedUnset;
        // The switch below then gives the value a zero-filled buffer of the requested kind.
        value->Kind = requested;
    }
    if (value->Kind == kXPLFuncPending) {
        // The argument expression is evaluated into the value, made first in
        // the kind its context wants (none keeps it unset for the callee to
        // decide).
        const XPLFuncItem* source = value->Source;
        // The source is an expression, not a literal, so it is detached before the nested call,
        // which would otherwise hand it to FillLiteral.
        value->Source = nullptr;
        value->Kind = requested;
        if (requested != kXPLFuncUnset) {
            if (const int rc = Materialize(context, value, requested); rc != 0)
                return rc == 1 ? kXPLFuncMakePendingKind : rc;
        }
        if (source == nullptr || source->Expression == nullptr)
            return kXPLFuncMakePendingEvaluate;
        const int rc = source->Expression->Evaluate(context, value);
        return rc == 1 ? kXPLFuncMakePendingEvaluate : rc;
    }
    const int32_t want = requested != kXPLFuncUnset ? requested : value->Kind;
    switch (value->Kind) {
    case kXPLFuncBoolean:
        if (const int rc = EnsureBuffer(value, kXPLFuncBoolean, kXPLFuncMakeBorrowedBoolean); rc != 0)
            return rc;
        return FillLiteral(context, value);
    case kXPLFuncInteger:
        if (const int rc = EnsureBuffer(value, kXPLFuncInteger, kXPLFuncMakeBorrowedInteger); rc != 0)
            return rc;
        value->Source = nullptr;
        if (want == kXPLFuncInteger || want == kXPLFuncIntConst) {
            // Both integer kinds use the same 4-byte elements, so changing the label is enough.
            value->Kind = want;
        } else if (want == kXPLFuncReal) {
            // Reals need 8 bytes per element where the caller's array has 4, so a lent array
            // cannot be converted in place.
            if (value->Borrowed)
                return kXPLFuncMakeBorrowedConvert;
            auto* reals = static_cast<double*>(NewBuffer(kXPLFuncReal));
            if (reals == nullptr)
                return kXPLFuncEvalException;
            const int32_t* integers = value->Integers();
            // Converts every element regardless of the mask: the whole buffer changes its kind,
            // and elements outside the mask must keep their values.
            for (uint32_t i = 0; i < m_count; ++i)
                reals[i] = static_cast<double>(integers[i]);
            FreeBuffer(value->Data);
            value->Data = reals;
            value->Kind = kXPLFuncReal;
        }
        return 0;
    case kXPLFuncReal:
        if (const int rc = EnsureBuffer(value, kXPLFuncReal, kXPLFuncMakeBorrowedReal); rc != 0)
            return rc;
        return FillLiteral(context, value);
    case kXPLFuncIntConst:
        if (want == kXPLFuncInteger || want == kXPLFuncIntConst) {
            if (const int rc = EnsureBuffer(value, kXPLFuncIntConst, kXPLFuncMakeBorrowedIntConst); rc != 0)
                return rc;
            value->Kind = want;
            return FillLiteral(context, value);
        }
        if (want == kXPLFuncReal) {
            if (value->Borrowed)
                return value->Source != nullptr ? kXPLFuncMakeBorrowedIntConstReal : kXPLFuncMakeBorrowedConvert;
            auto* reals = static_cast<double*>(NewBuffer(kXPLFuncReal));
            if (reals == nullptr)
                return kXPLFuncEvalException;
            // Without a source the integers are already computed and are converted. With one, the
            // literal is still to be written, and FillLiteral does that below: literal 2 requested
            // as real becomes 2.0 in the new buffer.
            if (value->Source == nullptr && value->Data != nullptr) {
                const int32_t* integers = value->Integers();
                for (uint32_t i = 0; i < m_count; ++i)
                    reals[i] = static_cast<double>(integers[i]);
            }
            FreeBuffer(value->Data);
            value->Data = reals;
            value->Kind = kXPLFuncReal;
            return FillLiteral(context, value);
        }
        return 0;
    default:
        return kXPLFuncMakeBadKind;
    }
}

// Expects a value that already has its data; one without data leaves the target with a buffer but
// copies nothing.
int CXPLFuncArg::Assign(const XPLFuncContext& context, XPLFuncValue* target, const XPLFuncValue* value)
{
    if (target == nullptr || value == nullptr)
        return 5;
    // Kinds must match, except that an integer constant may also go into an integer or real
    // target. A plain integer is not widened here: assigning it to a real target is refused.
    if (value->Kind != kXPLFuncIntConst && target->Kind != kXPLFuncUnset && target->Kind != value->Kind)
        return kXPLFuncAssignKind;
    if (target->Kind == kXPLFuncUnset)
        target->Kind = value->Kind;
    if (target->Kind < kXPLFuncBoolean || target->Kind > kXPLFuncIntConst)
        return kXPLFuncAssignBadTarget;
    if (target->Kind == kXPLFuncBoolean && value->Kind != kXPLFuncBoolean)
        return kXPLFuncAssignBoolean;
    // A literal still waiting in the target would otherwise be written over the assigned elements
    // by a later Materialize.
    target->Source = nullptr;
    if (const int rc = EnsureBuffer(target, target->Kind, FuncArgBorrowedAssignCode(target->Kind)); rc != 0)
        return rc;
    if (value->Data == nullptr || value->Data == target->Data)
        return 0;
    const XPLFuncValue* mask = context.Mask;
    if (target->Kind == kXPLFuncReal && value->Kind == kXPLFuncIntConst) {
        double* out = target->Reals();
        const int32_t* in = value->Integers();
        XPLFuncForEach(m_count, mask, [&](uint32_t i) { out[i] = static_cast<double>(in[i]); });
        return 0;
    }
    // What remains is a pair of equal kinds or an integer constant going into an integer, so the
    // element sizes agree and raw bytes can be copied.
    const size_t size = FuncArgElementSize(target->Kind);
    if (mask == nullptr) {
        std::memcpy(target->Data, value->Data, size * m_count);
        return 0;
    }
    auto* out = static_cast<uint8_t*>(target->Data);
    const auto* in = static_cast<const uint8_t*>(value->Data);
    XPLFuncForEach(m_count, mask, [&](uint32_t i) { std::memcpy(out + i * size, in + i * size, size); });
    return 0;
}

// Condition 1, 0, 1 without a mask gives the true mask 1, 0, 1 and the false mask 0, 1, 0. Under
// the mask 1, 0, 0 it gives only the true mask 1, 0, 0.
int CXPLFuncArg::SplitMask(const XPLFuncValue* condition, const XPLFuncValue* mask, int* uniform,
                           XPLFuncValue** trueMask, XPLFuncValue** falseMask)
{
    *trueMask = nullptr;
    *falseMask = nullptr;
    const uint32_t before = GetSlotCount();
    if (condition == nullptr || condition->Kind != kXPLFuncBoolean || condition->Data == nullptr)
        return kXPLFuncSplitNotBoolean;
    if (mask != nullptr && (mask->Kind != kXPLFuncBoolean || mask->Data == nullptr))
        return kXPLFuncSplitBadMask;
    XPLFuncValue* yes = AppendTemporary();
    XPLFuncValue* no = AppendTemporary();
    yes->Kind = no->Kind = kXPLFuncBoolean;
    yes->Data = NewBuffer(kXPLFuncBoolean);
    no->Data = NewBuffer(kXPLFuncBoolean);
    if (yes->Data == nullptr || no->Data == nullptr) {
        // Also gives back whichever of the two buffers was made.
        Truncate(before);
        return kXPLFuncEvalException;
    }
    const uint8_t* c = condition->Booleans();
    uint8_t* t = yes->Booleans();
    uint8_t* f = no->Booleans();
    bool anyTrue = false;
    bool anyFalse = false;
    // Positions the mask leaves out stay 0 in both results, so nested splits only ever narrow the
    // selection.
    XPLFuncForEach(m_count, mask, [&](uint32_t i) {
        if (c[i] != 0) {
            t[i] = 1;
            anyTrue = true;
        } else {
            f[i] = 1;
            anyFalse = true;
        }
    });
    // Under a mask `uniform` is never written, even if all selected elements agree: the caller
    // must go on with the answered mask, or it would touch elements outside the selection.
    if (mask != nullptr || (anyTrue && anyFalse)) {
        if (anyTrue)
            *trueMask = yes;
        if (anyFalse)
            *falseMask = no;
    } else if (uniform != nullptr) {
        *uniform = anyTrue ? 1 : 0;
    }
    // If just one mask is answered, both temporaries stay until the caller truncates the list. A
    // mask that selects nothing answers neither and leaves `uniform` untouched.
    if (*trueMask == nullptr && *falseMask == nullptr)
        Truncate(before);
    return 0;
}
