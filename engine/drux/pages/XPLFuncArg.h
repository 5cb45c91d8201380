// The argument list of one evaluation of a function unit, and the values it
// holds. Every value is a vector of as many elements as the list's element
// count, so one evaluation computes the function for that many sample
// points at once. Slot 0 is named by no variable; slots 1 to n are the
// function's in/out arguments and n+1 to n+m its local variables, in the
// order they were declared; an evaluation appends its temporaries (partial
// results, literals made into vectors, the masks of `if` and `cond`) behind
// them and removes them again when the call that made them ends.
//
// A caller may lend an array of its own to a slot (SetItem): the list then
// reads and writes that array in place and never frees or replaces it, so
// the function's assignments to that argument land in the caller's array.
// Every buffer the list makes itself starts zero-filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CXPLFuncExp;
class CXPLFunction;
struct XPLFuncItem;

// The kinds of a value.
enum XPLFuncKind : int32_t {
    kXPLFuncUnset = 0,
    kXPLFuncBoolean = 1,   // one byte per element, 0 or 1
    kXPLFuncInteger = 2,   // a 32-bit signed integer per element
    kXPLFuncReal = 3,      // a 64-bit IEEE double per element
    kXPLFuncIntConst = 4,  // an integer that may still become real (literals and what is computed from them)
    kXPLFuncPending = 5,   // an argument expression not evaluated yet
};

// Result codes of the argument list's operations.
enum : int {
    kXPLFuncArgSetTypeIndex = 21631453,
    kXPLFuncArgSetTypeKind = 21631463,
    kXPLFuncArgSetTypeNoSlot = 21631468,
    kXPLFuncArgSetItemIndex = 21631485,
    kXPLFuncArgSetItemKind = 21631495,
    kXPLFuncArgSetItemNoSlot = 21631500,
    kXPLFuncArgBorrowedBoolean = 21631845,
    kXPLFuncArgBorrowedInteger = 21631852,
    kXPLFuncArgBorrowedReal = 21631858,

    kXPLFuncMakeBorrowedUnset = 21631611,
    kXPLFuncMakeBorrowedBoolean = 21631627,
    kXPLFuncMakeBorrowedIntConst = 21631643,
    kXPLFuncMakeBorrowedIntConstReal = 21631659,
    kXPLFuncMakeBorrowedConvert = 21631670,
    kXPLFuncMakeBorrowedInteger = 21631699,
    kXPLFuncMakeBorrowedReal = 21631712,
    kXPLFuncMakePendingKind = 21631750,
    kXPLFuncMakePendingEvaluate = 21631753,
    kXPLFuncMakeBadKind = 21631758,

    kXPLFuncAssignKind = 21631794,
    kXPLFuncAssignBoolean = 21631802,
    kXPLFuncAssignBorrowedBoolean = 21631803,
    kXPLFuncAssignBorrowedInteger = 21631808,
    kXPLFuncAssignBorrowedReal = 21631814,
    kXPLFuncAssignBorrowedIntConst = 21631818,
    kXPLFuncAssignBadTarget = 21631831,

    kXPLFuncSplitNotBoolean = 21631887,
    kXPLFuncSplitBadMask = 21631893,
};

// One value slot.
struct XPLFuncValue {
    int32_t Kind = kXPLFuncUnset;
    void* Data = nullptr;                 // element-count values of the kind, or null
    const XPLFuncItem* Source = nullptr;  // the literal or expression still to produce it
    bool Borrowed = false;                // the data belongs to the caller

    uint8_t* Booleans() const { return static_cast<uint8_t*>(Data); }
    int32_t* Integers() const { return static_cast<int32_t*>(Data); }
    double* Reals() const { return static_cast<double*>(Data); }
};

class CXPLFuncArg;

