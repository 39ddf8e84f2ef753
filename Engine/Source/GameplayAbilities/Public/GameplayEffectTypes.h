#pragma once

#include "CoreMinimal.h"
#include "CurveTable.h"
#include "GameplayTagContainer.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UAbilitySystemComponent;
class UObject;

// How a modifier combines its magnitude with an attribute's value.
namespace EGameplayModOp
{
enum Type : uint8
{
    // Adds the magnitude.
    Additive = 0,
    // Multiplies by the magnitude.
    Multiplicitive,
    // Divides by the magnitude (a magnitude of nearly zero leaves the value as it is).
    Division,
    // Replaces the value with the magnitude.
    Override,
    // Not an operation.
    Max
};
}
DECLARE_ENUM(EGameplayModOp::Type)

// How a tag event fires: only when a tag appears or goes (count 0 <-> above 0), or on every count change.
namespace EGameplayTagEventType
{
enum Type : uint8
{
    NewOrRemoved = 0,
    AnyCountChange = 1,
};
}
DECLARE_ENUM(EGameplayTagEventType::Type)

// The key under which a client predicts: what it did under the key is undone when the server
// rejects it. Keys are made by the predicting client; 0 is no key.
struct FPredictionKey
{
    int32 Current = 0;

    bool IsValidKey() const { return Current > 0; }
    // A new key of this process (never 0).
    static FPredictionKey CreateNewPredictionKey();
    static FPredictionKey FromInt(int32 Value)
    {
        FPredictionKey Key;
        Key.Current = Value;
        return Key;
    }
    friend bool operator==(const FPredictionKey& A, const FPredictionKey& B) { return A.Current == B.Current; }
    friend bool operator!=(const FPredictionKey& A, const FPredictionKey& B) { return A.Current != B.Current; }
};

// Names one active effect of one component; -1 is none. Handles are unique in the process, so the
// component an active effect belongs to can be found from its handle.
struct FActiveGameplayEffectHandle
{
    DECLARE_STRUCT(FActiveGameplayEffectHandle)

    FActiveGameplayEffectHandle() = default;
    explicit FActiveGameplayEffectHandle(int32 InHandle) : Handle(InHandle), bPassedFiltersAndWasExecuted(true) {}

    bool IsValid() const { return Handle != INDEX_NONE; }
    // A new handle belonging to OwningComponent.
    static FActiveGameplayEffectHandle GenerateNewHandle(UAbilitySystemComponent* OwningComponent);
    // The component the handle was made for; null when it is gone or the handle is unknown.
    UAbilitySystemComponent* GetOwningAbilitySystemComponent() const;
    // Forgets the handle's owner (the effect is gone for good).
    void RemoveFromGlobalMap() const;

    friend bool operator==(const FActiveGameplayEffectHandle& A, const FActiveGameplayEffectHandle& B) { return A.Handle == B.Handle; }
    friend bool operator!=(const FActiveGameplayEffectHandle& A, const FActiveGameplayEffectHandle& B) { return A.Handle != B.Handle; }
    friend uint32 GetTypeHash(const FActiveGameplayEffectHandle& H) { return ::GetTypeHash(H.Handle); }

    int32 Handle = INDEX_NONE;
    // Whether the application this handle came from passed its filters and ran (an instant effect has no
    // active handle, yet it ran).
    bool bPassedFiltersAndWasExecuted = false;
};

// Who applied an effect and with what: the instigating component and actors, and a source object.
struct FGameplayEffectContext
{
    TWeakObjectPtr<UAbilitySystemComponent> InstigatorAbilitySystemComponent;
    TWeakObjectPtr<AActor> Instigator;
    TWeakObjectPtr<AActor> EffectCauser;
    TWeakObjectPtr<UObject> SourceObject;

    UAbilitySystemComponent* GetInstigatorAbilitySystemComponent() const;
    AActor* GetInstigator() const;
    UObject* GetSourceObject() const { return SourceObject.Get(); }
};

// Shared context of effect applications; empty when made without a component.
struct FGameplayEffectContextHandle
{
    FGameplayEffectContextHandle() = default;
    explicit FGameplayEffectContextHandle(TSharedPtr<FGameplayEffectContext> InData) : Data(std::move(InData)) {}

    bool IsValid() const { return Data != nullptr; }
    const FGameplayEffectContext* Get() const { return Data.get(); }
    FGameplayEffectContext* Get() { return Data.get(); }
    UAbilitySystemComponent* GetInstigatorAbilitySystemComponent() const { return Data ? Data->GetInstigatorAbilitySystemComponent() : nullptr; }
    AActor* GetInstigator() const { return Data ? Data->GetInstigator() : nullptr; }
    UObject* GetSourceObject() const { return Data ? Data->GetSourceObject() : nullptr; }
    void AddSourceObject(UObject* Object)
    {
        if (Data) Data->SourceObject = Object;
    }

private:
    TSharedPtr<FGameplayEffectContext> Data;
};

// A value that may grow with a level: the constant Value, times the row of a curve table at the
// level when one is named. A named row the table lacks leaves the constant (with a warning).
struct FScalableFloat
{
    DECLARE_STRUCT(FScalableFloat)

    FScalableFloat() = default;
    FScalableFloat(float InValue) : Value(InValue) {}
    FScalableFloat(float InValue, const FCurveTableRowHandle& InCurve) : Value(InValue), Curve(InCurve) {}

    float GetValueAtLevel(float Level, const FString* ContextString = nullptr) const;
    // Whether the value is the same at every level.
    bool IsStatic() const { return Curve.IsNull(); }

    float Value = 0.0f;
    FCurveTableRowHandle Curve;
};

// Tags an owner must have (RequireTags, all of them) and must not have (IgnoreTags, none of them).
struct FGameplayTagRequirements
{
    DECLARE_STRUCT(FGameplayTagRequirements)

    FGameplayTagContainer RequireTags;
    FGameplayTagContainer IgnoreTags;

    bool IsEmpty() const { return RequireTags.IsEmpty() && IgnoreTags.IsEmpty(); }
    bool RequirementsMet(const FGameplayTagContainer& Container) const
    {
        return Container.HasAll(RequireTags) && !Container.HasAny(IgnoreTags);
    }
};

// Tags added and removed by an effect definition layer on top of what it inherits.
struct FInheritedTagContainer
{
    DECLARE_STRUCT(FInheritedTagContainer)

    // The result: inherited tags plus Added minus Removed.
    FGameplayTagContainer CombinedTags;
    FGameplayTagContainer Added;
    FGameplayTagContainer Removed;

    void AddTag(const FGameplayTag& Tag)
    {
        Removed.RemoveTag(Tag);
        Added.AddTag(Tag);
        UpdateInheritedTagProperties(nullptr);
    }
    void RemoveTag(const FGameplayTag& Tag)
    {
        Added.RemoveTag(Tag);
        Removed.AddTag(Tag);
        UpdateInheritedTagProperties(nullptr);
    }
    // Recomputes CombinedTags from the parent's combined tags (none: nothing inherited).
    void UpdateInheritedTagProperties(const FInheritedTagContainer* Parent)
    {
        CombinedTags.Reset();
        if (Parent) CombinedTags.AppendTags(Parent->CombinedTags);
        CombinedTags.AppendTags(Added);
        CombinedTags.RemoveTags(Removed);
    }
};
