#pragma once

#include "CoreMinimal.h"
#include "Containers/Set.h"
#include "Engine/DataAsset.h"
#include "Hash/Md5.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <memory>

class UAssetManager;
class UPackageMap;

// The crafting recipes a holder knows, replicated to every client that replicates the holder and
// saved with it. A recipe travels as a 32-bit compact id when both ends hold the same recipe
// catalog (the "CraftingRecipe" primary assets the asset manager found), else by its two names.
//
// The server side: Add recipes, Publish when the list is complete, OnLoaded after a load (the list
// is then unready and the next write to every connection resends the whole list under new ids).
// A client's list is ready only when the server's was at the last write and the client holds as
// many entries as the server had then; new entries arrive at most 512 (and 7,936 cost units) per
// update.
//
// A connection gets compact ids only once its client has confirmed that its catalog has the
// server's digest (ConfirmPeerDigest); until then every recipe goes by name and no digest is sent,
// so a client whose asset scan is still running can join.

namespace RZRecipeIds
{
// The primary asset type of recipes.
inline const TCHAR* const RecipeAssetType = TEXT("CraftingRecipe");

// The id every peer computes the same way from the two names (case-insensitive for ASCII letters).
uint32 GetCompactRecipeId(const FPrimaryAssetId& Recipe);
// "Type:Name", empty when either name is None.
FString GetIdentifierText(const FPrimaryAssetId& Recipe);
}

// The process's recipe catalog: compact id -> recipe, and a digest of the whole id list.
struct FRZ_RecipeCatalog
{
    using FDigest = FMd5::FDigest;

    TWeakObjectPtr<UAssetManager> BuiltFor;
    TMap<uint32, FPrimaryAssetId> RecipesByCompactId;
    FDigest Digest{};

    // Rebuilds the map and digest from an id list (any order). Ids whose compact ids collide are
    // left out of the map, so they travel by name; the digest covers every id.
    void Rebuild(const TArray<FPrimaryAssetId>& RecipeIds);
    // The compact id of the recipe when the catalog maps it to exactly this recipe.
    bool FindCompactId(const FPrimaryAssetId& Recipe, uint32& OutCompactId) const;
    const FPrimaryAssetId* FindRecipe(uint32 CompactId) const { return RecipesByCompactId.Find(CompactId); }

    // Server side: what the client behind a connection (its package map) said its digest is.
    void ConfirmPeerDigest(const UPackageMap* Connection, const FDigest& PeerDigest);
    // Whether that client confirmed this catalog's digest.
    bool IsConfirmedBy(const UPackageMap* Connection) const;

    // The one object of the process (it does not build itself; GetRecipeCatalog does).
    static FRZ_RecipeCatalog& Get();

private:
    struct FPeerDigest
    {
        TWeakObjectPtr<const UPackageMap> Connection;
        FDigest Digest{};
    };
    TArray<FPeerDigest> PeerDigests;
};

// Null while no asset manager exists or its initial scan has not completed; otherwise the catalog,
// rebuilt first when it was built for another asset manager.
FRZ_RecipeCatalog* GetRecipeCatalog();

struct FRZ_ReplicatedRecipeList;

struct FRZ_ReplicatedRecipeEntry : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FRZ_ReplicatedRecipeEntry)

    FPrimaryAssetId Recipe;

    // Wire form: one bit (compact), then the 32-bit compact id or the two names.
    bool NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess);
};

// The base state of one connection's last write: the fast array's own and the list header it carried.
struct FRZ_RecipeListDeltaState final : public INetDeltaBaseState, public std::enable_shared_from_this<FRZ_RecipeListDeltaState>
{
    TSharedPtr<INetDeltaBaseState> Inner;
    int32 LoadGeneration = 0;
    int64 Revision = 0;
    bool bIsReady = false;

    bool IsStateEqual(INetDeltaBaseState* Other) override;
    // How many entry ids the inner state records.
    int32 NumRecordedIds() const;
};

struct FRZ_ReplicatedRecipeList : public FFastArraySerializer
{
    DECLARE_STRUCT(FRZ_ReplicatedRecipeList)

    // At most this many new entries per update (fewer when "net.MaxNumberOfAllowedTArrayChangesPerUpdate" is lower).
    static constexpr int32 MaxNewEntriesPerUpdate = 512;
    // The estimated cost of the new entries of one update.
    static constexpr int32 NewEntryCostBudget = 7936;
    static constexpr int32 CompactEntryCost = 9;
    // EntryCount's packed form takes at most this many bytes.
    static constexpr int32 MaxEntryCountBytes = 5;

    // Cost of sending an entry that is new to the receiver.
    static int32 EstimateNewEntryCost(const FPrimaryAssetId& Recipe, const FRZ_RecipeCatalog* Catalog);

    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms);

    // The fast array's write filter: only the entries this write admitted.
    template <typename Type>
    bool ShouldWriteFastArrayItem(const Type& Item, const bool bIsWritingOnClient) const
    {
        return WritableReplicationIds.Contains(Item.ReplicationID);
    }

    // Chooses the entries the current write may send (old ones for free, new ones within the limits).
    void SelectWritableItems(const FFastArraySerializerBaseState* UsableOldInner, const FRZ_RecipeCatalog* Catalog);

    const TArray<FRZ_ReplicatedRecipeEntry>& GetItems() const { return Items; }
    const TSet<int32>& GetWritableReplicationIds() const { return WritableReplicationIds; }
    int32 GetLoadGeneration() const { return LoadGeneration; }

private:
    friend class URZ_ReplicatedRecipeListMixin;

    bool WriteDelta(FNetDeltaSerializeInfo& Parms);
    bool ReadDelta(FNetDeltaSerializeInfo& Parms);
    void AppendEntry(const FPrimaryAssetId& Recipe);
    void RebuildLookup();

    TArray<FRZ_ReplicatedRecipeEntry> Items;
    TSet<FPrimaryAssetId> RecipeLookup;
    TSet<int32> WritableReplicationIds;
    int32 LoadGeneration = 0;
    int64 Revision = 0;
    bool bIsReady = false;
};

// What scripts call on a recipe list; the list is the first argument of each.
class URZ_ReplicatedRecipeListMixin : public UObject
{
    DECLARE_CLASS(URZ_ReplicatedRecipeListMixin, UObject)

public:
    URZ_ReplicatedRecipeListMixin() = default;

    // False for a recipe with a None name or one already held.
    static bool Add(FRZ_ReplicatedRecipeList& List, const FPrimaryAssetId& Recipe);
    static bool Contains(const FRZ_ReplicatedRecipeList& List, const FPrimaryAssetId& Recipe);
    // Empty while the list is not ready; else every recipe in the order added.
    static TArray<FPrimaryAssetId> GetRecipes(const FRZ_ReplicatedRecipeList& List);
    static int64 GetRevision(const FRZ_ReplicatedRecipeList& List);
    static bool IsReady(const FRZ_ReplicatedRecipeList& List);
    // After the holder's save restored the entries: new ids for all, unready until the next Publish.
    static void OnLoaded(FRZ_ReplicatedRecipeList& List);
    static void Publish(FRZ_ReplicatedRecipeList& List);
};