// Calls `body(i)` for every element of `count`, or only for those the mask
// (a boolean value, or null for none) selects: one loop over contiguous
// elements without a mask, one that tests the mask byte with it.
template <typename Body>
void XPLFuncForEach(uint32_t count, const XPLFuncValue* mask, Body body)
{
    if (mask == nullptr) {
        for (uint32_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    const uint8_t* selected = mask->Booleans();
    for (uint32_t i = 0; i < count; ++i) {
        if (selected[i] != 0)
            body(i);
    }
}

// What an evaluation hands down its calls: the list, the frame of the call
// being run (null at top level: variables are the list's slots; inside a
// called function entry i is the value passed as its i-th argument and
// entry 0 the call's result), and the mask (null, or a boolean value: only
// elements whose mask byte is 1 are computed and written).
struct XPLFuncContext {
    CXPLFuncArg* List = nullptr;
    const std::vector<XPLFuncValue*>* Frame = nullptr;
    XPLFuncValue* Mask = nullptr;
};

class CXPLFuncArg {
public:
    // A list of `count` elements per value with an unset slot for index 0
    // and for each argument and local variable of the function (only slot
    // 0 without a function); null when the count is 0.
    static CXPLFuncArg* Create(CXPLFunction* function, uint32_t count);
    // Destroys the list (null is ignored): its slots and the buffers that
    // are not borrowed.
    static void Release(CXPLFuncArg* list);

    CXPLFuncArg(const CXPLFuncArg&) = delete;
    CXPLFuncArg& operator=(const CXPLFuncArg&) = delete;
    virtual ~CXPLFuncArg();

    // The slot, or null beyond the end.
    XPLFuncValue* GetItem(uint32_t index) const;
    // Gives the slot a new zero-filled buffer of the kind (1 to 3): 21631453
    // beyond the end, 21631463 for another kind; a borrowed slot is refused
    // (21631845, 21631852, 21631858 by kind).
    int SetItemType(uint32_t index, int32_t kind);
    // Lends the value's buffer to the slot: the slot takes the value's
    // kind, data and source and is marked borrowed. 21631485 for a null
    // value or an index beyond the end; 21631495 for a kind outside 1 to 3.
    int SetItem(uint32_t index, const XPLFuncValue* value);

    CXPLFunction* GetFunction() const { return m_function; }
    uint32_t GetElementCount() const { return m_count; }
    // The slots named by index: 0, the arguments and the local variables.
    uint32_t GetNamedCount() const { return m_named; }
    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_slots.size()); }

    // ---- What the evaluator uses ----------------------------------------------
    // A new unset temporary behind the slots.
    XPLFuncValue* AppendTemporary();
    // Removes slots from the end down to `size`, freeing their own buffers.
    void Truncate(uint32_t size);
    // Gives a value its buffer in the requested kind (0: its own), producing
    // it from its literal or evaluating its expression under the context's
    // mask. 0 or a code.
    int Materialize(const XPLFuncContext& context, XPLFuncValue* value, int32_t requested);
    // Copies the value into the target under the context's mask; an unset
    // target takes the value's kind. 0 or a code.
    int Assign(const XPLFuncContext& context, XPLFuncValue* target, const XPLFuncValue* value);
    // Splits the element positions by a boolean condition under the mask
    // (null for none) into two new temporaries. Each mask that received an
    // element is answered; without a mask, a condition that is the same for
    // every element answers neither and sets `uniform` to it (1 all true, 0
    // all false). When neither mask is answered the temporaries are removed
    // again. 0 or a code.
    int SplitMask(const XPLFuncValue* condition, const XPLFuncValue* mask, int* uniform, XPLFuncValue** trueMask,
                  XPLFuncValue** falseMask);
    // A new zero-filled buffer for `count` elements of the kind (1 to 4);
    // null when memory runs out. Given back with FreeBuffer. A thread keeps
    // a few given-back buffers (kXPLFuncSpareBytes at most) to hand out
    // again, so that evaluations over many samples do not map fresh memory
    // for every temporary.
    void* NewBuffer(int32_t kind);
    void FreeBuffer(void* data);

    // The evaluation's cost so far: every call evaluated adds its element
    // count and a fixed part, and a call nesting level counts while it runs.
    uint64_t Steps = 0;
    uint32_t Depth = 0;

private:
    CXPLFuncArg(CXPLFunction* function, uint32_t count) : m_function(function), m_count(count) {}
    // Gives the value's buffer back unless it is borrowed.
    void DropBuffer(XPLFuncValue* value);
    int FillLiteral(const XPLFuncContext& context, XPLFuncValue* value);
    // Gives a value without buffer a new one of the kind; a borrowed value
    // cannot take one and answers the code.
    int EnsureBuffer(XPLFuncValue* value, int32_t kind, int borrowedCode);

    CXPLFunction* m_function;  // not owned
    uint32_t m_count;
    uint32_t m_named = 0;
    std::vector<XPLFuncValue*> m_slots;  // owned
};

// What a thread keeps of given-back buffers for later evaluations.
constexpr size_t kXPLFuncSpareBytes = size_t(64) << 20;
constexpr size_t kXPLFuncSpareCount = 16;
