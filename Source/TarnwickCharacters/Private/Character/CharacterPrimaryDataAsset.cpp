/*
 * Registers the character data assets with reflection and answers two questions about a
 * character's primary asset: which id it goes by, and which of its component assets serves a given
 * class. The id comes from the character tag if possible, then from the asset name, then from a
 * fixed default. The lookup by class is how ARZ_CharacterBase finds the behaviour asset that names
 * its AI controller.
 */
#include "Character/CharacterPrimaryDataAsset.h"

#include "BehaviorTree/BehaviorTree.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCharacterComponentDataAsset);

IMPLEMENT_CLASS(UCharacterPrimaryDataAsset)
    .Property("Character", &ThisClass::Character, CPF_Edit)
    .Property("CharacterTag", &ThisClass::CharacterTag, CPF_Edit)
    .Property("DuvudeSkinParameterOverrideAsset", &ThisClass::DuvudeSkinParameterOverrideAsset, CPF_Edit)
    .Property("ComponentDataAssets", &ThisClass::ComponentDataAssets, CPF_Edit)
    .Property("BaseCustomizationPresets", &ThisClass::BaseCustomizationPresets, CPF_Edit);

IMPLEMENT_ENUM(ERZ_BrainKind)
    .Value("LegacyStateTree", ERZ_BrainKind::LegacyStateTree)
    .Value("ScriptableBehaviorTree", ERZ_BrainKind::ScriptableBehaviorTree);

IMPLEMENT_ENUM(ERZ_InitialBrain)
    .Value("CharacterDefault", ERZ_InitialBrain::CharacterDefault)
    .Value("LegacyStateTree", ERZ_InitialBrain::LegacyStateTree)
    .Value("ScriptableBehaviorTree", ERZ_InitialBrain::ScriptableBehaviorTree);

IMPLEMENT_CLASS(UBehaviourComponentDataAsset)
    .Property("BrainKind", &ThisClass::BrainKind, CPF_Edit)
    .Property("ScriptableBehavior", &ThisClass::ScriptableBehavior, CPF_Edit)
    .Property("BehaviorContextFactory", &ThisClass::BehaviorContextFactory, CPF_Edit)
    .Property("AIController", &ThisClass::AIController, CPF_Edit)
    .Property("BehaviourTree", &ThisClass::BehaviourTree, CPF_Edit)
    .Property("BaseStateTree", &ThisClass::BaseStateTree, CPF_Edit);

UCharacterPrimaryDataAsset::UCharacterPrimaryDataAsset()
{
    TagIndentsAsType = 2;
}

FPrimaryAssetId UCharacterPrimaryDataAsset::GetPrimaryAssetId() const
{
    FPrimaryAssetId Id;
    // The conversion fills Id as a side effect and reports whether it worked. It is not tried when
    // the tag is invalid or OverrideAssetName is set; in those cases, as after a failed
    // conversion, the asset name is considered next.
    if (CharacterTag.IsValid() && !OverrideAssetName && ConvertGameplayTagToPrimaryAssetId(Id, CharacterTag, TagIndentsAsType))
    {
        return Id;
    }
    if (!AssetName.IsNone())
    {
        // The asset's own name is the type here, its AssetName the name.
        return FPrimaryAssetId(FPrimaryAssetType(GetFName()), AssetName);
    }
    // Assets that have neither a usable tag nor a name all get this one id, so it cannot tell them
    // apart.
    return FPrimaryAssetId(FPrimaryAssetType(TEXT("Character.Gnome")), FName(TEXT("Player")));
}

void UCharacterPrimaryDataAsset::GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& OutArray) const
{
    for (const TObjectPtr<UCharacterComponentDataAsset>& Asset : ComponentDataAssets)
    {
        // Appends without clearing OutArray and passes null entries on, so callers have to check
        // each element.
        OutArray.Add(Asset.Get());
    }
}

UCharacterComponentDataAsset* UCharacterPrimaryDataAsset::GetDataAssetForComponent(TSubclassOf<UCharacterComponentDataAsset> InClassType) const
{
    const UClass* Class = InClassType.Get();
    // Without a class there is nothing to match, so the result is null and not the first asset.
    if (!Class)
    {
        return nullptr;
    }
    TArray<UCharacterComponentDataAsset*> Assets;
    GetComponentDataAssets(Assets);
    for (UCharacterComponentDataAsset* Asset : Assets)
    {
        // The first match in array order wins, and a subclass counts as a match. Asking for
        // UCharacterComponentDataAsset itself therefore returns the first valid entry, and the
        // order of ComponentDataAssets matters when two entries fit.
        if (IsValid(Asset) && Asset->IsA(Class))
        {
            return Asset;
        }
    }
    return nullptr;
}
