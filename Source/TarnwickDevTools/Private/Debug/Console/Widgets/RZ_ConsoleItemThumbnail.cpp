/*
 * Shows the icon of a console option, loading the item definition behind it when the option brings
 * no icon of its own. SetOption starts a short delay, StartLoad then requests the asset, and
 * OnItemLoaded takes the icon from the definition's appearance fragment. CurrentAssetPath names
 * the option on show, and at most one delay or load is kept pending for it.
 */
#include "Debug/Console/Widgets/RZ_ConsoleItemThumbnail.h"

#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "Inventory/RZ_InventoryItemDefinition.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ConsoleItemThumbnail);

void URZ_ConsoleItemThumbnail::BeginDestroy()
{
    CancelPendingWork();
    Super::BeginDestroy();
}

void URZ_ConsoleItemThumbnail::ReleaseSlateResources(bool bReleaseChildren)
{
    CancelPendingWork();
    // Forgetting the path makes the same option count as new next time, so its cancelled load can
    // start again.
    CurrentAssetPath.Reset();
    Super::ReleaseSlateResources(bReleaseChildren);
}

void URZ_ConsoleItemThumbnail::SetOption_Implementation(const FRZ_ConsoleOption& Option)
{
    const FSoftObjectPath& Path = Option.AssetPath;
    const bool bHasIcon = !Option.Icon.IsNull();
    // Options without a path also match an empty current path; they set their icon each time,
    // since they have nothing to load.
    if (Path == CurrentAssetPath)
    {
        // The same option again: its icon is shown, a wait or load already running goes on.
        if (Path.IsNull() || bHasIcon) SetPreview(Option.Icon);
        return;
    }
    CancelPendingWork();
    CurrentAssetPath = Path;
    // Applied even when the icon is null, so the previous option's picture does not stay up during
    // the load.
    SetPreview(Option.Icon);
    if (Path.IsNull() || bHasIcon) return;
    // Waiting first keeps fast scrolling from starting a load per option passed over.
    const TWeakObjectPtr<URZ_ConsoleItemThumbnail> WeakThis(this);
    // Returning false makes the ticker fire once. The weak pointer covers a widget that is
    // destroyed during the delay.
    PendingTicker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([WeakThis, Path](float) {
                                                             if (URZ_ConsoleItemThumbnail* Self = WeakThis.Get()) Self->StartLoad(Path);
                                                             return false;
                                                         }),
                                                         LoadDelaySeconds);
}

void URZ_ConsoleItemThumbnail::CancelPendingWork()
{
    if (PendingTicker.IsValid())
    {
        FTSTicker::GetCoreTicker().RemoveTicker(PendingTicker);
        PendingTicker.Reset();
    }
    if (PendingLoad)
    {
        // Moved out first: cancelling may run delegates that look at this widget.
        const TSharedPtr<FStreamableHandle> Handle = std::move(PendingLoad);
        PendingLoad.reset();
        Handle->CancelHandle();
    }
}

void URZ_ConsoleItemThumbnail::StartLoad(const FSoftObjectPath& Path)
{
    // The ticker has fired and ends by itself, so its handle is dropped and CancelPendingWork will
    // not try to remove it.
    PendingTicker.Reset();
    if (Path.IsNull() || !UAssetManager::IsInitialized()) return;
    const TWeakObjectPtr<URZ_ConsoleItemThumbnail> WeakThis(this);
    PendingLoad = UAssetManager::GetStreamableManager().RequestAsyncLoad(Path, FStreamableDelegate::CreateLambda([WeakThis, Path]() {
        if (URZ_ConsoleItemThumbnail* Self = WeakThis.Get()) Self->OnItemLoaded(Path);
    }));
}

void URZ_ConsoleItemThumbnail::OnItemLoaded(const FSoftObjectPath& Path)
{
    // A load that finishes after another option was set must not replace that option's icon.
    if (CurrentAssetPath != Path) return;
    UObject* Loaded = PendingLoad ? PendingLoad->GetLoadedAsset() : nullptr;
    PendingLoad.reset();
    // Without a handle, or with one that yields no asset, the object may still be found in memory
    // by its path.
    if (!Loaded) Loaded = Path.ResolveObject();
    const UClass* ItemClass = Cast<UClass>(Loaded);
    // The path is expected to lead to a class, and the item's data sits in its default object.
    // Anything else leaves the preview as SetOption set it.
    const URZ_InventoryItemDefinition* Definition = ItemClass ? Cast<URZ_InventoryItemDefinition>(ItemClass->GetDefaultObject()) : nullptr;
    const URZ_InventoryFragment_WidgetAppearance* Appearance = Definition ? Definition->FindFragmentByClass<URZ_InventoryFragment_WidgetAppearance>() : nullptr;
    if (Appearance) SetPreview(Appearance->Icon);
}
