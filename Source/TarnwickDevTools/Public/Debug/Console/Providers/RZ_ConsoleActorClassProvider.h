#pragma once

#include "Containers/Set.h"
#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsolePreviewProvider.h"
#include "UObject/WeakObjectPtrTemplates.h"

// Where a world's class scan stands: the level and actor it reads next and the names found so far;
// Published is the last complete list (unset until the first scan ends).
struct FRZ_ActorClassScanState
{
    int32 LevelIndex = 0;
    int32 ActorIndex = 0;
    bool bScanning = false;
    TOptional<double> NextRefresh;
    TSet<FString> Building;
    TOptional<TSet<FString>> Published;
};

// Offers the class names of the actors in the asking player's world. The world is read a little at a
// time (at most 1024 actors and about 1 ms a call), so completion may answer while a scan runs; the
// list of the last finished scan stands until the next one ends. The preview counts a class's
// instances (its subclasses too) and names the nearest one.
class URZ_ConsoleActorClassProvider : public URZ_ConsolePreviewProvider
{
    DECLARE_CLASS(URZ_ConsoleActorClassProvider, URZ_ConsolePreviewProvider)

public:
    static constexpr int32 ScanStepsPerCall = 1024;
    static constexpr double ScanSecondsPerCall = 0.001;
    static constexpr int32 PreviewActorLimit = 8192;
    static constexpr int32 PreviewMatchLimit = 2048;
    static constexpr double PreviewSeconds = 0.002;

    URZ_ConsoleActorClassProvider();

    TArray<FRZ_ConsoleOption> Complete_Implementation(const FRZ_ConsoleValueContext& Query) const override;
    bool IsPending(const FRZ_ConsoleValueContext& Query) const override;
    void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset) override;

    // The class a typed name stands for: the class of that name, else, for a name beginning with "BP_"
    // (any case), the class of that name followed by "_C".
    static UClass* FindClassByName(const FString& Name);

private:
    mutable TMap<TWeakObjectPtr<UWorld>, FRZ_ActorClassScanState> Scans;
};
