#pragma once

// What happened to the PCG components lately: the activity provider starts watching every PCG
// component it finds in a capture, records the component's generated, cancelled and cleaned events
// while a debugger observes the world, and copies the history into the PCG observations after each
// capture. When nobody observes the world any more it stops watching and forgets the history.

#include "Capture/RZ_WorldDebugServices.h"
#include "Containers/Map.h"
#include "Containers/Ticker.h"
#include "UObject/WeakObjectPtr.h"

class UPCGComponent;

struct FRZ_WorldDebugPCGEventHistory
{
    // "Completed", "Cancelled" or "Cleaned"; empty when none was seen.
    FString LastEvent;
    // The debugger's clock at the last event; 0 when none.
    double LastTime = 0.0;
    int32 Completions = 0;
};

class URZ_WorldDebugPCGActivity : public URZ_WorldDebugProvider
{
    DECLARE_CLASS(URZ_WorldDebugPCGActivity, URZ_WorldDebugProvider)

public:
    URZ_WorldDebugPCGActivity() = default;

    void PostCapture(FRZ_WorldDebugFrame& Frame) override;
    void Deinitialize() override;

    // Records an event of a watched component while the world is observed; ignored otherwise.
    void HandlePCGEvent(UPCGComponent* Component, FString Event);
    // Every second: keeps watching while the world is observed, else stops and forgets.
    bool TickWatch(float DeltaSeconds);
    void UnbindWatchedComponents();

    const FRZ_WorldDebugPCGEventHistory* FindHistory(const UPCGComponent* Component) const;
    int32 GetWatchedCount() const { return Watched.Num(); }
    bool IsWatching() const { return TickerHandle.IsValid(); }

private:
    TMap<TWeakObjectPtr<UPCGComponent>, FRZ_WorldDebugPCGEventHistory> Watched;
    FTSTicker::FDelegateHandle TickerHandle;
};
