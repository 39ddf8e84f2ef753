// The structure grid's records authored in levels: their ids and placement, their move into
// runtime chunks with quarantine, the legacy save of an inline grid, and template realization.
#include "Components/SceneComponent.h"
#include "Construction/RZ_StructureAsset.h"
#include "Construction/RZ_StructureGridActor.h"
#include "Construction/RZ_StructureInstanceSubsystem.h"
#include "Construction/TarnwickConstructionSubsystem.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "Hash/Blake3.h"

#include <algorithm>

namespace
{
// A record counts as authored until its grounding has been classified, so the rebase and reassign
// passes below leave classified records with the transform and id they have.
bool IsAuthored(const FStructureRecord& Record) { return !Record.bGroundingClassified; }

// "UEDPIE_<n>_" marks a level copied for play in the editor; identities ignore it.
FString WithoutPlayInEditorPrefix(const FString& Path)
{
    const FString Marker(TEXT("UEDPIE_"));
    const int32 At = Path.Find(Marker);
    if (At == INDEX_NONE) return Path;
    int32 End = At + Marker.Len();
    while (End < Path.Len() && FChar::IsDigit(Path[End])) ++End;
    // At least one digit and a closing underscore are required, otherwise the path comes back
    // unchanged. "/Game/Maps/UEDPIE_0_Yard" has the marker at 11 and the underscore at 19, so
    // Left(11) and Mid(20) join to "/Game/Maps/Yard".
    if (End == At + Marker.Len() || End >= Path.Len() || Path[End] != '_') return Path;
    return Path.Left(At) + Path.Mid(End + 1);
}

// This text is hashed into template instance ids, so changing its case or padding would give
// placed templates new identities.
FString UpperHexWords(const FGuid& Guid) { return FString::Printf("%08X%08X%08X%08X", Guid.A, Guid.B, Guid.C, Guid.D); }
}

FTransform ARZ_StructureGridActor::GetRootWorldTransform() const
{
    return GetRootComponent() ? GetRootComponent()->GetComponentTransform() : FTransform::Identity;
}

FStructureId ARZ_StructureGridActor::AuthorRecord(const FPrimaryAssetId& AssetId, const FTransform& Transform, FGameplayTag ArtMeshOverrideType,
                                                  FGuid CompoundId, FStructureId ParentStructureId, FGameplayTag SocketTag)
{
    // The actor's pose is captured only while the grid is empty, because
    // GetAuthoredRecordWorldTransform measures inline records against this single pose.
    if (StructureRecords.Items.IsEmpty()) AuthoredActorTransform = GetRootWorldTransform();
    // Ids are one above the highest in this grid, so 3 and 7 give 8 and an empty grid gives 1.
    // They are unique only within the grid until ReassignAuthoredRecordIds replaces them.
    int32 Highest = 0;
    for (const FStructureRecord& Record : StructureRecords.Items) Highest = std::max(Highest, Record.StructureId.Id);
    FStructureRecord& Record = StructureRecords.Items.AddDefaulted_GetRef();
    Record.StructureId = FStructureId(Highest + 1);
    Record.AssetId = AssetId;
    Record.Transform = Transform;
    Record.ArtMeshOverrideType = ArtMeshOverrideType;
    Record.CompoundId = CompoundId;
    Record.ParentStructureId = ParentStructureId;
    Record.SocketTag = SocketTag;
    return Record.StructureId;
}

FTransform ARZ_StructureGridActor::GetAuthoredRecordWorldTransform(const FTransform& Transform) const
{
    // Template records are already relative to the actor. Inline ones were placed in the world, so
    // the authored pose is taken out first: a record at X 500 under an unrotated, unscaled actor
    // at X 400 lands at X 1100 once the actor stands at X 1000.
    if (!Template.IsNull()) return Transform * GetRootWorldTransform();
    return Transform.GetRelativeTransform(AuthoredActorTransform) * GetRootWorldTransform();
}

