/*
 * Exposes gameplay ability helpers to scripts: packing typed target data into handles and reading
 * it back, querying active effects, resetting attributes, and asking objects about their gameplay
 * tags. The target data functions are thin wrappers over three templates, so an entry packed here
 * is found again by its type name. Effect queries look an effect up through a component and copy
 * out what they need. The library keeps no state; the one cache, used for tag filtering, belongs
 * to the caller and is passed in on each call.
 */
#include "GAS/Library/TarnwickGASFunctionLibrary.h"

#include "AbilitySystemComponent.h"
#include "ActiveGameplayEffect.h"
#include "Animation/AnimMontage.h"
#include "GAS/Library/TarnwickTagAssetUserData.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/Actor.h"
#include "GameplayTagAssetInterface.h"
#include "GameplayTagsManager.h"
#include "UObject/ReflectionBuilder.h"

#include "TarnwickGameLog.h"

// What scripts call; calls that fill a caller's value that they may leave alone take it in and out.
IMPLEMENT_CLASS(UTarnwickGASFunctionLibrary)
    .Function("Equal_GameplayAbilitySpecHandle", &ThisClass::Equal_GameplayAbilitySpecHandle, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"A", "B"})
    .Function("AbilityTargetDataFromClimbTarget", &ThisClass::AbilityTargetDataFromClimbTarget, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Data"})
    .Function("AbilityTargetDataFromInteractableTarget", &ThisClass::AbilityTargetDataFromInteractableTarget, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Data"})
    .Function("AbilityTargetDataFromInventoryItemTarget", &ThisClass::AbilityTargetDataFromInventoryItemTarget, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Data"})
    .Function("AbilityTargetDataFromRangedFireTarget", &ThisClass::AbilityTargetDataFromRangedFireTarget, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Data"})
    .Function("AddTargetDataHandle", &ThisClass::AddTargetDataHandle, FUNC_BlueprintCallable, {"EventData", "TargetDataHandle"})
        .Meta(TEXT("ScriptInOut"), TEXT("EventData"))
    .Function("TryGetClimbTargetByHandle", &ThisClass::TryGetClimbTargetByHandle, FUNC_BlueprintCallable, {"TargetDataHandle", "OutData"})
    .Function("TryGetInteractableDataByHandle", &ThisClass::TryGetInteractableDataByHandle, FUNC_BlueprintCallable, {"TargetDataHandle", "OutInteractableTarget"})
    .Function("TryGetRangedFireTargetByHandle", &ThisClass::TryGetRangedFireTargetByHandle, FUNC_BlueprintCallable, {"TargetDataHandle", "OutLocationInfo"})
    .Function("TryGetTargetingClimbData", &ThisClass::TryGetTargetingClimbData, FUNC_BlueprintCallable, {"EventData", "OutClimbData"})
    .Function("TryGetTargetingInteractableData", &ThisClass::TryGetTargetingInteractableData, FUNC_BlueprintCallable, {"EventData", "OutInteractableTarget"})
    .Function("TryGetTargetingInventoryItemTarget", &ThisClass::TryGetTargetingInventoryItemTarget, FUNC_BlueprintCallable, {"EventData", "OutInventoryItemTarget"})
    .Function("TryGetTargetingRangedFireTarget", &ThisClass::TryGetTargetingRangedFireTarget, FUNC_BlueprintCallable, {"EventData", "OutRangedFireTarget"})
    .Function("TryGetTargetingLocationInfo", &ThisClass::TryGetTargetingLocationInfo, FUNC_BlueprintCallable, {"EventData", "OutLocationInfo"})
    .Function("GetMontageSectionLength", &ThisClass::GetMontageSectionLength, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Montage", "MontageSectionName"})
    .Function("DoesGameplayEffectModifyAttribute", &ThisClass::DoesGameplayEffectModifyAttribute, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"GameplayEffect", "Attribute"})
    .Function("HasDuration", &ThisClass::HasDuration, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"GameplayEffect"})
    .Function("FindGameplayEffectSpecFromGEHandle", &ThisClass::FindGameplayEffectSpecFromGEHandle, FUNC_BlueprintCallable,
              {"ActiveGameplayEffectHandle", "Spec", "bIncludeInhibited"})
    .Function("GetActiveGameplayEffectLevel", &ThisClass::GetActiveGameplayEffectLevel, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ActiveHandle"})
    .Function("GetActiveGEHandlesWithEqualClassAndLevel", &ThisClass::GetActiveGEHandlesWithEqualClassAndLevel, FUNC_BlueprintCallable,
              {"AbilitySystemComponent", "ActiveGEHandleToCompare"})
    .Function("GetAllActiveGameplayEffectSpecs", &ThisClass::GetAllActiveGameplayEffectSpecs, FUNC_BlueprintCallable, {"AbilitySystemComponent", "OutSpecCopies"})
        .Meta(TEXT("ScriptInOut"), TEXT("OutSpecCopies"))
    .Function("GetGameplayEffectSpecFromActiveEffectSpecHandle", &ThisClass::GetGameplayEffectSpecFromActiveEffectSpecHandle, FUNC_BlueprintCallable,
              {"AbilitySystemComponent", "ActiveGameplayEffectHandle"})
    .Function("ResetAttributesBaseToDefaultValue", &ThisClass::ResetAttributesBaseToDefaultValue, FUNC_BlueprintCallable, {"AbilitySystemComponent"})
    .Function("GetOwnedGameplayTags", &ThisClass::GetOwnedGameplayTags, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Object"})
    .Function("HasMatchingGameplayTag", &ThisClass::HasMatchingGameplayTag, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Object", "TagToCheck"})
    .Function("HasExactMatchingGameplayTag", &ThisClass::HasExactMatchingGameplayTag, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Object", "TagToCheck"})
    .Function("HasAnyMatchingGameplayTags", &ThisClass::HasAnyMatchingGameplayTags, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Object", "TagContainer"})
    .Function("HasAllMatchingGameplayTags", &ThisClass::HasAllMatchingGameplayTags, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Object", "TagContainer"})
    .Function("HasAnyExactMatchingGameplayTags", &ThisClass::HasAnyExactMatchingGameplayTags, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"Object", "TagContainer"})
    .Function("IsBlockedByTag", &ThisClass::IsBlockedByTag, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Actor", "Tag"})
    .Function("RequestAllGameplayTags", &ThisClass::RequestAllGameplayTags, FUNC_BlueprintCallable, {"TagContainer", "OnlyIncludeDictionaryTags"});
IMPLEMENT_STRUCT(FRZ_GameplayTags_LeafCache);
// Cache is marked as in and out because the function both reads entries left by earlier calls and
// writes new ones. A caller that passes a fresh cache each time gets the same tags, but has them
// worked out again.
IMPLEMENT_CLASS(URZ_GameplayTags_LeafCacheLibrary)
    .Function("GetAllLeafTagsFrom", &ThisClass::GetAllLeafTagsFrom, FUNC_BlueprintCallable, {"Cache", "Root", "From", "OutLeaves"})
        .Meta(TEXT("ScriptInOut"), TEXT("Cache"));

namespace
{
const TCHAR* const GASLibraryName = TEXT("UTarnwickGASFunctionLibrary");

bool IsLiveComponent(const UAbilitySystemComponent* Component)
{
    return IsValid(Component);
}

// The owned tags of an object, asked once.
FGameplayTagContainer OwnedTagsOf(const UObject* Object)
{
    // Stays empty for a null or invalid object and for one without the tag interface, so the tag
    // queries below need no object checks of their own. The const_cast serves only the interface
    // cast; the result is held as a const pointer.
    FGameplayTagContainer Tags;
    if (const IGameplayTagAssetInterface* Tagged = IsValid(Object) ? Cast<IGameplayTagAssetInterface>(const_cast<UObject*>(Object)) : nullptr)
    {
        Tagged->GetOwnedGameplayTags(Tags);
    }
    return Tags;
}

// The first non-empty entry of type T, in order; null when none is.
template <typename T>
const T* FirstTargetDataOfType(const FGameplayAbilityTargetDataHandle& Handle)
{
    for (const TSharedPtr<FGameplayAbilityTargetData>& Entry : Handle.Data)
    {
        // The static_cast rests on this comparison, since the entry is known only by its base
        // type. Names must be equal, so an entry whose type derives from T but reports its own
        // name is passed over. The returned pointer belongs to the shared entry and is good only
        // while something still holds that entry.
        if (Entry && Entry->GetTypeName() == T::StaticTypeName()) return static_cast<const T*>(Entry.get());
    }
    return nullptr;
}

// Copies the Data of that entry; false (OutData untouched) when there is none.
template <typename T, typename DataType>
bool CopyFirstTargetDataOfType(const FGameplayAbilityTargetDataHandle& Handle, DataType& OutData)
{
    const T* Found = FirstTargetDataOfType<T>(Handle);
    if (Found) OutData = Found->Data;
    return Found != nullptr;
}

// Packs a copy of Data into a new shared entry and returns a handle holding just that entry. T
// needs a Data member that accepts DataType, and the same T has to be used for reading, because
// FirstTargetDataOfType goes by its type name.
template <typename T, typename DataType>
FGameplayAbilityTargetDataHandle HandleHoldingTargetData(const DataType& Data)
{
    TSharedPtr<T> Entry = MakeShared<T>();
    Entry->Data = Data;
    FGameplayAbilityTargetDataHandle Handle;
    Handle.Add(std::move(Entry));
    return Handle;
}

// Finds an effect from its handle alone, by way of the component the handle names as its owner.
// The result is null when the handle is unset, the owner is gone or the owner no longer has the
// effect. It points into the component's own storage, so callers copy what they need at once and
// do not keep it. OutComponent is written as soon as a live owner is found, even if the effect
// then is not.
const FActiveGameplayEffect* ActiveEffectOf(FActiveGameplayEffectHandle Handle, const UAbilitySystemComponent** OutComponent = nullptr)
{
    if (!Handle.IsValid()) return nullptr;
    const UAbilitySystemComponent* Component = Handle.GetOwningAbilitySystemComponent();
    if (!IsLiveComponent(Component)) return nullptr;
    if (OutComponent) *OutComponent = Component;
    return Component->GetActiveGameplayEffect(Handle);
}
}

bool UTarnwickGASFunctionLibrary::DoesGameplayEffectModifyAttribute(const UGameplayEffect* GameplayEffect, const FGameplayAttribute& Attribute)
{
    if (!IsValid(GameplayEffect))
    {
        UE_LOG(LogTarnwickGASLibrary, Error, TEXT("%s Passed a null GameplayEffect"),
               *FString::Printf(TEXT("%s::DoesGameplayEffectModifyAttribute"), GASLibraryName));
        return false;
    }
    // Only the Modifiers array is searched, so a change that the effect makes by another route,
    // such as an execution calculation, does not count.
    return GameplayEffect->Modifiers.ContainsByPredicate([&Attribute](const FGameplayModifierInfo& Info) { return Info.Attribute == Attribute; });
}

bool UTarnwickGASFunctionLibrary::HasDuration(const UGameplayEffect* GameplayEffect)
{
    // Instant and infinite effects both give false, as does a null effect. No error is logged
    // here, unlike in DoesGameplayEffectModifyAttribute.
    return IsValid(GameplayEffect) && GameplayEffect->DurationPolicy == EGameplayEffectDurationType::HasDuration;
}

bool UTarnwickGASFunctionLibrary::FindGameplayEffectSpecFromGEHandle(FActiveGameplayEffectHandle ActiveGameplayEffectHandle, FGameplayEffectSpec& Spec,
                                                                    bool bIncludeInhibited)
{
    const FActiveGameplayEffect* Effect = ActiveEffectOf(ActiveGameplayEffectHandle);
    if (!Effect) return false;
    // An inhibited effect is still active but is not applying its modifiers at present, so the
    // caller decides whether it counts. Spec is left untouched on this return and on the one
    // above.
    if (Effect->bIsInhibited && !bIncludeInhibited) return false;
    Spec = Effect->Spec;
    return true;
}

TOptional<float> UTarnwickGASFunctionLibrary::GetActiveGameplayEffectLevel(FActiveGameplayEffectHandle ActiveHandle)
{
    const FActiveGameplayEffect* Effect = ActiveEffectOf(ActiveHandle);
    // An unset optional keeps "no such effect" apart from an effect whose level happens to be 0.
    if (!Effect) return TOptional<float>();
    return Effect->Spec.GetLevel();
}

// Lists the other active effects on the component that share definition and level with the
// compared one. The compared handle itself is left out: if three effects match each other, the
// result holds the remaining two.
TArray<FActiveGameplayEffectHandle> UTarnwickGASFunctionLibrary::GetActiveGEHandlesWithEqualClassAndLevel(const UAbilitySystemComponent* AbilitySystemComponent,
                                                                                                        FActiveGameplayEffectHandle ActiveGEHandleToCompare)
{
    TArray<FActiveGameplayEffectHandle> Result;
    const FString Function = FString::Printf(TEXT("%s::GetActiveGEHandlesWithEqualClassAndLevel"), GASLibraryName);
    if (!IsLiveComponent(AbilitySystemComponent))
    {
        UE_LOG(LogTarnwickGASLibrary, Error, TEXT("%s Passed a null AbilitySystemComponent"), *Function);
        return Result;
    }
    // The lookup uses the component passed in, not the handle's owner as ActiveEffectOf does. A
    // handle that finds nothing there gives an empty array without an error, since an effect may
    // simply have ended.
    const FActiveGameplayEffect* Compared = AbilitySystemComponent->GetActiveGameplayEffect(ActiveGEHandleToCompare);
    if (!Compared) return Result;
    const UGameplayEffect* Definition = Compared->Spec.GetDef();
    if (!Definition)
    {
        UE_LOG(LogTarnwickGASLibrary, Error, TEXT("%s The effect to compare has no definition"), *Function);
        return Result;
    }
    const float Level = Compared->Spec.GetLevel();
    for (const FActiveGameplayEffect& Effect : AbilitySystemComponent->GetActiveGameplayEffects().Effects)
    {
        // An effect being removed can still sit in the array for a while, so it is skipped here
        // and in GetAllActiveGameplayEffectSpecs.
        if (Effect.IsPendingRemove || Effect.Handle == ActiveGEHandleToCompare) continue;
        // Definitions are compared by address and levels by exact equality, so levels 1.0 and 1.5
        // of the same effect do not match.
        if (Effect.Spec.GetDef() == Definition && Effect.Spec.GetLevel() == Level) Result.Add(Effect.Handle);
    }
    return Result;
}

void UTarnwickGASFunctionLibrary::GetAllActiveGameplayEffectSpecs(const UAbilitySystemComponent* AbilitySystemComponent, TArray<FGameplayEffectSpec>& OutSpecCopies)
{
    if (!IsLiveComponent(AbilitySystemComponent))
    {
        UE_LOG(LogTarnwickGASLibrary, Error, TEXT("%s Passed a null AbilitySystemComponent"),
               *FString::Printf(TEXT("%s::GetAllActiveGameplayEffectSpecs"), GASLibraryName));
        return;
    }
    // Reached only with a valid component, so a failed call leaves the caller's array as it was.
    // Otherwise the old contents are replaced, not added to.
    OutSpecCopies.Reset();
    for (const FActiveGameplayEffect& Effect : AbilitySystemComponent->GetActiveGameplayEffects().Effects)
    {
        if (!Effect.IsPendingRemove) OutSpecCopies.Add(Effect.Spec);
    }
}

TOptional<FGameplayEffectSpec> UTarnwickGASFunctionLibrary::GetGameplayEffectSpecFromActiveEffectSpecHandle(
    const UAbilitySystemComponent* AbilitySystemComponent, FActiveGameplayEffectHandle ActiveGameplayEffectHandle)
{
    if (!IsLiveComponent(AbilitySystemComponent))
    {
        UE_LOG(LogTarnwickGASLibrary, Error,
               TEXT("GetGameplayEffectSpecHandleFromActiveEffectSpecHandle() called with an invalid Ability System Component"));
        return TOptional<FGameplayEffectSpec>();
    }
    // There is no inhibition test here, unlike in FindGameplayEffectSpecFromGEHandle, so an
    // inhibited effect's spec is returned as well. The caller receives a copy, and changing it
    // does not alter the active effect.
    const FActiveGameplayEffect* Effect = AbilitySystemComponent->GetActiveGameplayEffect(ActiveGameplayEffectHandle);
    if (!Effect) return TOptional<FGameplayEffectSpec>();
    return Effect->Spec;
}

// Puts the base value of each attribute in the spawned sets back to the one in its class default
// object. With a class default of 100 and a present base of 35, the override makes the base 100.
// Active effects are not removed, so their modifiers can still hold the current value away from
// that default.
void UTarnwickGASFunctionLibrary::ResetAttributesBaseToDefaultValue(UTarnwickAbilitySystemComponent* AbilitySystemComponent)
{
    if (!IsLiveComponent(AbilitySystemComponent)) return;
    // A copy: the resets may make aggregators, not sets, but nothing here should depend on that.
    const TArray<TObjectPtr<UAttributeSet>> Sets = AbilitySystemComponent->GetSpawnedAttributes();
    for (const UAttributeSet* Set : Sets)
    {
        if (!IsValid(Set)) continue;
        UClass* SetClass = Set->GetClass();
        // Passing true creates the class default object if it does not exist yet. Defaults come
        // from the set's actual class, so values given by a derived set are the ones restored.
        const UAttributeSet* Defaults = Cast<UAttributeSet>(SetClass->GetDefaultObject(true));
        if (!Defaults) continue;
        TArray<FGameplayAttribute> Attributes;
        UAttributeSet::GetAttributesFromSetClass(SetClass, Attributes);
        for (const FGameplayAttribute& Attribute : Attributes)
        {
            // An attribute not stored as FGameplayAttributeData has no separate base value to
            // read, so it is left alone.
            if (!FGameplayAttribute::IsGameplayAttributeDataProperty(Attribute.GetUProperty())) continue;
            const FGameplayAttributeData* Default = Attribute.GetGameplayAttributeData(Defaults);
            if (!Default) continue;
            AbilitySystemComponent->ApplyModToAttribute(Attribute, EGameplayModOp::Override, Default->GetBaseValue());
        }
    }
}

FGameplayTagContainer UTarnwickGASFunctionLibrary::GetOwnedGameplayTags(const UObject* Object)
{
    return OwnedTagsOf(Object);
}

bool UTarnwickGASFunctionLibrary::HasMatchingGameplayTag(const UObject* Object, FGameplayTag TagToCheck)
{
    // Parents match: an object owning A.B has A, but one owning only A does not have A.B. An
    // invalid tag is answered at once, without gathering the object's tags.
    return TagToCheck.IsValid() && OwnedTagsOf(Object).HasTag(TagToCheck);
}

bool UTarnwickGASFunctionLibrary::HasExactMatchingGameplayTag(const UObject* Object, FGameplayTag TagToCheck)
{
    // Only the very same tag counts here, so owning A.B does not answer for A.
    return TagToCheck.IsValid() && OwnedTagsOf(Object).HasTagExact(TagToCheck);
}

bool UTarnwickGASFunctionLibrary::HasAnyMatchingGameplayTags(const UObject* Object, const FGameplayTagContainer& TagContainer)
{
    // An empty TagContainer gives false, as there is nothing in it to match.
    return OwnedTagsOf(Object).HasAny(TagContainer);
}

bool UTarnwickGASFunctionLibrary::HasAllMatchingGameplayTags(const UObject* Object, const FGameplayTagContainer& TagContainer)
{
    // An empty TagContainer gives true, even for a null object, because no required tag is absent.
    // Callers that want a different answer for an empty list have to test for it first.
    return OwnedTagsOf(Object).HasAll(TagContainer);
}

bool UTarnwickGASFunctionLibrary::HasAnyExactMatchingGameplayTags(const UObject* Object, const FGameplayTagContainer& TagContainer)
{
    return OwnedTagsOf(Object).HasAnyExact(TagContainer);
}

// Asks up to three sources in a fixed order, and the first one present decides: tag data, then the
// ability system component, then the actor's own tag interface. Their answers are not merged, so
// tag data that does not list the tag gives false even if the component would block it.
bool UTarnwickGASFunctionLibrary::IsBlockedByTag(const AActor* Actor, FGameplayTag Tag)
{
    if (!IsValid(Actor)) return false;
    // Tag data on the actor's root component answers alone.
    if (const UTarnwickTagAssetUserData* TagData = UTarnwickAssetUserDataBlueprintFunctionLibrary::FindTagAssetUserData(Actor))
    {
        return Tag.IsValid() && TagData->BlockingTags.HasTag(Tag);
    }
    const UAbilitySystemComponent* Component = Cast<UAbilitySystemComponent>(Actor->FindComponentByClass(UAbilitySystemComponent::StaticClass()));
    if (!IsLiveComponent(Component))
    {
        // Without a component there is no list of blocked tags to consult, so an actor that owns
        // the tag counts as blocked by it.
        const IGameplayTagAssetInterface* Tagged = Cast<IGameplayTagAssetInterface>(const_cast<AActor*>(Actor));
        return Tagged && Tagged->HasMatchingGameplayTag(Tag);
    }
    if (!Tag.IsValid()) return false;
    if (Component->AreAbilityTagsBlocked(FGameplayTagContainer(Tag))) return true;
    // HasTag accepts parents too: with A.B blocked, asking about A gives true.
    return Component->GetBlockedAbilityTags().HasTag(Tag);
}

void UTarnwickGASFunctionLibrary::RequestAllGameplayTags(FGameplayTagContainer& TagContainer, bool OnlyIncludeDictionaryTags)
{
    UGameplayTagsManager::Get().RequestAllGameplayTags(TagContainer, OnlyIncludeDictionaryTags);
}

// Gives the tags in From that are Root or lie beneath it, and remembers the answer per Root in the
// caller's cache. With Root A and From holding A.B, A.C and D, OutLeaves becomes A.B and A.C,
// replacing whatever it held.
void URZ_GameplayTags_LeafCacheLibrary::GetAllLeafTagsFrom(FRZ_GameplayTags_LeafCache& Cache, FGameplayTag Root, const FGameplayTagContainer& From,
                                                           FGameplayTagContainer& OutLeaves)
{
    FRZ_GameplayTags_LeafCache::FEntry* Entry =
        Cache.Entries.FindByPredicate([&Root](const FRZ_GameplayTags_LeafCache::FEntry& Candidate) { return Candidate.Root == Root; });
    // Keyed on the tags themselves: a container of the same size with other tags is a new question.
    const bool bSameTags = Entry && Entry->From.Num() == From.Num() && Entry->From.HasAllExact(From);
    // A container holds no tag twice, so equal counts plus containment mean equal sets, whatever
    // the order. If A and B are cached, B and A is a hit, A and C fails the containment test, and
    // A, B and C fails on the count.
    if (bSameTags)
    {
        OutLeaves = Entry->Leaves;
        return;
    }
    FGameplayTagContainer Leaves;
    for (const FGameplayTag& Tag : From)
    {
        if (Tag.MatchesTag(Root)) Leaves.AddTag(Tag);
    }
    // A known Root reuses its entry, so the cache keeps one answer per Root, the latest. Calls
    // that alternate between two tag sets under the same Root are worked out afresh each time.
    // Adding an entry may move the array, which is why Entry is taken from the new element.
    if (!Entry)
    {
        Entry = &Cache.Entries.AddDefaulted_GetRef();
        Entry->Root = Root;
    }
    Entry->From = From;
    Entry->Leaves = Leaves;
    // The cache has to take its copy before this line, because the move leaves Leaves without its
    // contents.
    OutLeaves = MoveTemp(Leaves);
}

FGameplayAbilityTargetDataHandle UTarnwickGASFunctionLibrary::AbilityTargetDataFromClimbTarget(const FRZ_ClimbData& Data)
{
    // Can be read back with TryGetClimbTargetByHandle, or with TryGetTargetingClimbData once the
    // entry is in an event's target data.
    return HandleHoldingTargetData<FGameplayAbilityTargetData_ClimbData>(Data);
}

FGameplayAbilityTargetDataHandle UTarnwickGASFunctionLibrary::AbilityTargetDataFromInteractableTarget(const FRZ_InteractableTargetData& Data)
{
    return HandleHoldingTargetData<FGameplayAbilityTargetData_InteractableData>(Data);
}

FGameplayAbilityTargetDataHandle UTarnwickGASFunctionLibrary::AbilityTargetDataFromInventoryItemTarget(const FRZ_InventoryItemTargetData& Data)
{
    // TryGetTargetingInventoryItemTarget reads this back from an event, so the handle's entry has
    // to be put into the event first, for instance with AddTargetDataHandle.
    return HandleHoldingTargetData<FGameplayAbilityTargetData_InventoryItemTarget>(Data);
}

FGameplayAbilityTargetDataHandle UTarnwickGASFunctionLibrary::AbilityTargetDataFromRangedFireTarget(const FRZ_RangedFireTargetData& Data)
{
    return HandleHoldingTargetData<FGameplayAbilityTargetData_RangedFireTarget>(Data);
}

void UTarnwickGASFunctionLibrary::AddTargetDataHandle(FGameplayEventData& EventData, const FGameplayAbilityTargetDataHandle& TargetDataHandle)
{
    // Entries are appended behind those the event already has. The TryGetTargeting functions take
    // the first match, so an earlier entry of the same type still wins over one added here. The
    // pointers are shared, not the data copied, so event and handle refer to the same entries.
    for (const TSharedPtr<FGameplayAbilityTargetData>& Entry : TargetDataHandle.Data) EventData.TargetData.Add(Entry);
}

bool UTarnwickGASFunctionLibrary::TryGetClimbTargetByHandle(const FGameplayAbilityTargetDataHandle& TargetDataHandle, FRZ_ClimbData& OutData)
{
    // Further climb entries in the handle are ignored; only the first is copied out. The other
    // ByHandle functions work the same way with their own types.
    return CopyFirstTargetDataOfType<FGameplayAbilityTargetData_ClimbData>(TargetDataHandle, OutData);
}

bool UTarnwickGASFunctionLibrary::TryGetInteractableDataByHandle(const FGameplayAbilityTargetDataHandle& TargetDataHandle,
                                                                 FRZ_InteractableTargetData& OutInteractableTarget)
{
    return CopyFirstTargetDataOfType<FGameplayAbilityTargetData_InteractableData>(TargetDataHandle, OutInteractableTarget);
}

bool UTarnwickGASFunctionLibrary::TryGetRangedFireTargetByHandle(const FGameplayAbilityTargetDataHandle& TargetDataHandle,
                                                                 FRZ_RangedFireTargetData& OutLocationInfo)
{
    return CopyFirstTargetDataOfType<FGameplayAbilityTargetData_RangedFireTarget>(TargetDataHandle, OutLocationInfo);
}

bool UTarnwickGASFunctionLibrary::TryGetTargetingClimbData(const FGameplayEventData& EventData, FRZ_ClimbData& OutClimbData)
{
    // The same search as in the ByHandle functions, run on the target data the event carries.
    return CopyFirstTargetDataOfType<FGameplayAbilityTargetData_ClimbData>(EventData.TargetData, OutClimbData);
}

bool UTarnwickGASFunctionLibrary::TryGetTargetingInteractableData(const FGameplayEventData& EventData, FRZ_InteractableTargetData& OutInteractableTarget)
{
    return CopyFirstTargetDataOfType<FGameplayAbilityTargetData_InteractableData>(EventData.TargetData, OutInteractableTarget);
}

bool UTarnwickGASFunctionLibrary::TryGetTargetingInventoryItemTarget(const FGameplayEventData& EventData, FRZ_InventoryItemTargetData& OutInventoryItemTarget)
{
    return CopyFirstTargetDataOfType<FGameplayAbilityTargetData_InventoryItemTarget>(EventData.TargetData, OutInventoryItemTarget);
}

bool UTarnwickGASFunctionLibrary::TryGetTargetingRangedFireTarget(const FGameplayEventData& EventData, FRZ_RangedFireTargetData& OutRangedFireTarget)
{
    return CopyFirstTargetDataOfType<FGameplayAbilityTargetData_RangedFireTarget>(EventData.TargetData, OutRangedFireTarget);
}

bool UTarnwickGASFunctionLibrary::TryGetTargetingLocationInfo(const FGameplayEventData& EventData, FGameplayAbilityTargetData_LocationInfo& OutLocationInfo)
{
    // Here the caller's value is of the entry type itself and there is no Data member to copy, so
    // the entry is looked up directly. Only the two locations are copied; the other parts of
    // OutLocationInfo keep what the caller had in them.
    const FGameplayAbilityTargetData_LocationInfo* Found = FirstTargetDataOfType<FGameplayAbilityTargetData_LocationInfo>(EventData.TargetData);
    if (!Found) return false;
    OutLocationInfo.SourceLocation = Found->SourceLocation;
    OutLocationInfo.TargetLocation = Found->TargetLocation;
    return true;
}

float UTarnwickGASFunctionLibrary::GetMontageSectionLength(const UAnimMontage* Montage, FName MontageSectionName)
{
    if (!IsValid(Montage)) return -1.0f;
    const int32 Index = Montage->GetSectionIndex(MontageSectionName);
    // A section that does not exist gives -1, as a null montage does, which cannot be mistaken for
    // a real length. The index is tested first so that INDEX_NONE never reaches GetSectionLength.
    return Index == INDEX_NONE ? -1.0f : Montage->GetSectionLength(Index);
}
