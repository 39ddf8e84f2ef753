#pragma once

#include "BehaviorTree/BtProviders.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

// A parameter and what it stands for. In a schema: the parameter and its default. In a call
// declaration: the parameter and the caller's value. In a compiled call occurrence: also the scope in
// which the value itself is resolved.
struct FBtParameterBinding
{
    DECLARE_STRUCT(FBtParameterBinding)

    TObjectPtr<UBtProvider> Parameter;
    TObjectPtr<UBtProvider> Value;
    int32 CallerScope = -1;
};

// The parameter schema of a shared subtree: the providers its body uses as inputs that every call binds
// (or leaves to their defaults). Input parameters are read-only providers; in-out parameters are slots
// that write through to the caller's bound slot. Sealed by the first successful compile that calls the
// subtree; a builder error is kept for good and fails every compile of a call.
class UBtParameters : public UObject
{
    DECLARE_CLASS(UBtParameters, UObject)

public:
    UBtParameters() = default;

#define TW_BT_DECLARE_PARAMETER_BUILDERS(TypeName)                                                               \
    UBt##TypeName##Provider* TypeName##Input(FName Name, UBt##TypeName##Provider* Default);                     \
    UBt##TypeName##Slot* TypeName##InOut(FName Name, UBt##TypeName##Slot* Default);

    TW_BT_DECLARE_PARAMETER_BUILDERS(Vector)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Actor)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Object)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Class)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Bool)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Int)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Float)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Name)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Duration)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Tag)
    TW_BT_DECLARE_PARAMETER_BUILDERS(Tags)
#undef TW_BT_DECLARE_PARAMETER_BUILDERS

    int32 GetCount() const { return Entries.Num(); }
    UBtProvider* GetParameter(int32 Index) const;
    FString GetLastError() const { return LastError; }
    bool IsSealed() const { return bSealed; }
    void Seal() { bSealed = true; }

    // The entry of this parameter, or null when the schema does not declare it.
    const FBtParameterBinding* FindEntry(const UBtProvider* Parameter) const;

    TArray<FBtParameterBinding> Entries;
    FString LastError;

private:
    // Makes a parameter of class T in this schema and adds it; null when refused.
    template <typename T>
    T* MakeParameter(FName Name, UBtProvider* Default);
    bool AddParameter(FName Name, UBtProvider* Parameter, UBtProvider* Default);

    bool bSealed = false;
};