void ARZ_StructureGridActor::RebaseAuthoredRecords()
{
    // The flag lets the rebase run once; a second pass would apply the actor's movement to
    // transforms that already include it.
    if (!HasAuthority() || bIsPrimaryGridActor || bAuthoredRecordsRebased) return;
    for (FStructureRecord& Record : StructureRecords.Items)
        if (IsAuthored(Record)) Record.Transform = GetAuthoredRecordWorldTransform(Record.Transform);
    bAuthoredRecordsRebased = true;
}

void ARZ_StructureGridActor::ReassignAuthoredRecordIds()
{
    UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem();
    if (!HasAuthority() || !GetWorld() || !Construction) return;
    // All new ids are collected before any parent link is rewritten, so a child stored ahead of
    // its parent still finds the parent's new id. Links to ids missing from the map stay as they
    // are.
    TMap<int32, int32> NewIds;
    for (FStructureRecord& Record : StructureRecords.Items)
    {
        if (!IsAuthored(Record)) continue;
        const FStructureId Fresh = Construction->AllocateStructureId();
        NewIds.Add(Record.StructureId.Id, Fresh.Id);
        Record.StructureId = Fresh;
    }
    if (NewIds.IsEmpty()) return;
    for (FStructureRecord& Record : StructureRecords.Items)
        if (const int32* Parent = NewIds.Find(Record.ParentStructureId.Id)) Record.ParentStructureId = FStructureId(*Parent);
}

void ARZ_StructureGridActor::RepairInvalidRecordIds()
{
    UTarnwickConstructionSubsystem* Construction = GetConstructionSubsystem();
    if (!HasAuthority() || !GetWorld() || !Construction) return;
    for (FStructureRecord& Record : StructureRecords.Items)
        if (Record.StructureId.Id < 0) Record.StructureId = Construction->AllocateStructureId();
}

TArray<FStructureRecord> ARZ_StructureGridActor::GetEditorRecords() const
{
    if (Template.IsNull()) return StructureRecords.Items;
    // A template that isn't in memory is loaded on the spot and blocks the caller; if the load
    // fails the result is an empty list.
    URZ_StructureAsset* Asset = Template.Get() ? Template.Get() : Template.LoadSynchronous();
    return Asset ? Asset->Records : TArray<FStructureRecord>();
}

FGuid ARZ_StructureGridActor::MakeNameBasedGuid(const FString& Text)
{
    FBlake3 Hasher;
    uint8 Prefix[24] = {};
    const uint32 Namespace[4] = {0x182b8dd3u, 0xf963477fu, 0xa57d70a3u, 0x39d922d8u};
    // The words are written low byte first by shifting, so the hash input, and with it the guid,
    // doesn't depend on the machine's byte order.
    for (int32 Word = 0; Word < 4; ++Word)
        for (int32 Byte = 0; Byte < 4; ++Byte) Prefix[4 * Word + Byte] = static_cast<uint8>(Namespace[Word] >> (8 * Byte));
    Hasher.Update(Prefix, sizeof(Prefix)); // the namespace, then a 64-bit seed of 0
    const FTCHARToUTF8 Utf8(*Text);
    Hasher.Update(Utf8.Get(), Utf8.Length());
    const FBlake3::FDigest Digest = Hasher.Finalize();
    uint32 Words[4];
    for (int32 Word = 0; Word < 4; ++Word)
    {
        const uint8* P = Digest.data() + 4 * Word;
        Words[Word] = uint32(P[0]) | (uint32(P[1]) << 8) | (uint32(P[2]) << 16) | (uint32(P[3]) << 24);
    }
    // Whatever the digest holds, the top nibble of this word's low half becomes 3 and the top two
    // bits of the next word become 10, which fill the version and variant fields of a UUID.
    Words[1] = (Words[1] & ~0xC000u) | 0x3000u;
    Words[2] = (Words[2] & ~0x40000000u) | 0x80000000u;
    return FGuid(Words[0], Words[1], Words[2], Words[3]);
}

