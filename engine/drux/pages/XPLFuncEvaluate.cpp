// Evaluating compiled calls: building the value vector of a call, running
// built-ins (with the special forms if, cond and set, which split the
// element positions into masks instead of branching per element) and
// running called function units with the caller's values as their frame.
#include "drux/pages/XPLBasicFuncManager.h"
#include "drux/pages/XPLFuncArg.h"
#include "drux/pages/XPLFuncExp.h"
#include "drux/pages/XPLFunction.h"

#include <new>
#include <vector>

namespace {

// These codes run inside Call itself, ahead of argument preparation; other codes go on to Compute.
enum : int32_t {
    kFuncEvalCodeIf = 35,
    kFuncEvalCodeCond = 36,
    kFuncEvalCodeSet = 38,
};

// A callee's generic failure becomes the call site's code.
int FuncEvalSite(int rc, int site)
{
    // Only 1 is replaced. 0 and specific codes pass through, so a success can be wrapped as well,
    // and the code of the innermost specific failure reaches the outermost caller.
    return rc == 1 ? site : rc;
}

// Works on a copy, so List and Frame stay the same for the branch while the caller's own mask is
// untouched.
XPLFuncContext FuncEvalUnder(const XPLFuncContext& context, XPLFuncValue* mask)
{
    XPLFuncContext masked = context;
    masked.Mask = mask;
    return masked;
}

// A null value counts as unset: a call without a result makes no demand on the kind of its
// branches or arguments.
int32_t FuncEvalKindOf(const XPLFuncValue* value)
{
    return value != nullptr ? value->Kind : kXPLFuncUnset;
}

// Makes the branch in the result's kind under the context's mask and
// assigns it to the result, when there is one.
int FuncEvalTake(const XPLFuncContext& context, XPLFuncValue* result, XPLFuncValue* branch, int site)
{
    CXPLFuncArg* list = context.List;
    // The branch is made before the result is tested for null. At top level there is no result,
    // but a branch such as a nested set still has to run for its effects.
    if (const int rc = list->Materialize(context, branch, FuncEvalKindOf(result)); rc != 0)
        return FuncEvalSite(rc, site);
    if (result == nullptr)
        return 0;
    return FuncEvalSite(list->Assign(context, result, branch), site);
}

// A new zero value of the result's kind assigned under the mask: the
// elements no branch selected read 0.
int FuncEvalClear(const XPLFuncContext& context, XPLFuncValue* result, int site)
{
    if (result == nullptr)
        return 0;
    CXPLFuncArg* list = context.List;
    XPLFuncValue* zero = list->AppendTemporary();
    if (const int rc = list->Materialize(context, zero, result->Kind); rc != 0)
        return FuncEvalSite(rc, site);
    return FuncEvalSite(list->Assign(context, result, zero), site);
}

int FuncEvalIf(const XPLFuncContext& context, const std::vector<XPLFuncValue*>& values)
{
    CXPLFuncArg* list = context.List;
    XPLFuncValue* result = values[0];
    XPLFuncValue* condition = values[1];
    XPLFuncValue* then = values[2];
    XPLFuncValue* otherwise = values.size() > 3 ? values[3] : nullptr;
    // The condition has to be boolean before SplitMask reads it, and it is made under the caller's
    // mask, like the call it belongs to.
    if (const int rc = list->Materialize(context, condition, kXPLFuncBoolean); rc != 0)
        return FuncEvalSite(rc, kXPLBuiltInIfCondition);
    int uniform = 0;
    XPLFuncValue* yes = nullptr;
    XPLFuncValue* no = nullptr;
    if (const int rc = list->SplitMask(condition, context.Mask, &uniform, &yes, &no); rc != 0)
        return FuncEvalSite(rc, kXPLBuiltInIfSplit);
    // SplitMask answers in one of two ways. A mask in yes or no means the positions were split,
    // and the branches run under those masks. With both null, either the caller's mask selects
    // nothing or, without a mask, uniform holds the one answer for the whole value.
    if (yes != nullptr || no != nullptr) {
        // A branch whose mask is null is not made at all, so its nested calls leave no effects and
        // cost no steps.
        if (yes != nullptr) {
            if (const int rc = FuncEvalTake(FuncEvalUnder(context, yes), result, then, kXPLBuiltInIfThen); rc != 0)
                return rc;
        }
        if (no != nullptr) {
            const XPLFuncContext masked = FuncEvalUnder(context, no);
            if (otherwise != nullptr)
                return FuncEvalTake(masked, result, otherwise, kXPLBuiltInIfElse);
            return FuncEvalClear(masked, result, kXPLBuiltInIfElseEmpty);
        }
        return 0;
    }
    // Under a mask that selects nothing there is nothing to do.
    if (context.Mask != nullptr)
        return 0;
    if (uniform != 0)
        return FuncEvalTake(context, result, then, kXPLBuiltInIfChosen);
    if (otherwise != nullptr)
        return FuncEvalTake(context, result, otherwise, kXPLBuiltInIfChosen);
    return FuncEvalClear(context, result, kXPLBuiltInIfNoElse);
}

int FuncEvalCond(const XPLFuncContext& context, const std::vector<XPLFuncValue*>& values)
{
    CXPLFuncArg* list = context.List;
    XPLFuncValue* result = values[0];
    // The positions that no earlier test has taken; null stands for no mask. For four positions
    // with tests 1,0,0,1 and then 0,1,0,0, the first pair assigns positions 0 and 3 and leaves 1
    // and 2, the second assigns 1, and position 2 is cleared after the loop.
    XPLFuncValue* remaining = context.Mask;
    // values[0] is the result, so the pairs of test and value start at 1, 3, 5 and so on.
    for (size_t i = 1; i + 1 < values.size(); i += 2) {
        // A later test is made only for the positions still open, which keeps its effects away
        // from positions already decided.
        const XPLFuncContext masked = FuncEvalUnder(context, remaining);
        if (const int rc = list->Materialize(masked, values[i], kXPLFuncBoolean); rc != 0)
            return FuncEvalSite(rc, kXPLBuiltInCondTest);
        int uniform = 0;
        XPLFuncValue* yes = nullptr;
        XPLFuncValue* no = nullptr;
        if (const int rc = list->SplitMask(values[i], remaining, &uniform, &yes, &no); rc != 0)
            return FuncEvalSite(rc, kXPLBuiltInCondSplit);
        if (yes != nullptr || no != nullptr) {
            if (yes != nullptr) {
                if (const int rc = FuncEvalTake(FuncEvalUnder(context, yes), result, values[i + 1],
                                                kXPLBuiltInCondMasked);
                    rc != 0)
                    return rc;
            }
            // This test took the last open positions, so the later pairs must not run.
            if (no == nullptr)
                return 0;
            remaining = no;
            continue;
        }
        if (remaining != nullptr)
            return 0;  // the mask selects nothing
        // A uniform 0 without a mask falls through to the next pair with the positions still
        // unsplit.
        if (uniform != 0)
            return FuncEvalTake(context, result, values[i + 1], kXPLBuiltInCondUniform);
    }
    if (remaining != nullptr)
        return FuncEvalClear(FuncEvalUnder(context, remaining), result, kXPLBuiltInCondRest);
    return 0;
}

// Runs pairs of target and value from left to right and leaves values[0] alone. A later pair sees
// what an earlier one assigned: with the pairs a 1 and b a, b receives the new a, because a
// variable's value is its own slot.
int FuncEvalSet(const XPLFuncContext& context, const std::vector<XPLFuncValue*>& values)
{
    CXPLFuncArg* list = context.List;
    for (size_t i = 1; i + 1 < values.size(); i += 2) {
        XPLFuncValue* target = values[i];
        XPLFuncValue* value = values[i + 1];
        // Evaluate leaves nested calls pending for this form, so a nested call in the target
        // position is refused here.
        if (target == nullptr || target->Kind == kXPLFuncPending)
            return kXPLBuiltInSetPending;
        // The value takes the target's kind, not the other way round, and is made only now, after
        // the earlier pairs have been assigned.
        if (const int rc = list->Materialize(context, value, target->Kind); rc != 0)
            return FuncEvalSite(rc, kXPLBuiltInSetMake);
        if (const int rc = list->Assign(context, target, value); rc != 0)
            return FuncEvalSite(rc, kXPLBuiltInSetAssign);
    }
    return 0;
}

}  // namespace

