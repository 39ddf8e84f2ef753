// The three terrain features and the producer assets that make them.

#include "Actors/RZ_CaveHallActor.h"
#include "Containers/Set.h"
#include "GameFramework/Actor.h"
#include "Providers/RZ_WorldDebugTerrainView.h"

#include <initializer_list>

namespace
{
// An actor carrying one of these tags is classified by it directly, before its stamps or PCG
// graphs are looked at.
const FName CavesTag(TEXT("WorldDebug.Terrain.Caves"));
const FName PathsTag(TEXT("WorldDebug.Terrain.Paths"));
const FName StreamsTag(TEXT("WorldDebug.Terrain.Streams"));
const FName StepStreamsTag(TEXT("StepStreams"));

// FString hashes and compares without regard to letter case, so the set does too.
TSet<FString> MakePathSet(std::initializer_list<const TCHAR*> Paths)
{
    TSet<FString> Set;
    for (const TCHAR* Path : Paths) Set.Add(FString(Path));
    return Set;
}

bool IsProducerIn(const TSet<FString>& Paths, const UObject* Producer)
{
    // Null is refused here, and the terrain view relies on that: it passes null for a component
    // without a graph and reads the graph's path as soon as a matcher accepts it.
    return Producer && Paths.Contains(Producer->GetPathName());
}

using FFeatureRegistration = TRZ_WorldDebugRegistration<FRZ_WorldDebugTerrainFeature>;

// Either callback may be null, because the terrain view tests each pointer before calling it.
FRZ_WorldDebugTerrainFeature Feature(ERZ_WorldDebugLayer Layer, bool (*Actor)(const AActor*), bool (*Producer)(const UObject*))
{
    FRZ_WorldDebugTerrainFeature Made;
    Made.Layer = Layer;
    Made.ActorClassifier = Actor;
    Made.ProducerMatcher = Producer;
    return Made;
}
}

TRZ_WorldDebugRegistry<FRZ_WorldDebugTerrainFeature>& GetWorldDebugTerrainFeatureRegistry()
{
    // Being local to the function, the registry is constructed on first use, so registrations made
    // during static initialisation find it ready whatever order the source files are initialised
    // in.
    static TRZ_WorldDebugRegistry<FRZ_WorldDebugTerrainFeature> Registry;
    return Registry;
}

bool IsCavesActor(const AActor* Actor)
{
    // The class checks let a cave hall count without a tag, and IsA accepts derived classes as
    // well.
    return Actor && (Actor->ActorHasTag(CavesTag) || Actor->IsA(ARZ_CaveHallActor::StaticClass()) || Actor->IsA(AARZ_CaveHallActor::StaticClass()));
}

bool IsPathsActor(const AActor* Actor)
{
    return Actor && Actor->ActorHasTag(PathsTag);
}

bool IsStreamsActor(const AActor* Actor)
{
    return Actor && (Actor->ActorHasTag(StreamsTag) || Actor->ActorHasTag(StepStreamsTag));
}

bool IsCavesProducer(const UObject* Producer)
{
    // Built on the first call and kept afterwards. An entry is the full object path, package path
    // then dot then object name, so moving or renaming an asset ends the match until its entry is
    // changed too.
    static const TSet<FString> Paths = MakePathSet({
        TEXT("/Game/PCG/WorldGraphs/Caves/PCG_Caves.PCG_Caves"),
        TEXT("/Game/PCG/WorldGraphs/Caves/VVSG_Cave.VVSG_Cave"),
        TEXT("/Game/PCG/WorldGraphs/Caves/VVG_CaveTunnelRoom.VVG_CaveTunnelRoom"),
        TEXT("/Game/PCG/WorldGraphs/Caves/VVG_BigCaveRoom.VVG_BigCaveRoom"),
    });
    return IsProducerIn(Paths, Producer);
}

bool IsPathsProducer(const UObject* Producer)
{
    static const TSet<FString> Paths = MakePathSet({
        TEXT("/Game/PCG/WorldGraphs/Paths/PCG_WildlifePath.PCG_WildlifePath"),
        TEXT("/Game/PCG/WorldGraphs/Paths/PCG_WildLifePathsNetworkLoop.PCG_WildLifePathsNetworkLoop"),
        TEXT("/Game/PCG/WorldGraphs/Paths/PCG_TrollPathLoop.PCG_TrollPathLoop"),
        TEXT("/Game/Voxel/TWSG_WildlifePath.TWSG_WildlifePath"),
        TEXT("/Game/Voxel/TWSG_WildlifePathNarrow.TWSG_WildlifePathNarrow"),
        TEXT("/Game/Voxel/TWSG_WildlifePathNarrowCopy_TEMP.TWSG_WildlifePathNarrowCopy_TEMP"),
    });
    return IsProducerIn(Paths, Producer);
}

bool IsStreamsProducer(const UObject* Producer)
{
    static const TSet<FString> Paths = MakePathSet({
        TEXT("/Game/PCG/WorldGraphs/Streams/PCG_Streams.PCG_Streams"),
        TEXT("/Game/Voxel/TWSG_Stream.TWSG_Stream"),
        TEXT("/Game/Voxel/TWSG_StreamSurface.TWSG_StreamSurface"),
    });
    return IsProducerIn(Paths, Producer);
}

namespace
{
// The view takes the first feature that accepts an actor, in the registry's sorted order. An actor
// tagged for both caves and paths therefore gets one layer, decided by that order.
const FFeatureRegistration GCavesFeature(GetWorldDebugTerrainFeatureRegistry(), TEXT("Caves"),
                                         Feature(ERZ_WorldDebugLayer::Caves, &IsCavesActor, &IsCavesProducer), 0);
const FFeatureRegistration GPathsFeature(GetWorldDebugTerrainFeatureRegistry(), TEXT("Paths"),
                                         Feature(ERZ_WorldDebugLayer::Paths, &IsPathsActor, &IsPathsProducer), 0);
const FFeatureRegistration GStreamsFeature(GetWorldDebugTerrainFeatureRegistry(), TEXT("Streams"),
                                           Feature(ERZ_WorldDebugLayer::Streams, &IsStreamsActor, &IsStreamsProducer), 0);
}
