#pragma once

#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;
class UBtContext;
class UBtInstance;
class UBtParameters;

// The view through which a node reads and writes its inputs. Valid only inside the call frame that
// issued it; the empty view (no instance) makes every access fail.
struct FBtProviderContext
{
    DECLARE_STRUCT(FBtProviderContext)

    TObjectPtr<UBtContext> Context;
    TWeakObjectPtr<UBtInstance> Instance;
    int32 Occurrence = -1;
    // Where parameter lookup starts; -1 outside any subtree call.
    int32 Scope = -1;
    int64 FrameSerial = 0;
    bool bReadOnly = false;
};

// An input of a node: an object that produces a typed value when a node asks for it. A constant (made
// by the typed class's Constant), a computed provider (a subclass that produces its own value), a slot
// (a writable provider) or a subtree parameter (a placeholder that the calling subtree binds).
// Providers are shared by every instance that runs a compiled definition and never change after they
// are made.
class UBtProvider : public UObject
{
    DECLARE_CLASS(UBtProvider, UObject)

public:
    UBtProvider() = default;

    EBtValueType GetValueType() const { return ValueType; }
    bool IsWritable() const { return bWritable; }
    // True when a parameter schema declares this provider.
    bool IsParameter() const { return Schema != nullptr; }
    FName GetParameterName() const { return ParameterName; }
    bool HasConstant() const { return bHasConstant; }
    UBtParameters* GetSchema() const { return Schema.Get(); }

    // Reads this provider's value through Inputs and writes it into Destination, a slot of the same type.
    virtual bool CopyValueTo(const FBtProviderContext& Inputs, UBtProvider* Destination) const { return false; }

    EBtValueType ValueType = EBtValueType::Invalid;
    bool bWritable = false;
    bool bHasConstant = false;
    TObjectPtr<UBtParameters> Schema;
    FName ParameterName;

private:
    friend class UBtParameters;
};

// The accept rule and the debug text of each value type. Reads and writes of a value that fails its
// rule fail; the text is what the access records show.
namespace BtValueRules
{
bool Accepts(const FVector& Value);
bool Accepts(const AActor* Value);
bool Accepts(const UObject* Value);
bool Accepts(const TSubclassOf<UObject>& Value);
bool Accepts(bool Value);
bool Accepts(int32 Value);
bool Accepts(double Value);
bool Accepts(FName Value);
bool Accepts(const FBtDuration& Value);
bool Accepts(const FGameplayTag& Value);
bool Accepts(const FGameplayTagContainer& Value);

FString Text(const FVector& Value);
FString Text(const AActor* Value);
FString Text(const UObject* Value);
FString Text(const TSubclassOf<UObject>& Value);
FString Text(bool Value);
FString Text(int32 Value);
FString Text(double Value);
FString Text(FName Value);
FString Text(const FBtDuration& Value);
FString Text(const FGameplayTag& Value);
FString Text(const FGameplayTagContainer& Value);
}

