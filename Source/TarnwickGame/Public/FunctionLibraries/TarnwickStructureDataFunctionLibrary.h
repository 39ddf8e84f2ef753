#pragma once

#include "CoreMinimal.h"
#include "FunctionLibraries/TarnwickStructureData.h"
#include "UObject/Object.h"

// Snap-socket and mesh selection by tags. A socket or mesh "has" a tag when one of its tags is the tag
// or a child of it; it "has exactly" a tag when the tag is one of its own.
class UTarnwickStructureDataFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickStructureDataFunctionLibrary, UObject)

public:
    UTarnwickStructureDataFunctionLibrary() = default;

    static TArray<FVector> GetSnapSocketsLocations(const TArray<FTarnwickSnapSocket>& SnapSocketDataArray);
    // Appends the sockets that have RequiredTag (every socket for the empty tag) and none of ExcludedTags.
    static void GetSocketByTag(const TArray<FTarnwickSnapSocket>& SnapSocketDataArray, TArray<FTarnwickSnapSocket>& OutSnapSockets,
                               const FGameplayTag& RequiredTag, const FGameplayTagContainer& ExcludedTags);
    // Appends the sockets that have any of RequiredTags (every socket when it is empty) and none of ExcludedTags.
    static void GetSocketsByTags(const TArray<FTarnwickSnapSocket>& SnapSocketDataArray, TArray<FTarnwickSnapSocket>& OutSnapSockets,
                                 const FGameplayTagContainer& RequiredTags, const FGameplayTagContainer& ExcludedTags);
    // Appends Origin applied to the position of every socket GetSocketsByTags would pick.
    static void GetSocketsAsWorldLocation(const FTransform& Origin, const TArray<FTarnwickSnapSocket>& SnapSocketDataArray, TArray<FVector>& OutLocations,
                                          const FGameplayTagContainer& RequiredTags, const FGameplayTagContainer& ExcludedTags);
    // The meshes that have all of RequiredTags (when there are any) and none of ExcludedTags.
    static TArray<FTarnwickMesh> FilterMeshByTags(const TArray<FTarnwickMesh>& MeshDataArray, const FGameplayTagContainer& RequiredTags,
                                                  const FGameplayTagContainer& ExcludedTags);
    // OutSnapSockets becomes the snap sockets that match; true when there is one.
    static bool HasSnapSocketWithAny(FTarnwickStructureData TarnwickstructureData, const FGameplayTagContainer& InTags, TArray<FTarnwickSnapSocket>& OutSnapSockets);
    static bool HasSnapSocketWithAnyExact(FTarnwickStructureData TarnwickstructureData, const FGameplayTagContainer& InTags,
                                          TArray<FTarnwickSnapSocket>& OutSnapSockets);
    static bool HasSnapSocketWithTag(FTarnwickStructureData TarnwickstructureData, const FGameplayTag& InTag, TArray<FTarnwickSnapSocket>& OutSnapSockets);
    static bool HasSnapSocketWithTagExact(FTarnwickStructureData TarnwickstructureData, const FGameplayTag& InTag, TArray<FTarnwickSnapSocket>& OutSnapSockets);
};
