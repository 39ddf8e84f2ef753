/*
 * Filters the snap sockets and meshes of a structure by gameplay tags and turns socket positions
 * into plain vectors. The Get methods with an output array append to it, so results of several
 * calls can be gathered in one array and a caller who wants a fresh list empties it first. The Has
 * methods go through one shared collector that empties the output before filling it and reports
 * whether something matched. Nothing is kept between calls.
 */
#include "FunctionLibraries/TarnwickStructureDataFunctionLibrary.h"

#include "UObject/ReflectionBuilder.h"

namespace
{
// An empty RequiredTags means no requirement; the explicit test is needed because HasAny with an
// empty container is false and would reject every socket. Excluded tags win: a socket tagged A and
// B fails when A is required and B is excluded.
bool SocketPassesTags(const FTarnwickSnapSocket& Socket, const FGameplayTagContainer& RequiredTags, const FGameplayTagContainer& ExcludedTags)
{
    return (RequiredTags.IsEmpty() || Socket.Tags.HasAny(RequiredTags)) && !Socket.Tags.HasAny(ExcludedTags);
}

// The predicate sees only the tags of a socket, so the four Has methods differ in nothing but the
// tag test they pass in. The output is emptied before the loop reads Data, so both must not share
// one array; the callers pass their own by-value copy of the structure.
template <typename FMatches>
bool CollectSnapSockets(const FTarnwickStructureData& Data, TArray<FTarnwickSnapSocket>& OutSnapSockets, FMatches&& Matches)
{
    OutSnapSockets.Empty();
    for (const FTarnwickSnapSocket& Socket : Data.SnapSockets)
    {
        if (Matches(Socket.Tags)) OutSnapSockets.Add(Socket);
    }
    return !OutSnapSockets.IsEmpty();
}
}

// Keeps the order of the input, so index i of the result belongs to socket i.
TArray<FVector> UTarnwickStructureDataFunctionLibrary::GetSnapSocketsLocations(const TArray<FTarnwickSnapSocket>& SnapSocketDataArray)
{
    TArray<FVector> Locations;
    Locations.Reserve(SnapSocketDataArray.Num());
    for (const FTarnwickSnapSocket& Socket : SnapSocketDataArray) Locations.Add(Socket.LocalPosition);
    return Locations;
}

// An invalid RequiredTag lifts the requirement, as an empty container does in GetSocketsByTags.
// Input and output must be different arrays, since adding to an array while it is iterated breaks
// the loop.
void UTarnwickStructureDataFunctionLibrary::GetSocketByTag(const TArray<FTarnwickSnapSocket>& SnapSocketDataArray, TArray<FTarnwickSnapSocket>& OutSnapSockets,
                                                           const FGameplayTag& RequiredTag, const FGameplayTagContainer& ExcludedTags)
{
    for (const FTarnwickSnapSocket& Socket : SnapSocketDataArray)
    {
        if ((!RequiredTag.IsValid() || Socket.Tags.HasTag(RequiredTag)) && !Socket.Tags.HasAny(ExcludedTags)) OutSnapSockets.Add(Socket);
    }
}

void UTarnwickStructureDataFunctionLibrary::GetSocketsByTags(const TArray<FTarnwickSnapSocket>& SnapSocketDataArray, TArray<FTarnwickSnapSocket>& OutSnapSockets,
                                                             const FGameplayTagContainer& RequiredTags, const FGameplayTagContainer& ExcludedTags)
{
    for (const FTarnwickSnapSocket& Socket : SnapSocketDataArray)
    {
        if (SocketPassesTags(Socket, RequiredTags, ExcludedTags)) OutSnapSockets.Add(Socket);
    }
}

// Tags are tested first and only passing sockets are transformed, so indices do not line up with
// the input. With Origin at (100, 0, 0), scale 2 and no rotation, a local position of (10, 0, 0)
// becomes (120, 0, 0).
void UTarnwickStructureDataFunctionLibrary::GetSocketsAsWorldLocation(const FTransform& Origin, const TArray<FTarnwickSnapSocket>& SnapSocketDataArray,
                                                                      TArray<FVector>& OutLocations, const FGameplayTagContainer& RequiredTags,
                                                                      const FGameplayTagContainer& ExcludedTags)
{
    for (const FTarnwickSnapSocket& Socket : SnapSocketDataArray)
    {
        if (SocketPassesTags(Socket, RequiredTags, ExcludedTags)) OutLocations.Add(Origin.TransformPosition(Socket.LocalPosition));
    }
}

// Stricter than the socket filters: a mesh needs all required tags, not just one. With A and B
// required, a mesh tagged only A is dropped, while a socket tagged only A would pass.
TArray<FTarnwickMesh> UTarnwickStructureDataFunctionLibrary::FilterMeshByTags(const TArray<FTarnwickMesh>& MeshDataArray, const FGameplayTagContainer& RequiredTags,
                                                                               const FGameplayTagContainer& ExcludedTags)
{
    TArray<FTarnwickMesh> Result;
    for (const FTarnwickMesh& Mesh : MeshDataArray)
    {
        if ((RequiredTags.IsEmpty() || Mesh.Tags.HasAll(RequiredTags)) && !Mesh.Tags.HasAny(ExcludedTags)) Result.Add(Mesh);
    }
    return Result;
}

bool UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithAny(FTarnwickStructureData TarnwickstructureData, const FGameplayTagContainer& InTags,
                                                                 TArray<FTarnwickSnapSocket>& OutSnapSockets)
{
    return CollectSnapSockets(TarnwickstructureData, OutSnapSockets, [&](const FGameplayTagContainer& Tags) { return Tags.HasAny(InTags); });
}

// Exact matching ignores parent tags. A socket tagged A.B matches A in HasSnapSocketWithAny, but
// here it matches only A.B itself. Empty InTags match no socket in either method.
bool UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithAnyExact(FTarnwickStructureData TarnwickstructureData, const FGameplayTagContainer& InTags,
                                                                      TArray<FTarnwickSnapSocket>& OutSnapSockets)
{
    return CollectSnapSockets(TarnwickstructureData, OutSnapSockets, [&](const FGameplayTagContainer& Tags) { return Tags.HasAnyExact(InTags); });
}

bool UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithTag(FTarnwickStructureData TarnwickstructureData, const FGameplayTag& InTag,
                                                                 TArray<FTarnwickSnapSocket>& OutSnapSockets)
{
    return CollectSnapSockets(TarnwickstructureData, OutSnapSockets, [&](const FGameplayTagContainer& Tags) { return Tags.HasTag(InTag); });
}

bool UTarnwickStructureDataFunctionLibrary::HasSnapSocketWithTagExact(FTarnwickStructureData TarnwickstructureData, const FGameplayTag& InTag,
                                                                      TArray<FTarnwickSnapSocket>& OutSnapSockets)
{
    return CollectSnapSockets(TarnwickstructureData, OutSnapSockets, [&](const FGameplayTagContainer& Tags) { return Tags.HasTagExact(InTag); });
}

// The structure types are not script types yet (the construction system brings them with its assets):
// the library is called from native code.
IMPLEMENT_CLASS(UTarnwickStructureDataFunctionLibrary);
