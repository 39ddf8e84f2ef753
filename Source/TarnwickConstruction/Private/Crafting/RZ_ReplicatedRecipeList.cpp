/*
 * Replicates a list of recipe ids as fast-array deltas, writing each id as a 32-bit hash when both
 * ends hold the same catalog and as two names otherwise. Gameplay code works through the mixin:
 * Add appends, Publish raises the revision and marks the list ready, and OnLoaded starts a new
 * generation after a restore. WriteDelta sends a header followed by the entries, with new entries
 * rationed, so a long list may need several updates. ReadDelta reports the list as ready only once
 * its entry count matches the header.
 */
#include "Crafting/RZ_ReplicatedRecipeList.h"

#include "Containers/StringConv.h"
#include "Engine/AssetManager.h"
#include "Net/NetLog.h"
#include "Net/PackageMap.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

IMPLEMENT_STRUCT(FRZ_ReplicatedRecipeEntry)
    .Super<FFastArraySerializerItem>()
    .Property("Recipe", &ThisStruct::Recipe, CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_STRUCT(FRZ_ReplicatedRecipeList).Super<FFastArraySerializer>().Property("Items", &ThisStruct::Items, CPF_SaveGame);

namespace
{
// ---------------------------------------------------------------------------------------------
// Compact ids

// CRC-32 table of the polynomial 0x04C11DB7 in most-significant-bit-first form.
constexpr std::array<uint32, 256> MakeCrcTable()
{
    std::array<uint32, 256> Table{};
    for (uint32 Index = 0; Index < 256; ++Index)
    {
        uint32 Value = Index << 24;
        // For index 1 the value is 0x01000000. Seven shifts bring it to 0x80000000, and the eighth
        // drops the top bit and leaves the polynomial, so Table[1] is 0x04C11DB7.
        for (int32 Bit = 0; Bit < 8; ++Bit) Value = (Value & 0x80000000u) ? (Value << 1) ^ 0x04C11DB7u : (Value << 1);
        Table[Index] = Value;
    }
    return Table;
}
constexpr std::array<uint32, 256> CrcTable = MakeCrcTable();

uint32 HashCodeUnit(uint32 Hash, uint32 Code)
{
    // Folds ASCII letters to upper case, so names that differ only in ASCII case get the same id:
    // 'a' (0x61) is hashed as 'A' (0x41).
    if (Code >= 'a' && Code <= 'z') Code -= 0x20;
    // Low byte first, then the high byte, even when that is zero. The register shifts right
    // although the table is in most-significant-bit-first form; changing either one changes every
    // compact id.
    Hash = (Hash >> 8) ^ CrcTable[(Hash ^ Code) & 0xFF];
    return (Hash >> 8) ^ CrcTable[(Hash ^ (Code >> 8)) & 0xFF];
}

// Over the text's UTF-16 code units; ASCII text (every name in practice) is its own code units.
uint32 HashNameText(const FString& Text)
{
    const std::string_view Bytes = Text.View();
    // ASCII text skips the conversion to UTF-16 and still gets the value the slower path would
    // give. Empty text hashes to 0.
    const bool bAscii = std::all_of(Bytes.begin(), Bytes.end(), [](char Byte) { return static_cast<unsigned char>(Byte) < 0x80; });
    uint32 Hash = 0;
    if (bAscii)
    {
        for (const char Byte : Bytes) Hash = HashCodeUnit(Hash, static_cast<unsigned char>(Byte));
        return Hash;
    }
    for (const char16_t Unit : StringConv::Utf8ToUtf16(Text)) Hash = HashCodeUnit(Hash, Unit);
    return Hash;
}

// Mixes two hashes into one and relies on unsigned wraparound. Each line uses the results of those
// before it, and A and C are not interchangeable, so neither the steps nor the arguments can be
// reordered without changing the ids.
uint32 CombineHashes(uint32 A, uint32 C)
{
    uint32 B = 0x9E3779B9u;
    A = (A - C) ^ (C >> 13);
    B = (B - C - A) ^ (A << 8);
    C = (C - A - B) ^ (B >> 13);
    A = (A - B - C) ^ (C >> 12);
    B = (B - C - A) ^ (A << 16);
    C = (C - A - B) ^ (B >> 5);
    A = (A - B - C) ^ (C >> 3);
    B = (B - C - A) ^ (A << 10);
    C = (C - A - B) ^ (B >> 15);
    return C;
}

FString NameText(FName Name) { return Name.ToString(); }

std::u16string LowerAscii(const FString& Text)
{
    std::u16string Units = StringConv::Utf8ToUtf16(Text);
    for (char16_t& Unit : Units)
    {
        // Only A to Z are folded, so the result does not depend on locale.
        if (Unit >= u'A' && Unit <= u'Z') Unit = static_cast<char16_t>(Unit + 0x20);
    }
    return Units;
}

// ---------------------------------------------------------------------------------------------
// The catalog a serialization in progress uses (game thread only). A list's write or read sets it
// for its entries: the catalog of the connection's confirmed digest, or none (names only).

struct FEntryCatalogScope
{
    // Tells "a list is being serialized without a catalog" apart from "no list is being
    // serialized". Both leave Catalog null, but only the second may fall back to the process's
    // catalog.
    static inline bool bActive = false;
    static inline const FRZ_RecipeCatalog* Catalog = nullptr;

    explicit FEntryCatalogScope(const FRZ_RecipeCatalog* InCatalog) : bWasActive(bActive), Previous(Catalog)
    {
        bActive = true;
        Catalog = InCatalog;
    }
    ~FEntryCatalogScope()
    {
        // Puts back what was there before instead of clearing, so scopes can nest.
        bActive = bWasActive;
        Catalog = Previous;
    }
    FEntryCatalogScope(const FEntryCatalogScope&) = delete;
    FEntryCatalogScope& operator=(const FEntryCatalogScope&) = delete;

    // Outside a list's write or read an entry uses the process's catalog.
    static const FRZ_RecipeCatalog* Current() { return bActive ? Catalog : GetRecipeCatalog(); }

private:
    bool bWasActive = false;
    const FRZ_RecipeCatalog* Previous = nullptr;
};

// ---------------------------------------------------------------------------------------------
// EntryCount: groups of 7 bits, least significant first, each byte holding its group in bits 1
// to 7 and a continuation flag in bit 0.

void WriteEntryCount(FBitWriter& Writer, uint32 Value)
{
    // The body runs at least once, so 0 still takes one byte. 300 is written as 0x59 (group 44,
    // more to come) and then 0x04 (group 2, last).
    do
    {
        const uint32 Group = Value & 0x7F;
        Value >>= 7;
        Writer.WriteBits((Group << 1) | (Value != 0 ? 1u : 0u), 8);
    } while (Value != 0);
}

// At most MaxEntryCountBytes bytes and a value that fits 32 bits; anything else is an error.
uint32 ReadEntryCount(FBitReader& Reader)
{
    // Wider than the result, so that bits beyond the 32nd are noticed and refused instead of being
    // cut off.
    uint64 Value = 0;
    for (int32 Byte = 0; Byte < FRZ_ReplicatedRecipeList::MaxEntryCountBytes; ++Byte)
    {
        const uint64 Bits = Reader.ReadBits(8);
        if (Reader.IsError()) return 0;
        Value |= (Bits >> 1) << (7 * Byte);
        if ((Bits & 1) == 0)
        {
            if (Value > 0xFFFFFFFFull) break;
            return static_cast<uint32>(Value);
        }
    }
    // Reached when the value is too large or when no byte within the limit ends the number.
    Reader.SetError();
    return 0;
}
}

// ---------------------------------------------------------------------------------------------

uint32 RZRecipeIds::GetCompactRecipeId(const FPrimaryAssetId& Recipe)
{
    // Two recipes can share a hash, so an id should be resolved through a catalog, which leaves
    // such ids out.
    return CombineHashes(HashNameText(NameText(Recipe.PrimaryAssetType.GetName())), HashNameText(NameText(Recipe.PrimaryAssetName)));
}

FString RZRecipeIds::GetIdentifierText(const FPrimaryAssetId& Recipe)
{
    // An id with either part None has no text, which keeps it apart from real "Type:Name" texts.
    if (Recipe.PrimaryAssetType.GetName().IsNone() || Recipe.PrimaryAssetName.IsNone()) return FString();
    return NameText(Recipe.PrimaryAssetType.GetName()) + TEXT(":") + NameText(Recipe.PrimaryAssetName);
}

// ---------------------------------------------------------------------------------------------

void FRZ_RecipeCatalog::Rebuild(const TArray<FPrimaryAssetId>& RecipeIds)
{
    RecipesByCompactId.Reset();
    struct FSorted
    {
        std::u16string Key;
        FString LowerText;
        // Points into RecipeIds, so it is valid only during this call.
        const FPrimaryAssetId* Id = nullptr;
    };
    TArray<FSorted> Sorted;
    Sorted.Reserve(RecipeIds.Num());
    for (const FPrimaryAssetId& Id : RecipeIds)
    {
        FSorted& Entry = Sorted.AddDefaulted_GetRef();
        Entry.Key = LowerAscii(RZRecipeIds::GetIdentifierText(Id));
        Entry.LowerText = StringConv::Utf16ToUtf8(Entry.Key);
        Entry.Id = &Id;
    }
    // Sorting makes the digest independent of the order in which the asset manager lists the
    // recipes. Two processes with the same recipes therefore get the same digest.
    std::stable_sort(Sorted.begin(), Sorted.end(), [](const FSorted& A, const FSorted& B) { return A.Key < B.Key; });

    FMd5 Hasher;
    TSet<uint32> Colliding;
    for (const FSorted& Entry : Sorted)
    {
        const std::string Bytes = Entry.LowerText.ToStdString();
        Hasher.Update(Bytes.data(), Bytes.size());
        const uint8 Terminator = 0;
        // The zero byte marks where each text ends. Without it "ab" followed by "c" would hash
        // like "a" followed by "bc".
        Hasher.Update(&Terminator, 1);
        const uint32 CompactId = RZRecipeIds::GetCompactRecipeId(*Entry.Id);
        // Ids are only noted here and removed after the loop. If a shared id were removed at once,
        // a third recipe with the same hash would look unique and be kept.
        if (RecipesByCompactId.Contains(CompactId)) Colliding.Add(CompactId);
        RecipesByCompactId.Add(CompactId, *Entry.Id);
    }
    for (const uint32 CompactId : Colliding) RecipesByCompactId.Remove(CompactId);
    Digest = Hasher.Finalize();
}

bool FRZ_RecipeCatalog::FindCompactId(const FPrimaryAssetId& Recipe, uint32& OutCompactId) const
{
    const uint32 CompactId = RZRecipeIds::GetCompactRecipeId(Recipe);
    const FPrimaryAssetId* Found = RecipesByCompactId.Find(CompactId);
    // A recipe outside the catalog can hash to the id of one inside it, so the stored recipe must
    // match too. OutCompactId is left untouched on failure.
    if (!Found || *Found != Recipe) return false;
    OutCompactId = CompactId;
    return true;
}

void FRZ_RecipeCatalog::ConfirmPeerDigest(const UPackageMap* Connection, const FDigest& PeerDigest)
{
    if (!Connection) return;
    // Drops entries of connections that are gone along with this connection's earlier digest, so
    // each connection has at most one entry.
    PeerDigests.RemoveAll([Connection](const FPeerDigest& Peer) { return !Peer.Connection.IsValid() || Peer.Connection.Get() == Connection; });
    PeerDigests.Add(FPeerDigest{Connection, PeerDigest});
}

bool FRZ_RecipeCatalog::IsConfirmedBy(const UPackageMap* Connection) const
{
    if (!Connection) return false;
    for (const FPeerDigest& Peer : PeerDigests)
    {
        // Compared with the digest as it is now, so a rebuild that changes it ends older
        // confirmations until the peer sends a matching one.
        if (Peer.Connection.Get() == Connection) return Peer.Digest == Digest;
    }
    return false;
}

FRZ_RecipeCatalog& FRZ_RecipeCatalog::Get()
{
    static FRZ_RecipeCatalog Catalog;
    return Catalog;
}

FRZ_RecipeCatalog* GetRecipeCatalog()
{
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    // Before the first scan completes the recipe list may be partial, and a digest made from it
    // would not match the other side's.
    if (!Manager || !Manager->HasInitialScanCompleted()) return nullptr;
    FRZ_RecipeCatalog& Catalog = FRZ_RecipeCatalog::Get();
    // Built once per asset manager. A manager that has been replaced or destroyed fails this test
    // and causes a rebuild.
    if (Catalog.BuiltFor.Get() != Manager)
    {
        TArray<FPrimaryAssetId> Ids;
        Manager->GetPrimaryAssetIdList(FPrimaryAssetType(RZRecipeIds::RecipeAssetType), Ids);
        Catalog.Rebuild(Ids);
        Catalog.BuiltFor = Manager;
    }
    return &Catalog;
}

// ---------------------------------------------------------------------------------------------

bool FRZ_ReplicatedRecipeEntry::NetSerialize(FBitArchive& Ar, UPackageMap* Map, bool& bOutSuccess)
{
    const FRZ_RecipeCatalog* Catalog = FEntryCatalogScope::Current();
    bool bCompact = false;
    uint32 CompactId = 0;
    if (Ar.IsSaving())
    {
        if (Recipe.PrimaryAssetType.GetName().IsNone() || Recipe.PrimaryAssetName.IsNone()) Ar.SetError();
        // An entry is compact only if the catalog leads from the id back to this very recipe;
        // otherwise its names are written.
        bCompact = Catalog && Catalog->FindCompactId(Recipe, CompactId);
    }
    // Goes first, because the reader needs it to know which of the two forms follows.
    Ar.SerializeBit(bCompact);
    if (bCompact)
    {
        Ar << CompactId;
        if (Ar.IsLoading())
        {
            const FPrimaryAssetId* Found = Catalog ? Catalog->FindRecipe(CompactId) : nullptr;
            if (Found) Recipe = *Found;
            else Ar.SetError();
        }
    }
    else
    {
        // The names in the archive's name form, each at most FBitArchive::MaxNameLength bytes.
        FName Type = Recipe.PrimaryAssetType.GetName();
        FName Name = Recipe.PrimaryAssetName;
        Ar << Type;
        Ar << Name;
        if (Ar.IsLoading()) Recipe = FPrimaryAssetId(FPrimaryAssetType(Type), Name);
    }
    // Also covers loading, where the names read may be None. Failure is reported through the
    // archive's error and bOutSuccess, while the return value stays true.
    if (Recipe.PrimaryAssetType.GetName().IsNone() || Recipe.PrimaryAssetName.IsNone()) Ar.SetError();
    bOutSuccess = !Ar.IsError();
    return true;
}

// ---------------------------------------------------------------------------------------------

int32 FRZ_RecipeListDeltaState::NumRecordedIds() const
{
    const auto* InnerState = dynamic_cast<const FFastArraySerializerBaseState*>(Inner.get());
    // Counts the entries the base state has recorded. Zero if there is no inner state.
    return InnerState ? InnerState->IDToKeyMap.Num() : 0;
}

// Compares the header values as well as the inner state, since a Publish can change the revision
// without touching an entry.
bool FRZ_RecipeListDeltaState::IsStateEqual(INetDeltaBaseState* Other)
{
    const auto* OtherState = dynamic_cast<const FRZ_RecipeListDeltaState*>(Other);
    if (!OtherState) return false;
    if (OtherState == this) return true;
    if (LoadGeneration != OtherState->LoadGeneration || Revision != OtherState->Revision || bIsReady != OtherState->bIsReady) return false;
    if (!Inner || !OtherState->Inner) return !Inner && !OtherState->Inner;
    return Inner->IsStateEqual(OtherState->Inner.get());
}

// ---------------------------------------------------------------------------------------------

int32 FRZ_ReplicatedRecipeList::EstimateNewEntryCost(const FPrimaryAssetId& Recipe, const FRZ_RecipeCatalog* Catalog)
{
    uint32 CompactId = 0;
    if (Catalog && Catalog->FindCompactId(Recipe, CompactId)) return CompactEntryCost;
    // A cost in budget units, not a measured size. "Recipe:Axe" has 10 code units and costs 32 +
    // 20 = 52.
    return 32 + 2 * static_cast<int32>(StringConv::Utf8ToUtf16(RZRecipeIds::GetIdentifierText(Recipe)).size());
}

// Chooses the entries that may go into this update. Those in the old base always may; new ones
// share a count limit and a cost budget, and the rest wait for later updates.
void FRZ_ReplicatedRecipeList::SelectWritableItems(const FFastArraySerializerBaseState* UsableOldInner, const FRZ_RecipeCatalog* Catalog)
{
    WritableReplicationIds.Reset();
    int32 NewAllowed = std::min(GetMaxNumberOfAllowedChangesPerUpdate(), MaxNewEntriesPerUpdate);
    int32 Budget = NewEntryCostBudget;
    const bool bHasOld = UsableOldInner && !UsableOldInner->IDToKeyMap.IsEmpty();
    for (FRZ_ReplicatedRecipeEntry& Entry : Items)
    {
        // An entry restored without OnLoaded has no id yet; it gets one rather than never travelling.
        if (Entry.ReplicationID == INDEX_NONE) MarkItemDirty(Entry);
        if (bHasOld && UsableOldInner->IDToKeyMap.Contains(Entry.ReplicationID))
        {
            WritableReplicationIds.Add(Entry.ReplicationID);
            continue;
        }
        // Continues instead of leaving the loop, because entries the client already has may still
        // follow and must be let through.
        if (NewAllowed < 1) continue;
        const int32 Cost = EstimateNewEntryCost(Entry.Recipe, Catalog);
        // An entry that does not fit is passed over, and cheaper ones after it can still go. With
        // a budget of 100 and costs of 52, 60 and 40, the first and third are chosen and 8 is
        // left.
        if (Budget >= Cost)
        {
            WritableReplicationIds.Add(Entry.ReplicationID);
            Budget -= Cost;
            --NewAllowed;
        }
    }
}

bool FRZ_ReplicatedRecipeList::NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
{
    if (Parms.Writer) return WriteDelta(Parms);
    if (Parms.Reader) return ReadDelta(Parms);
    return false;
}

bool FRZ_ReplicatedRecipeList::WriteDelta(FNetDeltaSerializeInfo& Parms)
{
    FRZ_RecipeListDeltaState* Old = dynamic_cast<FRZ_RecipeListDeltaState*>(Parms.OldState);
    // OnLoaded gives the entries new replication ids, so a base from another generation says
    // nothing about the current ones and is not used.
    const bool bSameGeneration = Old && Old->LoadGeneration == LoadGeneration;
    FFastArraySerializerBaseState* UsableInner = bSameGeneration ? dynamic_cast<FFastArraySerializerBaseState*>(Old->Inner.get()) : nullptr;

    // The count comparison keeps updates going while entries are held back. With 100 entries of
    // which 40 are recorded, revision and readiness already agree, yet there is more to send.
    if (bSameGeneration && Old->Revision == Revision && Old->bIsReady == bIsReady && Old->NumRecordedIds() == Items.Num())
    {
        if (Parms.NewState) *Parms.NewState = Old->shared_from_this();
        return false;
    }

    // Compact ids only for a client that confirmed this catalog.
    FRZ_RecipeCatalog* Catalog = GetRecipeCatalog();
    if (Catalog && !Catalog->IsConfirmedBy(Parms.Map)) Catalog = nullptr;

    SelectWritableItems(UsableInner, Catalog);
    // The fast array takes an unchanged array key to mean there is nothing to write, which would
    // strand the entries held back by an earlier update.
    if (!Parms.bIsInitializingBaseFromDefault) MarkArrayDirty();

    FBitWriter& Writer = *Parms.Writer;
    bool bHasCatalog = Catalog != nullptr;
    // The header fields from here to bReady must keep the order and widths that ReadDelta expects.
    Writer.SerializeBit(bHasCatalog);
    if (bHasCatalog) Writer.WriteBitsFrom(Catalog->Digest.data(), FRZ_RecipeCatalog::FDigest().size() * 8);
    int32 WrittenGeneration = LoadGeneration;
    int64 WrittenRevision = Revision;
    Writer << WrittenGeneration;
    Writer << WrittenRevision;
    // The full count, not the number sent this time. A client holding 40 of 100 entries can tell
    // from it that its list is incomplete.
    WriteEntryCount(Writer, static_cast<uint32>(Items.Num()));
    // Without a usable base the entries are sent as new, so the client must first drop what it
    // has.
    bool bReset = UsableInner == nullptr;
    bool bReady = bIsReady;
    Writer.SerializeBit(bReset);
    Writer.SerializeBit(bReady);

    TSharedPtr<INetDeltaBaseState> InnerNew;
    FNetDeltaSerializeInfo InnerParms = Parms;
    // The fast array knows only its own state type, so it is given the unwrapped inner states; the
    // outer state is built around the result below.
    InnerParms.OldState = UsableInner;
    InnerParms.NewState = &InnerNew;
    bool bWroteBody = false;
    {
        FEntryCatalogScope Scope(Catalog);
        bWroteBody = FastArrayDeltaSerialize<FRZ_ReplicatedRecipeEntry, FRZ_ReplicatedRecipeList>(Items, InnerParms, *this);
    }
    if (Writer.IsError()) return false;
    if (!bWroteBody)
    {
        // No entry to send, but the header moved (a Publish, or an empty list after a load): it
        // still has to reach the client, with an empty body.
        const bool bHeaderMoved = !Old || !bSameGeneration || Old->Revision != Revision || Old->bIsReady != bIsReady;
        if (!bHeaderMoved || !InnerNew) return false;
        FWireHeader Empty;
        // The empty body carries the current array key, so the client reads it as an ordinary
        // delta without changes.
        Empty.ArrayReplicationKey = GetArrayReplicationKey();
        WriteHeader(Writer, Empty);
    }

    auto NewState = std::make_shared<FRZ_RecipeListDeltaState>();
    NewState->Inner = InnerNew;
    NewState->LoadGeneration = LoadGeneration;
    NewState->Revision = Revision;
    NewState->bIsReady = bIsReady;
    if (Parms.NewState) *Parms.NewState = NewState;
    return true;
}

bool FRZ_ReplicatedRecipeList::ReadDelta(FNetDeltaSerializeInfo& Parms)
{
    FBitReader& Reader = *Parms.Reader;
    bool bHasCatalog = false;
    Reader.SerializeBit(bHasCatalog);
    const FRZ_RecipeCatalog* Catalog = nullptr;
    if (bHasCatalog)
    {
        FRZ_RecipeCatalog::FDigest Digest{};
        Reader.ReadBitsTo(Digest.data(), Digest.size() * 8);
        if (Reader.IsError()) return false;
        Catalog = GetRecipeCatalog();
        // With a different catalog the same compact id could name another recipe, so the whole
        // read fails before any entry is decoded.
        if (!Catalog || Catalog->Digest != Digest)
        {
            UE_LOG(LogNet, Error, TEXT("Recipe catalog mismatch; refusing to decode compact recipe identifiers."));
            Reader.SetError();
            return false;
        }
    }
    int32 ReadGeneration = 0;
    int64 ReadRevision = 0;
    Reader << ReadGeneration;
    Reader << ReadRevision;
    // Only compared with the local count: nothing is sized from it.
    const uint32 ReadEntryCountValue = ReadEntryCount(Reader);
    bool bReset = false;
    bool bReady = false;
    Reader.SerializeBit(bReset);
    Reader.SerializeBit(bReady);
    if (Reader.IsError()) return false;

    // A reset applies to the list only when the body that follows reads whole.
    TArray<FRZ_ReplicatedRecipeEntry> Kept;
    if (bReset)
    {
        Kept = std::move(Items);
        Items.Reset();
        // Maps replication ids to positions in Items, so it is stale as soon as the array is
        // replaced. The failure path below clears it for the same reason.
        ItemMap.Reset();
    }
    bool bRead = false;
    {
        // Without the writer's digest a compact entry cannot be trusted: it fails the read.
        FEntryCatalogScope Scope(Catalog);
        bRead = FastArrayDeltaSerialize<FRZ_ReplicatedRecipeEntry, FRZ_ReplicatedRecipeList>(Items, Parms, *this);
    }
    if (!bRead || Reader.IsError())
    {
        if (bReset)
        {
            Items = std::move(Kept);
            ItemMap.Reset();
        }
        return false;
    }
    // The header values are taken over only after the entries have been read, so a failed read
    // leaves the previous ones in force.
    LoadGeneration = ReadGeneration;
    Revision = ReadRevision;
    // The server's ready flag is not enough: while entries are still on their way the counts
    // differ and the list stays not ready.
    bIsReady = bReady && static_cast<uint32>(Items.Num()) == ReadEntryCountValue;
    // Replicated entries do not pass through Add, so without this Contains would answer from an
    // outdated set.
    RebuildLookup();
    return true;
}

void FRZ_ReplicatedRecipeList::AppendEntry(const FPrimaryAssetId& Recipe)
{
    FRZ_ReplicatedRecipeEntry& Entry = Items.AddDefaulted_GetRef();
    Entry.Recipe = Recipe;
    // Gives the new entry its replication id and marks it for sending. The caller has to update
    // RecipeLookup itself, as Add does.
    MarkItemDirty(Entry);
}

void FRZ_ReplicatedRecipeList::RebuildLookup()
{
    RecipeLookup.Reset();
    for (const FRZ_ReplicatedRecipeEntry& Entry : Items) RecipeLookup.Add(Entry.Recipe);
}

// ---------------------------------------------------------------------------------------------

bool URZ_ReplicatedRecipeListMixin::Add(FRZ_ReplicatedRecipeList& List, const FPrimaryAssetId& Recipe)
{
    // An id with a None part would put the archive in error when written, so it is refused here.
    if (Recipe.PrimaryAssetType.GetName().IsNone() || Recipe.PrimaryAssetName.IsNone()) return false;
    // The lookup set mirrors Items, which finds duplicates without scanning the array. Neither
    // Revision nor bIsReady changes here; that is left to Publish.
    if (List.RecipeLookup.Contains(Recipe)) return false;
    List.RecipeLookup.Add(Recipe);
    List.AppendEntry(Recipe);
    return true;
}

bool URZ_ReplicatedRecipeListMixin::Contains(const FRZ_ReplicatedRecipeList& List, const FPrimaryAssetId& Recipe)
{
    // Answers whether or not the list is ready, unlike GetRecipes.
    return List.RecipeLookup.Contains(Recipe);
}

TArray<FPrimaryAssetId> URZ_ReplicatedRecipeListMixin::GetRecipes(const FRZ_ReplicatedRecipeList& List)
{
    TArray<FPrimaryAssetId> Recipes;
    // An incomplete list is given out as empty, so callers should use IsReady to tell "not here
    // yet" from "no recipes".
    if (!List.bIsReady) return Recipes;
    Recipes.Reserve(List.Items.Num());
    for (const FRZ_ReplicatedRecipeEntry& Entry : List.Items) Recipes.Add(Entry.Recipe);
    return Recipes;
}

int64 URZ_ReplicatedRecipeListMixin::GetRevision(const FRZ_ReplicatedRecipeList& List) { return List.Revision; }

bool URZ_ReplicatedRecipeListMixin::IsReady(const FRZ_ReplicatedRecipeList& List) { return List.bIsReady; }

void URZ_ReplicatedRecipeListMixin::OnLoaded(FRZ_ReplicatedRecipeList& List)
{
    // The new generation makes WriteDelta give up each client's old base and send the list again
    // with a reset.
    ++List.LoadGeneration;
    // Stays false until the next Publish, even though the entries are already in place.
    List.bIsReady = false;
    List.RecipeLookup.Reset();
    for (FRZ_ReplicatedRecipeEntry& Entry : List.Items)
    {
        List.RecipeLookup.Add(Entry.Recipe);
        // Cleared so that MarkItemDirty assigns a fresh id; it would keep one that is already set.
        Entry.ReplicationID = INDEX_NONE;
        Entry.ReplicationKey = INDEX_NONE;
        Entry.MostRecentArrayReplicationKey = INDEX_NONE;
        List.MarkItemDirty(Entry);
    }
    List.MarkArrayDirty();
}

void URZ_ReplicatedRecipeListMixin::Publish(FRZ_ReplicatedRecipeList& List)
{
    // Rises even when no entry has changed, which is enough for WriteDelta to send a header.
    ++List.Revision;
    List.bIsReady = true;
    List.MarkArrayDirty();
}

// The functions marked ScriptInOut are the ones that change the list they are given; the others
// only read it.
IMPLEMENT_CLASS(URZ_ReplicatedRecipeListMixin)
    .Function("Add", &ThisClass::Add, FUNC_BlueprintCallable, {"List", "Recipe"})
        .Meta(TEXT("ScriptInOut"), TEXT("List"))
    .Function("Contains", &ThisClass::Contains, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"List", "Recipe"})
    .Function("GetRecipes", &ThisClass::GetRecipes, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"List"})
    .Function("GetRevision", &ThisClass::GetRevision, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"List"})
    .Function("IsReady", &ThisClass::IsReady, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"List"})
    .Function("OnLoaded", &ThisClass::OnLoaded, FUNC_BlueprintCallable, {"List"})
        .Meta(TEXT("ScriptInOut"), TEXT("List"))
    .Function("Publish", &ThisClass::Publish, FUNC_BlueprintCallable, {"List"})
        .Meta(TEXT("ScriptInOut"), TEXT("List"));
