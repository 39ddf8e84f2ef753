#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "RZ_ConsoleThumbnail.h"
#include "UObject/SoftObjectPath.h"

struct FStreamableHandle;

// The console's thumbnail for options that name an inventory item class. An option's own icon is
// shown at once; an option without one that names an asset gets, once the user has rested on it for
// 0.15 s, the icon of the item's widget appearance, loaded in the background. Moving to another
// asset, releasing the widget's UI side or destroying it cancels the wait or the load, and a load
// that ends for an asset no longer shown changes nothing. Game thread only.
class URZ_ConsoleItemThumbnail : public URZ_ConsoleThumbnail
{
    DECLARE_CLASS(URZ_ConsoleItemThumbnail, URZ_ConsoleThumbnail)

public:
    // How long an option must stay highlighted before its asset is loaded.
    static constexpr float LoadDelaySeconds = 0.15f;

    URZ_ConsoleItemThumbnail() = default;

    void BeginDestroy() override;
    void ReleaseSlateResources(bool bReleaseChildren) override;
    void SetOption_Implementation(const FRZ_ConsoleOption& Option) override;

    // The asset of the option shown (empty when none).
    const FSoftObjectPath& GetCurrentAssetPath() const { return CurrentAssetPath; }
    bool IsWaitingToLoad() const { return PendingTicker.IsValid(); }
    bool IsLoadingItem() const { return PendingLoad != nullptr; }

private:
    void CancelPendingWork();
    void StartLoad(const FSoftObjectPath& Path);
    void OnItemLoaded(const FSoftObjectPath& Path);

    FSoftObjectPath CurrentAssetPath;
    TSharedPtr<FStreamableHandle> PendingLoad;
    FTSTicker::FDelegateHandle PendingTicker;
};