// Expects the result, possibly null, in values[0] and the arguments after it. The special forms
// have to branch off before PrepareArguments, which refuses pending arguments and would make both
// sides of a condition.
int CXPLBasicFuncManager::Call(const XPLBuiltInFunction* builtIn, const XPLFuncContext& context,
                               const std::vector<XPLFuncValue*>& values)
{
    if (builtIn == nullptr || context.List == nullptr || values.empty())
        return 5;
    switch (builtIn->Code) {
    case kFuncEvalCodeIf:
        // Three values are the result, the condition and the first branch; the branch for a false
        // condition is optional.
        return values.size() >= 3 ? FuncEvalIf(context, values) : kXPLFuncExpBadArity;
    case kFuncEvalCodeCond:
        return FuncEvalCond(context, values);
    case kFuncEvalCodeSet:
        return FuncEvalSet(context, values);
    default:
        break;
    }
    // Without a result the computation has nowhere to go. Nested arguments were evaluated before
    // this call, so their effects are kept.
    if (values[0] == nullptr)
        return 0;
    if (const int rc = PrepareArguments(builtIn, context, values); rc != 0)
        return FuncEvalSite(rc, kXPLBuiltInPrepare);
    return FuncEvalSite(Compute(builtIn->Code, context, values), kXPLBuiltInCompute);
}

