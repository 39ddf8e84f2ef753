/*
 * Runs the shared steps behind Read, Write, Clear and CopyValueTo of the typed providers. Self
 * only names what to access: the instance maps it to a target, with that target's own context and
 * a path for the record, and Evaluate or EvaluateWrite is called on the target. CopyValue goes
 * back through the public Read and Write, so both halves of a copy are checked like separate
 * accesses.
 */
#pragma once

#include "Async/TaskGraphInterfaces.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"

// The typed read, write and clear of providers, shared by every value type: resolve through the
// instance that issued the view, evaluate, check the type's rule, and record the access.
namespace BtProviderAccess
{
inline bool IsScripted(const UObject* Object)
{
    return !Object->GetClass()->HasAnyClassFlags(CLASS_Native);
}

// Resolves Provider for an access through Inputs; null when the view has no live instance.
inline UBtProvider* Resolve(const UBtProvider& Provider, const FBtProviderContext& Inputs, bool bWrite, FBtProviderContext& OutResolved,
                            FString& OutPath, UBtInstance*& OutInstance)
{
    // Off the game thread the instance is not looked up at all, so the access fails like one
    // through an expired view, and with OutInstance null it leaves no record.
    OutInstance = IsInGameThread() ? Inputs.Instance.Get() : nullptr;
    if (!OutInstance)
    {
        OutPath = TEXT("Expired or foreign provider context");
        return nullptr;
    }
    return OutInstance->ResolveProvider(const_cast<UBtProvider*>(&Provider), Inputs, bWrite, OutResolved, OutPath);
}

template <typename P>
bool Read(const P& Self, const FBtProviderContext& Inputs, typename P::FValue& Value)
{
    Value = typename P::FValue{};
    FBtProviderContext Resolved;
    FString Path;
    UBtInstance* Instance = nullptr;
    const P* Target = Cast<P>(Resolve(Self, Inputs, false, Resolved, Path, Instance));
    // Enter and Leave depend on Instance and not on Target, so they stay paired when resolving or
    // evaluating fails.
    if (Instance) Instance->EnterProviderRead();
    const bool bRead = Target && Target->Evaluate(Resolved, Value) && BtValueRules::Accepts(Value);
    if (Instance)
    {
        Instance->RecordProviderAccess(Inputs, false, bRead, Path, bRead ? BtValueRules::Text(Value) : FString(TEXT("Read failed")));
        Instance->LeaveProviderRead();
    }
    // An evaluator may have filled Value before it failed or was refused; the reset keeps that
    // from the caller.
    if (!bRead) Value = typename P::FValue{};
    return bRead;
}

template <typename S, typename V>
bool Write(const S& Self, const FBtProviderContext& Inputs, const V& Value)
{
    FBtProviderContext Resolved;
    FString Path;
    UBtInstance* Instance = nullptr;
    const S* Target = Cast<S>(Resolve(Self, Inputs, true, Resolved, Path, Instance));
    // Accepts comes before EvaluateWrite, so a refused value never reaches the slot, though its
    // text is still recorded.
    const bool bWritten = Target && BtValueRules::Accepts(Value) && Target->EvaluateWrite(Resolved, Value);
    if (Instance) Instance->RecordProviderAccess(Inputs, true, bWritten, Path, BtValueRules::Text(Value));
    return bWritten;
}

template <typename S>
bool Clear(const S& Self, const FBtProviderContext& Inputs, const TCHAR* Text)
{
    FBtProviderContext Resolved;
    FString Path;
    UBtInstance* Instance = nullptr;
    const S* Target = Cast<S>(Resolve(Self, Inputs, true, Resolved, Path, Instance));
    // Accepts is left out here because it refuses null, the very value a clear has to write.
    const bool bCleared = Target && Target->EvaluateWrite(Resolved, nullptr);
    if (Instance) Instance->RecordProviderAccess(Inputs, true, bCleared, Path, Text);
    return bCleared;
}

template <typename P>
bool CopyValue(const P& Self, const FBtProviderContext& Inputs, UBtProvider* Destination)
{
    using FSlot = typename P::FSlot;
    // A null destination, or a slot of another value type, ends the copy before the source is
    // read.
    const FSlot* Slot = Cast<FSlot>(Destination);
    if (!Slot) return false;
    typename P::FValue Value{};
    return Self.Read(Inputs, Value) && Slot->Write(Inputs, Value);
}
}
