/*
 * Gives each value type a provider class to read from and a slot class to write to, with the rules
 * for which values may pass and how they are printed in the access record. Read, Write, Clear and
 * CopyValueTo hand over to BtProviderAccess, which finds the target and calls Evaluate or
 * EvaluateWrite on it. Those two then choose between the script event and the native
 * _Implementation. The bodies come from one macro, so a change there reaches all eleven value
 * types at once.
 */
#include "BehaviorTree/BtProviders.h"

#include "BehaviorTree/BtParameters.h"
#include "BehaviorTree/BtContext.h"
#include "BtProviderAccess.h"
#include "Components/SceneComponent.h"
#include "UObject/ReflectedCall.h"
#include "GameFramework/Actor.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

// UBtSetTo compares these values to decide whether a source and a destination fit together, so two
// types must not share one.
IMPLEMENT_ENUM(EBtValueType)
    .Value("Invalid", EBtValueType::Invalid)
    .Value("Vector", EBtValueType::Vector)
    .Value("Actor", EBtValueType::Actor)
    .Value("Object", EBtValueType::Object)
    .Value("Class", EBtValueType::Class)
    .Value("Bool", EBtValueType::Bool)
    .Value("Int", EBtValueType::Int)
    .Value("Float", EBtValueType::Float)
    .Value("Name", EBtValueType::Name)
    .Value("Duration", EBtValueType::Duration)
    .Value("Tag", EBtValueType::Tag)
    .Value("Tags", EBtValueType::Tags);

IMPLEMENT_STRUCT(FBtDuration).Property("Seconds", &ThisStruct::Seconds);

bool FBtDuration::IsValid() const
{
    return std::isfinite(Seconds) && Seconds >= 0.0;
}

// Instance decides whether the view can be used, since BtProviderAccess::Resolve starts from it.
// Context is what an evaluator such as UBtCurrentLocationProvider takes its data from.
IMPLEMENT_STRUCT(FBtProviderContext)
    .Property("Context", &ThisStruct::Context)
    .Property("Instance", &ThisStruct::Instance)
    .Property("Occurrence", &ThisStruct::Occurrence)
    .Property("Scope", &ThisStruct::Scope)
    .Property("FrameSerial", &ThisStruct::FrameSerial)
    .Property("bReadOnly", &ThisStruct::bReadOnly);

