/*
 * Offers the registered assets of one lore type as console values and previews the chosen entry.
 * Completion takes the type from the value this argument depends on and turns the asset manager's
 * ids for it into options, without loading the assets. The preview reads the asset it is handed
 * and writes a heading row, then a row for each additional slot until the row limit is reached.
 */
#include "Debug/Console/Providers/RZ_ConsoleLoreProvider.h"

#include "Compendium/RZ_LoreDataAsset.h"
#include "Compendium/RZ_LoreSettings.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleLoreProvider);

URZ_ConsoleLoreProvider::URZ_ConsoleLoreProvider()
{
    TypeId = TEXT("Lore");
    Title = TEXT("LORE ENTRY");
    bUsesAsset = true;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleLoreProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    const APlayerController* Player = Query.Player.Get();
    // The lore type decides which ids are listed, so an unset dependency value gives an empty
    // list.
    if (!Player || !Player->GetWorld() || !Query.DependencyValue.IsSet()) return Options;
    // Only a configured lore type names entries.
    const FPrimaryAssetType Type(**Query.DependencyValue);
    if (!URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes.Contains(Type)) return Options;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> Ids;
    if (!Manager || !Manager->GetPrimaryAssetIdList(Type, Ids)) return Options;
    for (const FPrimaryAssetId& Id : Ids)
    {
        FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
        Option.AssetPath = Manager->GetPrimaryAssetPath(Id);
        // An id whose path has no asset name falls back to its own primary asset name.
        Option.Value = Option.AssetPath.GetAssetName().IsEmpty() ? Id.PrimaryAssetName.ToString() : Option.AssetPath.GetAssetName();
        Option.Label = Option.Value;
        Option.Detail = Type.ToString();
        // The full id, such as Lore:Wolf, keeps entries with the same name in different types
        // apart.
        Option.Identity = FName(*Id.ToString());
        Option.Resolution = ERZ_ConsoleValueStatus::Resolved;
    }
    return Options;
}

void URZ_ConsoleLoreProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    // Set before the cast is checked, so a preview without a usable entry is marked complete too.
    bComplete = true;
    const URZ_LoreDataAsset* Entry = Cast<URZ_LoreDataAsset>(Asset);
    if (!Entry)
    {
        Status = TEXT("Lore settings unavailable.");
        return;
    }
    Add(Entry->GetLoreAssetName().ToString(), TEXT("Category: ") + Entry->GetSubCategory().ToString(), 0);
    // Last() is the heading row just added, so the icon has to be set before any slot row follows.
    Rows.Last().Icon = TSoftObjectPtr<UObject>(Entry->GetUnlockedAssetImage().ToSoftObjectPath());
    for (const URZ_LoreAdditionalSlotData* Slot : Entry->AdditionalSlots)
    {
        if (!Slot) continue;
        Add(Slot->GetSlotTag().ToString(), TEXT("Additional information slot"), 1);
        if (bLimited) break;
    }
    Status = bLimited ? TEXT("Partial lore preview; row limit reached.") : TEXT("Authored compendium entry; unlock state is unchanged.");
}

FString URZ_ConsoleLoreProvider::CompactDetail_Implementation(const FRZ_ConsoleOption& Option) const
{
    return TEXT("Lore | ") + Option.Value;
}