// Settles two kinds before anything is computed: a for a result whose kind the built-in fixes, and
// b for the arguments, where 0 means undecided. Example with agreeing arguments, a result that
// follows them and no kind yet: an integer literal sets b to kXPLFuncIntConst, a real variable
// then raises it to kXPLFuncReal, and result and literal are both made real.
int CXPLBasicFuncManager::PrepareArguments(const XPLBuiltInFunction* builtIn, const XPLFuncContext& context,
                                           const std::vector<XPLFuncValue*>& values)
{
    XPLFuncValue* result = values[0];
    const int32_t resultKind = FuncEvalKindOf(result);
    int32_t a = 0;
    int32_t b = 0;
    switch (builtIn->Result) {
    case kXPLResultAsArguments:
        // A result that already has a kind decides b in advance. If the arguments must agree, an
        // argument of another kind is then an error and does not change the result.
        a = b = resultKind;
        break;
    case kXPLResultBoolean:
        // An unset result takes the kind the built-in yields; a result already of another kind is
        // refused, not converted.
        if (resultKind != kXPLFuncUnset && resultKind != kXPLFuncBoolean)
            return kXPLBuiltInResultNotBoolean;
        a = kXPLFuncBoolean;
        break;
    case kXPLResultInteger:
        if (resultKind != kXPLFuncUnset && resultKind != kXPLFuncInteger)
            return kXPLBuiltInResultNotInteger;
        a = kXPLFuncInteger;
        break;
    case kXPLResultReal:
        if (resultKind != kXPLFuncUnset && resultKind != kXPLFuncReal)
            return kXPLBuiltInResultNotReal;
        a = kXPLFuncReal;
        break;
    case kXPLResultSpecial:
        break;
    }
    const uint32_t flags = builtIn->Flags;
    // Without this flag the first argument that has a kind decides b, and later ones are checked
    // only against the refusal flags.
    const bool agree = (flags & kXPLBuiltInArgumentsAgree) != 0;
    for (size_t i = 1; i < values.size(); ++i) {
        const XPLFuncValue* argument = values[i];
        switch (FuncEvalKindOf(argument)) {
        case kXPLFuncUnset:
            break;
        case kXPLFuncBoolean:
            if (flags & kXPLBuiltInRefusesBoolean)
                return kXPLBuiltInRefusedBoolean;
            if (agree || b == 0) {
                if (b != 0 && b != kXPLFuncBoolean)
                    return kXPLBuiltInMixedBoolean;
                b = kXPLFuncBoolean;
            }
            break;
        case kXPLFuncInteger:
            if (flags & kXPLBuiltInRefusesInteger)
                return kXPLBuiltInRefusedInteger;
            if (agree || b == 0) {
                if (b != 0 && b != kXPLFuncInteger && b != kXPLFuncIntConst)
                    return kXPLBuiltInMixedInteger;
                b = kXPLFuncInteger;
            }
            break;
        case kXPLFuncReal:
            if (flags & kXPLBuiltInRefusesReal)
                return kXPLBuiltInRefusedReal;
            if (agree || b == 0) {
                if (b != 0 && b != kXPLFuncReal && b != kXPLFuncIntConst)
                    return kXPLBuiltInMixedReal;
                b = kXPLFuncReal;
            }
            break;
        case kXPLFuncIntConst:
            // An integer literal can still become integer or real, so it is refused only if the
            // built-in takes neither.
            if ((flags & kXPLBuiltInRefusesInteger) && (flags & kXPLBuiltInRefusesReal))
                return kXPLBuiltInRefusedIntConst;
            if (agree || b == 0) {
                if (b == kXPLFuncBoolean)
                    return kXPLBuiltInMixedIntConst;
                // The literal's kind is the weakest: it fills an undecided b but never replaces
                // integer or real, whichever order the arguments come in.
                if (b == 0)
                    b = kXPLFuncIntConst;
            }
            break;
        default:
            return kXPLBuiltInPendingArgument;
        }
    }
    CXPLFuncArg* list = context.List;
    // Has to follow the loop, as b may have been decided by the last argument.
    const int32_t made = builtIn->Result == kXPLResultAsArguments ? b : a;
    if (const int rc = list->Materialize(context, result, made); rc != 0)
        return FuncEvalSite(rc, kXPLBuiltInMakeResult);
    for (size_t i = 1; i < values.size(); ++i) {
        if (const int rc = list->Materialize(context, values[i], b); rc != 0)
            return FuncEvalSite(rc, kXPLBuiltInMakeArgument);
    }
    return 0;
}