// Schema and ParameterName carry no Blueprint flags; a Blueprint gets the name through
// GetParameterName instead.
IMPLEMENT_CLASS(UBtProvider)
    .Abstract()
    .Property("Schema", &ThisClass::Schema, CPF_None)
    .Property("ParameterName", &ThisClass::ParameterName, CPF_None)
    .Function("GetValueType", &ThisClass::GetValueType, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsWritable", &ThisClass::IsWritable, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsParameter", &ThisClass::IsParameter, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetParameterName", &ThisClass::GetParameterName, FUNC_BlueprintCallable | FUNC_BlueprintPure);

// Read and Write are the entry points for callers: they resolve, check and record. Evaluate and
// EvaluateWrite are the inner step, run on the resolved target, and calling them directly skips
// all of that. A native subclass supplies its value by overriding Evaluate_Implementation, a
// script class by the Evaluate event, whose name must match the string given to
// ProcessEventWithArgs. Constant makes a fresh object on each call and sets bHasConstant, so that
// a constant equal to the type's default can still be told from none.
#define TW_BT_IMPLEMENT_VALUE_CLASSES(TypeName, ValueT, SlotRegistration)                                        \
    IMPLEMENT_CLASS(UBt##TypeName##Provider)                                                                    \
        .Property("ConstantValue", &ThisClass::ConstantValue, CPF_None)                                         \
        .Function("Constant", &ThisClass::Constant, FUNC_BlueprintCallable | FUNC_Static, {"Value"})            \
        .Function("Read", &ThisClass::Read, FUNC_BlueprintCallable | FUNC_Const, {"Inputs", "Value"})          \
        .Event("Evaluate", &ThisClass::Evaluate_Implementation, FUNC_Const, {"Inputs", "Value"});              \
    IMPLEMENT_CLASS(UBt##TypeName##Slot)                                                                        \
        .Function("Write", &ThisClass::Write, FUNC_BlueprintCallable | FUNC_Const, {"Inputs", "Value"})        \
        .Event("EvaluateWrite", &ThisClass::EvaluateWrite_Implementation, FUNC_Const, {"Inputs", "Value"})     \
        SlotRegistration;                                                                                       \
    UBt##TypeName##Provider* UBt##TypeName##Provider::Constant(ValueT Value)                                    \
    {                                                                                                           \
        UBt##TypeName##Provider* Provider = NewObject<UBt##TypeName##Provider>(GetTransientPackage());          \
        Provider->bHasConstant = true;                                                                          \
        Provider->ConstantValue = Value;                                                                        \
        return Provider;                                                                                        \
    }                                                                                                           \
    bool UBt##TypeName##Provider::Evaluate(const FBtProviderContext& Inputs, FValue& Value) const               \
    {                                                                                                           \
        if (BtProviderAccess::IsScripted(this))                                                                 \
        {                                                                                                       \
            return ProcessEventWithArgs<bool>(const_cast<ThisClass*>(this), TEXT("Evaluate"), Inputs, Value);   \
        }                                                                                                       \
        return Evaluate_Implementation(Inputs, Value);                                                          \
    }                                                                                                           \
    bool UBt##TypeName##Provider::Read(const FBtProviderContext& Inputs, FValue& Value) const                   \
    {                                                                                                           \
        return BtProviderAccess::Read(*this, Inputs, Value);                                                    \
    }                                                                                                           \
    bool UBt##TypeName##Provider::CopyValueTo(const FBtProviderContext& Inputs, UBtProvider* Destination) const \
    {                                                                                                           \
        return BtProviderAccess::CopyValue(*this, Inputs, Destination);                                         \
    }                                                                                                           \
    bool UBt##TypeName##Slot::EvaluateWrite(const FBtProviderContext& Inputs, ValueT Value) const               \
    {                                                                                                           \
        if (BtProviderAccess::IsScripted(this))                                                                 \
        {                                                                                                       \
            return ProcessEventWithArgs<bool>(const_cast<ThisClass*>(this), TEXT("EvaluateWrite"), Inputs, Value); \
        }                                                                                                       \
        return EvaluateWrite_Implementation(Inputs, Value);                                                     \
    }                                                                                                           \
    bool UBt##TypeName##Slot::Write(const FBtProviderContext& Inputs, ValueT Value) const                       \
    {                                                                                                           \
        return BtProviderAccess::Write(*this, Inputs, Value);                                                   \
    }

// Only the actor and object slots define Clear, so only they pass this registration; the other
// types pass an empty argument, which adds nothing to the chain.
#define TW_BT_CLEAR_REGISTRATION .Function("Clear", &ThisClass::Clear, FUNC_BlueprintCallable | FUNC_Const, {"Inputs"})

// A new value type needs a line here, an EBtValueType entry, an argument struct below and its own
// Accepts and Text overloads. Without an overload a value may convert to an existing one: a raw
// pointer to a class outside UObject would turn into bool and be accepted whatever it holds.
TW_BT_IMPLEMENT_VALUE_CLASSES(Vector, const FVector&, )
TW_BT_IMPLEMENT_VALUE_CLASSES(Actor, AActor*, TW_BT_CLEAR_REGISTRATION)
TW_BT_IMPLEMENT_VALUE_CLASSES(Object, UObject*, TW_BT_CLEAR_REGISTRATION)
TW_BT_IMPLEMENT_VALUE_CLASSES(Class, TSubclassOf<UObject>, )
TW_BT_IMPLEMENT_VALUE_CLASSES(Bool, bool, )
TW_BT_IMPLEMENT_VALUE_CLASSES(Int, int32, )
TW_BT_IMPLEMENT_VALUE_CLASSES(Float, double, )
TW_BT_IMPLEMENT_VALUE_CLASSES(Name, FName, )
TW_BT_IMPLEMENT_VALUE_CLASSES(Duration, const FBtDuration&, )
TW_BT_IMPLEMENT_VALUE_CLASSES(Tag, const FGameplayTag&, )
TW_BT_IMPLEMENT_VALUE_CLASSES(Tags, const FGameplayTagContainer&, )

#undef TW_BT_CLEAR_REGISTRATION
#undef TW_BT_IMPLEMENT_VALUE_CLASSES

namespace BtValueRules
{
// One bad component refuses the whole vector: (1, NaN, 3) makes a read fail and stops a write
// before the slot.
bool Accepts(const FVector& Value)
{
    return std::isfinite(Value.X) && std::isfinite(Value.Y) && std::isfinite(Value.Z);
}

// IsValid also covers null, so it has to come before the call on Value. An evaluator that returns
// true with a null actor therefore still ends as a failed read.
bool Accepts(const AActor* Value)
{
    return IsValid(Value) && !Value->IsActorBeingDestroyed();
}

// The overload is chosen by the static type, so an actor held as a UObject pointer is judged here,
// by IsValid alone.
bool Accepts(const UObject* Value)
{
    return IsValid(Value);
}

// An empty class reference counts as no value, just as a null object does.
bool Accepts(const TSubclassOf<UObject>& Value)
{
    return IsValid(Value.Get());
}

// The overloads that return true refuse nothing: a None name, an empty tag and an empty container
// are proper values, and reading one succeeds.
bool Accepts(bool) { return true; }
bool Accepts(int32) { return true; }
bool Accepts(double Value) { return std::isfinite(Value); }
bool Accepts(FName) { return true; }
bool Accepts(const FBtDuration& Value) { return Value.IsValid(); }
bool Accepts(const FGameplayTag&) { return true; }
bool Accepts(const FGameplayTagContainer&) { return true; }

// Three decimals for each component: (1, 2.5, -3) prints as "X=1.000 Y=2.500 Z=-3.000".
FString Text(const FVector& Value)
{
    return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Value.X, Value.Y, Value.Z);
}

// BtProviderAccess::Write asks for the text even when Accepts has refused the value, so null must
// be printable here and in the object and class overloads.
FString Text(const AActor* Value)
{
    return Value ? Value->GetName() : FString(TEXT("None"));
}

FString Text(const UObject* Value)
{
    return Value ? Value->GetName() : FString(TEXT("None"));
}

FString Text(const TSubclassOf<UObject>& Value)
{
    const UClass* Class = Value.Get();
    return Class ? Class->GetName() : FString(TEXT("None"));
}

FString Text(bool Value) { return Value ? FString(TEXT("true")) : FString(TEXT("false")); }
FString Text(int32 Value) { return FString::Printf(TEXT("%d"), Value); }
// Six decimals, so 0.5 prints as "0.500000".
FString Text(double Value) { return FString::Printf(TEXT("%f"), Value); }
FString Text(FName Value) { return Value.ToString(); }
// Prints the bare seconds without checking them, so a refused duration of -1 is recorded as
// "-1.000000".
FString Text(const FBtDuration& Value) { return FString::Printf(TEXT("%f"), Value.Seconds); }
FString Text(const FGameplayTag& Value) { return Value.GetTagName().ToString(); }
FString Text(const FGameplayTagContainer& Value) { return Value.ToStringSimple(false); }
}

// Registers no members of its own; it only overrides Evaluate_Implementation, which Evaluate calls
// directly because the class is native.
IMPLEMENT_CLASS(UBtCurrentLocationProvider);

// Each argument struct exposes just its Provider to reflection; the value is reached by reading
// that provider.
#define TW_BT_IMPLEMENT_ARG(TypeName) IMPLEMENT_STRUCT(FBt##TypeName##Arg).Property("Provider", &ThisStruct::Provider);
TW_BT_IMPLEMENT_ARG(Vector)
TW_BT_IMPLEMENT_ARG(Actor)
TW_BT_IMPLEMENT_ARG(Object)
TW_BT_IMPLEMENT_ARG(Class)
TW_BT_IMPLEMENT_ARG(Bool)
TW_BT_IMPLEMENT_ARG(Int)
TW_BT_IMPLEMENT_ARG(Float)
TW_BT_IMPLEMENT_ARG(Name)
TW_BT_IMPLEMENT_ARG(Duration)
TW_BT_IMPLEMENT_ARG(Tag)
TW_BT_IMPLEMENT_ARG(Tags)
#undef TW_BT_IMPLEMENT_ARG

bool UBtActorSlot::Clear(const FBtProviderContext& Inputs) const
{
    // Write with a null actor would be refused by Accepts, so emptying the slot needs this
    // separate path. The text stands in the record where a write puts its value.
    return BtProviderAccess::Clear(*this, Inputs, TEXT("Clear actor"));
}

bool UBtObjectSlot::Clear(const FBtProviderContext& Inputs) const
{
    return BtProviderAccess::Clear(*this, Inputs, TEXT("Clear object"));
}

// Fails when the context is gone, when its owner is not an actor, or when that actor is being
// destroyed. BtProviderAccess::Read then resets the value and records a failed read.
bool UBtCurrentLocationProvider::Evaluate_Implementation(const FBtProviderContext& Inputs, FVector& Value) const
{
    const UBtContext* Context = Inputs.Context.Get();
    const AActor* Actor = Context ? Cast<AActor>(Context->Owner.Get()) : nullptr;
    if (!IsValid(Actor) || Actor->IsActorBeingDestroyed()) return false;
    const USceneComponent* Root = Actor->GetRootComponent();
    // An actor without a root component still gives a successful read, with the origin as its
    // location.
    Value = Root ? Root->GetComponentLocation() : FVector(0.0, 0.0, 0.0);
    return true;
}
