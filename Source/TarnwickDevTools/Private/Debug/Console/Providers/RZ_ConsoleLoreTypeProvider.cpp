/*
 * Lists the lore asset types from the plugin settings as console values and previews a type by
 * counting its registered primary assets. Its values are the type names that the lore entry
 * provider checks against the same settings list.
 */
#include "Debug/Console/Providers/RZ_ConsoleLoreTypeProvider.h"

#include "Compendium/RZ_LoreSettings.h"
#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleLoreTypeProvider);

URZ_ConsoleLoreTypeProvider::URZ_ConsoleLoreTypeProvider()
{
    TypeId = TEXT("LoreType");
    Title = TEXT("LORETYPE PREVIEW");
    RefreshSeconds = 1.0f;
}

TArray<FRZ_ConsoleOption> URZ_ConsoleLoreTypeProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    TArray<FRZ_ConsoleOption> Options;
    const APlayerController* Player = Query.Player.Get();
    // Player and world only decide whether anything is offered; the types themselves come from
    // settings and are the same for every player.
    if (!Player || !Player->GetWorld()) return Options;
    for (const FPrimaryAssetType& Type : URZ_LoreCompendiumPluginSettings::GetDefaultSettings()->LoreAssetTypes)
    {
        FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
        Option.Value = Type.ToString();
        Option.Label = Option.Value;
        Option.Detail = TEXT("Lore category");
        Option.Identity = FName(*Option.Value);
    }
    return Options;
}

void URZ_ConsoleLoreTypeProvider::BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset)
{
    // The lambda captures by reference, so Option and this provider must still exist when it runs.
    BuildWorldPreview(Context, Option.Value, [&](UWorld& World, APlayerController& Player) {
        TArray<FPrimaryAssetId> Ids;
        // Without an asset manager Ids stays empty and the row reads "0 registered lore entries",
        // just as for a type that has none.
        if (const UAssetManager* Manager = UAssetManager::GetIfInitialized()) Manager->GetPrimaryAssetIdList(FPrimaryAssetType(*Option.Value), Ids);
        Add(Option.Value, FString::Printf(TEXT("%d registered lore entries"), Ids.Num()), 0);
        Add(TEXT("Next argument"), TEXT("Choose the exact lore asset name to unlock. Previewing unlocks nothing."), 0);
    });
}
