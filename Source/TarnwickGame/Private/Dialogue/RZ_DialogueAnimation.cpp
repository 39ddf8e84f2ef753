/*
 * Keeps a map from character tag to that character's collection of dialogue animations. Initialize
 * asks the asset manager to load the collections, the completion callback fills the map, and
 * FindCollection reads it. Until loading has finished, lookups return null, so callers must handle
 * that.
 */
#include "Dialogue/RZ_DialogueAnimation.h"

#include "Animation/AnimMontage.h"
#include "Engine/AssetManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_DialogueAnimationSet).Property("AnimationSequences", &ThisStruct::AnimationSequences, CPF_Edit);
IMPLEMENT_CLASS(URZ_DialogueAnimationCollection)
    .Property("CharacterTag", &ThisClass::CharacterTag, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("DialogueAnimations", &ThisClass::DialogueAnimations, CPF_Edit | CPF_DisableEditOnInstance);
IMPLEMENT_CLASS(URZ_DialogueAnimationSubsystem)
    .Property("AnimationCollectionMap", &ThisClass::AnimationCollectionMap)
    .Function("OnAnimationCollectionsLoaded", &ThisClass::OnAnimationCollectionsLoaded, FUNC_None, {"AssetType"});

FPrimaryAssetId URZ_DialogueAnimationCollection::GetPrimaryAssetId() const
{
    // Uses the same type that LoadAllAnimationAssets asks for; if the two differed, the
    // collections would not be found.
    return FPrimaryAssetId(GetCollectionAssetType(), GetFName());
}

void URZ_DialogueAnimationSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    LoadAllAnimationAssets();
}

void URZ_DialogueAnimationSubsystem::LoadAllAnimationAssets()
{
    // Cleared before the check below, so a reload starts from an empty map even when there is no
    // asset manager.
    AnimationCollectionMap.Empty();
    if (!UAssetManager::IsInitialized()) return;
    const FPrimaryAssetType Type = URZ_DialogueAnimationCollection::GetCollectionAssetType();
    // The empty name list asks for no extra bundles. The weak lambda is tied to this object, so
    // the callback does not run on a subsystem that has since been destroyed.
    UAssetManager::Get().LoadPrimaryAssetsWithType(Type, TArray<FName>(),
                                                   FStreamableDelegate::CreateWeakLambda(this, [this, Type] { OnAnimationCollectionsLoaded(Type); }));
}

void URZ_DialogueAnimationSubsystem::OnAnimationCollectionsLoaded(FPrimaryAssetType AssetType)
{
    if (!UAssetManager::IsInitialized()) return;
    const UAssetManager& Manager = UAssetManager::Get();
    TArray<FPrimaryAssetId> Ids;
    Manager.GetPrimaryAssetIdList(AssetType, Ids);
    for (const FPrimaryAssetId& Id : Ids)
    {
        // Ids whose asset did not load give null and are skipped.
        if (URZ_DialogueAnimationCollection* Collection = Manager.GetPrimaryAssetObject<URZ_DialogueAnimationCollection>(Id))
        {
            // One collection per character tag: if two share a tag, the one listed later replaces
            // the earlier.
            AnimationCollectionMap.Add(Collection->CharacterTag, Collection);
        }
    }
}

URZ_DialogueAnimationCollection* URZ_DialogueAnimationSubsystem::FindCollection(FGameplayTag CharacterTag) const
{
    const TObjectPtr<URZ_DialogueAnimationCollection>* Found = AnimationCollectionMap.Find(CharacterTag);
    return Found ? Found->Get() : nullptr;
}