// One provider class and one slot class per value type. The provider holds the constant that its
// Constant factory stored; the slot is the writable form whose concrete subclasses store values where
// their own code decides (never in the shared provider object).
#define TW_BT_DECLARE_VALUE_CLASSES(TypeName, ValueT, PlainT, StorageT, SlotExtra)                                \
    class UBt##TypeName##Slot;                                                                                  \
    class UBt##TypeName##Provider : public UBtProvider                                                          \
    {                                                                                                           \
        DECLARE_CLASS(UBt##TypeName##Provider, UBtProvider)                                                     \
                                                                                                                \
    public:                                                                                                     \
        using FValue = PlainT;                                                                                  \
        using FSlot = UBt##TypeName##Slot;                                                                      \
        static constexpr EBtValueType StaticValueType = EBtValueType::TypeName;                                 \
        UBt##TypeName##Provider() { ValueType = EBtValueType::TypeName; }                                       \
        /* A new provider in the transient package whose native evaluation returns Value. */                   \
        static UBt##TypeName##Provider* Constant(ValueT Value);                                                 \
        /* The value through Inputs: resolved, evaluated, checked and recorded. */                             \
        bool Read(const FBtProviderContext& Inputs, PlainT& Value) const;                                       \
        bool Evaluate(const FBtProviderContext& Inputs, PlainT& Value) const;                                   \
        virtual bool Evaluate_Implementation(const FBtProviderContext& Inputs, PlainT& Value) const             \
        {                                                                                                       \
            Value = ConstantValue;                                                                              \
            return bHasConstant;                                                                                \
        }                                                                                                       \
        bool CopyValueTo(const FBtProviderContext& Inputs, UBtProvider* Destination) const override;            \
        StorageT ConstantValue{};                                                                               \
    };                                                                                                          \
    class UBt##TypeName##Slot : public UBt##TypeName##Provider                                                  \
    {                                                                                                           \
        DECLARE_CLASS(UBt##TypeName##Slot, UBt##TypeName##Provider)                                             \
                                                                                                                \
    public:                                                                                                     \
        UBt##TypeName##Slot() { bWritable = true; }                                                             \
        bool Write(const FBtProviderContext& Inputs, ValueT Value) const;                                       \
        bool EvaluateWrite(const FBtProviderContext& Inputs, ValueT Value) const;                               \
        virtual bool EvaluateWrite_Implementation(const FBtProviderContext& Inputs, ValueT Value) const         \
        {                                                                                                       \
            return false;                                                                                       \
        }                                                                                                       \
        SlotExtra                                                                                               \
    };

#define TW_BT_SLOT_CLEAR bool Clear(const FBtProviderContext& Inputs) const;

TW_BT_DECLARE_VALUE_CLASSES(Vector, const FVector&, FVector, FVector, )
TW_BT_DECLARE_VALUE_CLASSES(Actor, AActor*, AActor*, TObjectPtr<AActor>, TW_BT_SLOT_CLEAR)
TW_BT_DECLARE_VALUE_CLASSES(Object, UObject*, UObject*, TObjectPtr<UObject>, TW_BT_SLOT_CLEAR)
TW_BT_DECLARE_VALUE_CLASSES(Class, TSubclassOf<UObject>, TSubclassOf<UObject>, TSubclassOf<UObject>, )
TW_BT_DECLARE_VALUE_CLASSES(Bool, bool, bool, bool, )
TW_BT_DECLARE_VALUE_CLASSES(Int, int32, int32, int32, )
TW_BT_DECLARE_VALUE_CLASSES(Float, double, double, double, )
TW_BT_DECLARE_VALUE_CLASSES(Name, FName, FName, FName, )
TW_BT_DECLARE_VALUE_CLASSES(Duration, const FBtDuration&, FBtDuration, FBtDuration, )
TW_BT_DECLARE_VALUE_CLASSES(Tag, const FGameplayTag&, FGameplayTag, FGameplayTag, )
TW_BT_DECLARE_VALUE_CLASSES(Tags, const FGameplayTagContainer&, FGameplayTagContainer, FGameplayTagContainer, )

#undef TW_BT_SLOT_CLEAR
#undef TW_BT_DECLARE_VALUE_CLASSES

// The location of the context owner's actor (its root component's world location; zero without one).
class UBtCurrentLocationProvider : public UBtVectorProvider
{
    DECLARE_CLASS(UBtCurrentLocationProvider, UBtVectorProvider)

public:
    UBtCurrentLocationProvider() = default;
    bool Evaluate_Implementation(const FBtProviderContext& Inputs, FVector& Value) const override;
};

// The typed argument of a script function: the provider of one value type. Scripts make one from a
// provider or from a plain value (a new constant), and pass it wherever its provider is expected.
#define TW_BT_DECLARE_ARG(TypeName)                                                                               \
    struct FBt##TypeName##Arg                                                                                   \
    {                                                                                                           \
        DECLARE_STRUCT(FBt##TypeName##Arg)                                                                      \
        using FProvider = UBt##TypeName##Provider;                                                              \
        TObjectPtr<UBt##TypeName##Provider> Provider;                                                           \
    };

TW_BT_DECLARE_ARG(Vector)
TW_BT_DECLARE_ARG(Actor)
TW_BT_DECLARE_ARG(Object)
TW_BT_DECLARE_ARG(Class)
TW_BT_DECLARE_ARG(Bool)
TW_BT_DECLARE_ARG(Int)
TW_BT_DECLARE_ARG(Float)
TW_BT_DECLARE_ARG(Name)
TW_BT_DECLARE_ARG(Duration)
TW_BT_DECLARE_ARG(Tag)
TW_BT_DECLARE_ARG(Tags)

#undef TW_BT_DECLARE_ARG
