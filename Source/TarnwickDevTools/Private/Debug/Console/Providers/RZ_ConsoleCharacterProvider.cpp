/*
 * Offers the gameplay tags below the Character root as console values and previews the spawn
 * definition behind a chosen one. Completion turns a tag into a primary asset id and asks the
 * asset manager for its path; the preview then reads the asset it is handed, which may be null.
 * The typed input is not used to filter the list.
 */
#include "Debug/Console/Providers/RZ_ConsoleCharacterProvider.h"

#include "Character/CharacterPrimaryDataAsset.h"
#include "Data/TarnwickPrimaryAssetFunctionLibrary.h"
#include "Engine/AssetManager.h"
#include "GameplayTagsManager.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleCharacterProvider);

URZ_ConsoleCharacterProvider::URZ_ConsoleCharacterProvider()
{
    TypeId = TEXT("Character");
    Title = TEXT("CHARACTER SPAWN");
    bUsesAsset = true;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleCharacterProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    const UGameplayTagsManager& Tags = UGameplayTagsManager::Get();
    // Passing false makes an unregistered root come back as an invalid tag instead of raising an
    // error, and the list is then empty.
    const FGameplayTag Root = Tags.RequestGameplayTag(TEXT("Character"), false);
    if (!Root.IsValid()) return Options;
    const UAssetManager* Manager = UAssetManager::GetIfInitialized();
    for (const FGameplayTag& Tag : Tags.RequestGameplayTagChildren(Root))
    {
        FPrimaryAssetId Id;
        UTarnwickPrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(Id, Tag, 2);
        FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
        Option.Value = Tag.ToString();
        Option.Label = Option.Value;
        Option.Detail = TEXT("Character");
        Option.Identity = FName(*Id.ToString());
        // A missing asset manager and an invalid id both give a null path, so the tag stays in the
        // list but is marked Missing below.
        Option.AssetPath = Manager && Id.IsValid() ? Manager->GetPrimaryAssetPath(Id) : FSoftObjectPath();
        const bool bDefined = !Option.AssetPath.IsNull();
        Option.Resolution = bDefined ? ERZ_ConsoleValueStatus::Resolved : ERZ_ConsoleValueStatus::Missing;
        Option.Status = bDefined ? TEXT("Spawn definition") : TEXT("No registered spawn definition");
    }
    return Options;
}

void URZ_ConsoleCharacterProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    // Set before the cast is checked, so a null asset or one of another type also ends as a
    // complete preview, with a status text and no rows.
    bComplete = true;
    const UCharacterPrimaryDataAsset* Definition = Cast<UCharacterPrimaryDataAsset>(Asset);
    if (!Definition)
    {
        Status = TEXT("Character settings unavailable for this tag.");
        return;
    }
    Add(Option.Value, TEXT("Resolved tag: ") + Definition->CharacterTag.ToString(), 0);
    Add(TEXT("Character class"), Definition->Character.ToString(), 0);
    Add(TEXT("Appearance"), FString::Printf(TEXT("%d base presets | Skin override: %s"), Definition->BaseCustomizationPresets.Num(),
                                            *Definition->DuvudeSkinParameterOverrideAsset.ToString()),
        0);
    Status = TEXT("Spawn definition; no actor is spawned and the soft character class is not requested.");
}

FString URZ_ConsoleCharacterProvider::CompactDetail_Implementation(const FRZ_ConsoleOption& Option) const
{
    return Option.Status.IsEmpty() ? TEXT("Character | ") + Option.Value : Option.Status + TEXT(" | ") + Option.Value;
}