FGuid ARZ_StructureGridActor::MakeTemplateInstanceId() const
{
    const ULevel* Level = GetLevel();
    const FString LevelPath = WithoutPlayInEditorPrefix(Level ? Level->GetPathName() : FString());
    // The actor's transform takes no part in the identity, so moving it keeps the id. Without a
    // valid PlacementId the actor's name stands in, and renaming the actor then changes the id.
    const FString Placement = PlacementId.IsValid() ? UpperHexWords(PlacementId) : GetName();
    return MakeNameBasedGuid(LevelPath + TEXT(":") + Placement);
}

void ARZ_StructureGridActor::InitializeTemplate()
{
    URZ_StructureInstanceSubsystem* Instances = URZ_StructureInstanceSubsystem::Get(GetWorld());
    if (!HasAuthority() || !Instances || Template.IsNull()) return;
    Instances->RequestRealizeStructure(Template, GetRootWorldTransform(), MakeTemplateInstanceId(), ERZ_StructureRealizationMode::LevelOwned, this);
}

FString ARZ_StructureGridActor::MakeQuarantineKey(const FStructureRecord& Record)
{
    const FStructureRecord Copy = Record; // no replication identity
    FString Text;
    FStructureRecord::StaticStruct()->ExportText(Text, &Copy, nullptr, nullptr, 0, nullptr);
    const FTCHARToUTF8 Utf8(*Text);
    const FBlake3::FDigest Digest = FBlake3::HashBytes(Utf8.Get(), Utf8.Length());
    FString Key;
    for (int32 Byte = 0; Byte < 16; ++Byte) Key += FString::Printf("%02x", Digest[Byte]);
    return Key;
}

void ARZ_StructureGridActor::MigrateInlineRecordsToChunks()
{
    const UWorld* World = GetWorld();
    URZ_StructureInstanceSubsystem* Instances = URZ_StructureInstanceSubsystem::Get(World);
    if (!Template.IsNull() || bIsPrimaryGridActor || !World || !World->IsGameWorld() || !Instances) return;
    TArray<FStructureRecord> Quarantined;
    // When the subsystem declines, nothing here has been touched and the records stay inline.
    if (!Instances->MigrateInlineRecords(this, StructureRecords.Items, Quarantined)) return;

    TArray<FStructureRecord> Kept = QuarantinedInlineRecords;
    if (!Quarantined.IsEmpty())
    {
        TSet<FString> Keys;
        // Quarantined records are compared by a hash of their exported text, so one that was
        // already kept, or that occurs twice in the new list, is stored once.
        for (const FStructureRecord& Record : Kept) Keys.Add(MakeQuarantineKey(Record).ToLower());
        for (const FStructureRecord& Record : Quarantined)
        {
            const FString Key = MakeQuarantineKey(Record).ToLower();
            if (Keys.Contains(Key)) continue;
            Keys.Add(Key);
            Kept.Add(Record);
        }
    }
    QuarantinedInlineRecords = std::move(Kept);
    // The inline copy is dropped only after the migration has succeeded. The flag set below makes
    // the two save methods act.
    StructureRecords.Items.Reset();
    UnloadedChunkRecords.Reset();
    bInlineRecordsMigrated = true;
}

void ARZ_StructureGridActor::PrepareLegacyRecordsForSave()
{
    if (!bInlineRecordsMigrated) return;
    // For the length of a save the inline array is refilled with the unloaded chunk records and
    // those of the chunks this grid owns. FinishLegacyRecordsSave must follow, or the records
    // would exist both here and in the chunks.
    StructureRecords.Items = UnloadedChunkRecords;
    if (const URZ_StructureInstanceSubsystem* Instances = URZ_StructureInstanceSubsystem::Get(GetWorld()))
        for (const ARZ_StructureGridActor* Chunk : Instances->GetChunksOwnedBy(this)) StructureRecords.Items.Append(Chunk->StructureRecords.Items);
}

void ARZ_StructureGridActor::FinishLegacyRecordsSave()
{
    if (bInlineRecordsMigrated) StructureRecords.Items.Reset();
}