int CXPLFuncExp::Evaluate(const XPLFuncContext& context, XPLFuncValue* result) const
{
    CXPLFuncArg* list = context.List;
    if (list == nullptr || (BuiltIn == nullptr && Called == nullptr))
        return kXPLFuncEvalNoList;
    // Charged before any work, and the count lives in the list, so nested and called expressions
    // draw on the same budget. At 1000 elements a call costs 1256 steps, and 53430 such calls fit
    // into the 67108864 allowed.
    list->Steps += list->GetElementCount() + kXPLFuncCallCost;
    if (list->Steps > kXPLFuncStepBudget)
        return kXPLFuncEvalBudget;
    // Tested before Depth is raised, so this return needs no matching decrement. The limit also
    // bounds the native recursion, since nested calls and callees come back through this method.
    if (list->Depth >= kXPLFuncMaxDepth)
        return kXPLFuncEvalTooDeep;
    // Marks where this call's temporaries begin. The result was appended by the caller before the
    // mark, so it survives the Truncate at the end.
    const uint32_t kept = list->GetSlotCount();
    ++list->Depth;
    int rc = 0;
    // From here on a failure sets rc and breaks out instead of returning; a return would skip the
    // restoring of Depth and slots at the end.
    try {
        std::vector<XPLFuncValue*> values;
        values.reserve(Items.size() + 1);
        // With the result at index 0, argument n lies at index n, which matches variable numbers
        // counted from 1 when this vector serves as a callee's frame. A callee with two arguments
        // and one local gets a frame of size 3, so its variable 3 is out of range.
        values.push_back(result);
        const bool unevaluated = BuiltIn != nullptr && (BuiltIn->Flags & kXPLBuiltInUnevaluated) != 0;
        for (const XPLFuncItem& item : Items) {
            if (item.Type == XPLFuncItem::kVariable) {
                XPLFuncValue* slot = nullptr;
                if (context.Frame != nullptr) {
                    // A callee's own local variables lie beyond its frame.
                    if (item.Integer <= 0 || static_cast<size_t>(item.Integer) >= context.Frame->size()) {
                        rc = kXPLFuncEvalException;
                        break;
                    }
                    slot = (*context.Frame)[static_cast<size_t>(item.Integer)];
                } else if (item.Integer > 0 && static_cast<uint32_t>(item.Integer) < list->GetNamedCount()) {
                    // The bound by the named count keeps a variable number from reaching a
                    // temporary.
                    slot = list->GetItem(static_cast<uint32_t>(item.Integer));
                }
                if (slot == nullptr) {
                    rc = context.Frame != nullptr ? kXPLFuncEvalException : kXPLFuncEvalVariable;
                    break;
                }
                // The slot itself is passed, so a callee's set writes the caller's variable. Slots
                // must keep their addresses while AppendTemporary adds more, as values and frames
                // hold plain pointers.
                values.push_back(slot);
                continue;
            }
            XPLFuncValue* temporary = list->AppendTemporary();
            values.push_back(temporary);
            if (item.Type != XPLFuncItem::kExpression) {
                // An integer literal is marked as a constant, not as an integer, so that
                // PrepareArguments can still make it real beside a real argument.
                temporary->Kind = item.Type == XPLFuncItem::kBoolean ? kXPLFuncBoolean
                                  : item.Type == XPLFuncItem::kReal  ? kXPLFuncReal
                                                                     : kXPLFuncIntConst;
                // Points into Items, which therefore must not change while the call is evaluated.
                temporary->Source = &item;
            } else if (unevaluated) {
                // Evaluation waits until the special form makes this value, by then under the mask
                // of the branch it belongs to.
                temporary->Kind = kXPLFuncPending;
                temporary->Source = &item;
            } else if (item.Expression == nullptr) {
                rc = kXPLFuncEvalArgument;
                break;
            } else if ((rc = item.Expression->Evaluate(context, temporary)) != 0) {
                rc = FuncEvalSite(rc, kXPLFuncEvalArgument);
                break;
            }
        }
        if (rc == 0 && BuiltIn != nullptr) {
            rc = FuncEvalSite(CXPLBasicFuncManager::Call(BuiltIn, context, values), kXPLFuncEvalBuiltIn);
        } else if (rc == 0) {
            // A callee that failed to bind keeps its code in State and is not run, even if some of
            // its expressions were compiled.
            if (Called->State != 0) {
                rc = FuncEvalSite(Called->State, kXPLFuncEvalCalleeState);
            } else {
                XPLFuncContext inner;
                inner.List = list;
                inner.Frame = &values;
                // The caller's mask goes along, so a callee called from inside a branch works only
                // on that branch's positions.
                inner.Mask = context.Mask;
                for (const CXPLFuncExp* expression : Called->Compiled) {
                    if (expression == nullptr) {
                        rc = kXPLFuncEvalCalleeMissing;
                        break;
                    }
                    // Passing null for the result means a callee hands values back only through
                    // its arguments.
                    if ((rc = expression->Evaluate(inner, nullptr)) != 0) {
                        rc = FuncEvalSite(rc, kXPLFuncEvalCallee);
                        break;
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
        // Caught at this level so that Depth and the slots are restored here too, and the caller
        // sees an ordinary code.
        rc = kXPLFuncEvalException;
    }
    --list->Depth;
    list->Truncate(kept);
    return rc;
}
