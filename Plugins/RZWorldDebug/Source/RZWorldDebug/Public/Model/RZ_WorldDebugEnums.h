#pragma once

// The closed sets of the world debugger's observation model (all one byte wide) and the few
// constants every part of the capture shares.

#include "CoreMinimal.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

enum class ERZ_WorldDebugLayer : uint8
{
    Streaming = 0,
    PCG = 1,
    Locations = 2,
    Construction = 3,
    Foliage = 4,
    Persistence = 5,
    Replication = 6,
    Clients = 7,
    Biomes = 8,
    Population = 9,
    Identities = 10,
    Spawnpoints = 11,
    Campsites = 12,
    SpatialSources = 13,
    PopulationSources = 14,
    LocationSources = 15,
    Caves = 16,
    Streams = 17,
    Paths = 18,
    Count = 19,
};

enum class ERZ_WorldDebugState : uint8
{
    Unknown = 0,
    Absent = 1,
    Pending = 2,
    Present = 3,
    Generating = 4,
    Different = 5,
};

enum class ERZ_WorldDebugSeverity : uint8
{
    Normal = 0,
    Warning = 1,
    Error = 2,
};

enum class ERZ_WorldDebugCaptureState : uint8
{
    Complete = 0,
    Updating = 1,
    NotRecorded = 2,
    Unavailable = 3,
    Unsupported = 4,
    InvalidData = 5,
    RequiresPIE = 6,
    ReportLimit = 7,
};

enum class ERZ_WorldDebugNetKind : uint8
{
    Other = 0,
    Player = 1,
    Character = 2,
    Mineable = 3,
    Harvestable = 4,
    Resource = 5,
    Item = 6,
    Construction = 7,
    Vehicle = 8,
    Projectile = 9,
    Destructible = 10,
    Foliage = 11,
    WorldState = 12,
    Controller = 13,
    Effect = 14,
    Count = 15,
};

enum class ERZ_WorldDebugPCGScope : uint8
{
    Unknown = 0,
    GlobalGrid = 1,
    LocalComponent = 2,
};

enum class ERZ_WorldDebugPCGTrigger : uint8
{
    Unknown = 0,
    OnLoad = 1,
    OnDemand = 2,
    Runtime = 3,
};

namespace RZWorldDebug
{
inline constexpr int32 LayerCount = 19;
// Every layer: bit N for layer N.
inline constexpr uint32 AllLayersMask = 0x7FFFF;
inline constexpr int32 MinObservationLimit = 1;
inline constexpr int32 MaxObservationLimit = 65536;
inline constexpr int32 DefaultObservationLimit = 16384;

inline constexpr uint32 LayerBit(ERZ_WorldDebugLayer Layer)
{
    return static_cast<uint8>(Layer) < LayerCount ? (1u << static_cast<uint8>(Layer)) : 0u;
}
// An observation limit as every use takes it: 1 to 65536.
int32 ClampObservationLimit(int32 Limit);
// Keys, grids and labels are compared without regard to letter case; two empty texts are equal.
bool KeysEqual(const FString& A, const FString& B);
}

// An object that made a statistics table incomplete.
struct FRZ_WorldDebugCaptureSource
{
    FString Path;
    FString Context;
    FString Type;
};

// Why a table or layer is incomplete. Issues of equal State, Unit and Reason merge by adding counts
// and keep at most 8 distinct sources.
struct FRZ_WorldDebugCaptureIssue
{
    ERZ_WorldDebugCaptureState State = ERZ_WorldDebugCaptureState::Complete;
    int32 Count = 0;
    FString Unit;
    FString Reason;
    TArray<FRZ_WorldDebugCaptureSource> Sources;
};
