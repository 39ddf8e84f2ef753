#pragma once

#include "Delegates/DelegateCombinations.h"
#include "RZ_SpatialStreamingTypes.h"

class AActor;
class URZ_SpatialLoadingSubsystem;
class URZ_StreamingData;

// Hooks for the world debugger. Each is broadcast only while its listener count is above zero; a
// listener raises the count when it starts listening and lowers it when it stops. Game thread only.
struct FRZ_SpatialStreamingDebugDelegates
{
    DECLARE_MULTICAST_DELEGATE_OneParam(FOnSubsystemUpdate, URZ_SpatialLoadingSubsystem*);
    DECLARE_MULTICAST_DELEGATE_TwoParams(FOnGridUpdate, const FRZ_StreamingGrid&, int32 /*NumSources*/);
    DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnGridCellUpdate, const FRZ_StreamingGrid&, int32 /*SourceIndex*/, const FRZ_CellKey&);
    DECLARE_MULTICAST_DELEGATE_TwoParams(FOnComponentElement, URZ_StreamingData*, AActor*);

    // Counted by UpdateListenerCount.
    static FOnSubsystemUpdate OnUpdateElements;
    static FOnSubsystemUpdate OnElementsUpdated;
    static FOnGridUpdate OnGridUpdate;
    static FOnGridCellUpdate OnGridCellUpdate;
    static int32 UpdateListenerCount;

    // Counted by ComponentListenerCount.
    static FOnComponentElement OnComponentElement;
    static int32 ComponentListenerCount;
};
