#pragma once

#include "BehaviorTree/BtTypes.h"
#include "CoreMinimal.h"
#include "GameplayTagContainer.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class AActor;
class UBtParameters;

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
#define TW_BT_DECLARE_VALUE_CLASSES(TypeName, ValueT, StorageT)                                                   \
    class UBt##TypeName##Provider : public UBtProvider                                                          \
    {                                                                                                           \
        DECLARE_CLASS(UBt##TypeName##Provider, UBtProvider)                                                     \
                                                                                                                \
    public:                                                                                                     \
        using FValue = ValueT;                                                                                  \
        static constexpr EBtValueType StaticValueType = EBtValueType::TypeName;                                 \
        UBt##TypeName##Provider() { ValueType = EBtValueType::TypeName; }                                       \
        /* A new provider in the transient package whose native evaluation returns Value. */                   \
        static UBt##TypeName##Provider* Constant(ValueT Value);                                                 \
        StorageT ConstantValue{};                                                                               \
    };                                                                                                          \
    class UBt##TypeName##Slot : public UBt##TypeName##Provider                                                  \
    {                                                                                                           \
        DECLARE_CLASS(UBt##TypeName##Slot, UBt##TypeName##Provider)                                             \
                                                                                                                \
    public:                                                                                                     \
        UBt##TypeName##Slot() { bWritable = true; }                                                             \
    };

TW_BT_DECLARE_VALUE_CLASSES(Vector, const FVector&, FVector)
TW_BT_DECLARE_VALUE_CLASSES(Actor, AActor*, TObjectPtr<AActor>)
TW_BT_DECLARE_VALUE_CLASSES(Object, UObject*, TObjectPtr<UObject>)
TW_BT_DECLARE_VALUE_CLASSES(Class, TSubclassOf<UObject>, TSubclassOf<UObject>)
TW_BT_DECLARE_VALUE_CLASSES(Bool, bool, bool)
TW_BT_DECLARE_VALUE_CLASSES(Int, int32, int32)
TW_BT_DECLARE_VALUE_CLASSES(Float, double, double)
TW_BT_DECLARE_VALUE_CLASSES(Name, FName, FName)
TW_BT_DECLARE_VALUE_CLASSES(Duration, const FBtDuration&, FBtDuration)
TW_BT_DECLARE_VALUE_CLASSES(Tag, const FGameplayTag&, FGameplayTag)
TW_BT_DECLARE_VALUE_CLASSES(Tags, const FGameplayTagContainer&, FGameplayTagContainer)

#undef TW_BT_DECLARE_VALUE_CLASSES
