/*
 * Reveals grid cells around registered sources, mirrors the grid into a grayscale texture for
 * materials, and converts it to and from save text. The grid itself lives in the subsystem actor,
 * which replicates it. On the server, InitializeFogOfWar creates the grid and starts the timer
 * behind ProcessGenSources; changes to cells end in MarkBufferDirty, which requests a net update
 * and refreshes the texture. Clients do not edit cells: they redraw the texture when replicated
 * data arrives. Dedicated servers keep the grid but no texture.
 */
#include "RZ_FogOfWarSubsystem.h"

#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Logging/StructuredLog.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/Base64.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZFogOfWarLog.h"
#include "RZ_FogOfWarConsoleVariables.h"
#include "RZ_FogOfWarGenSource.h"
#include "RZ_FogOfWarSubsystemActor.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>
#include <cstring>

// Materials need a texture parameter with exactly this name to receive the mask.
const FName URZ_FogOfWarSubsystem::RevealedAreaMaskParameter(TEXT("RevealedAreaMask"));

// Reflected without the visual-scripting call flag; scripts call them.
IMPLEMENT_CLASS(URZ_FogOfWarSubsystem)
    .Property("FogOfWarTexture", &ThisClass::FogOfWarTexture, CPF_Transient)
    .Property("RegisteredGenSources", &ThisClass::RegisteredGenSources, CPF_Transient)
    .Function("GetSubsystem", &ThisClass::GetSubsystem, FUNC_None, {"WorldContextObject"})
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("InitializeFogOfWar", &ThisClass::InitializeFogOfWar, FUNC_None, {"InMapSize", "InResolution", "InPlayerExploreRadius"})
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("ApplyFogOfWarToMaterial", &ThisClass::ApplyFogOfWarToMaterial, FUNC_None, {"Material"})
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("GetFogOfWarTexture", &ThisClass::GetFogOfWarTexture, FUNC_None)
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("IsFogOfWarRevealed", &ThisClass::IsFogOfWarRevealed, FUNC_None)
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("IsUVPositionRevealed", &ThisClass::IsUVPositionRevealed, FUNC_None, {"UVPosition"})
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("IsWorldPositionRevealed", &ThisClass::IsWorldPositionRevealed, FUNC_None, {"WorldPosition"})
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("ModifyFogOfWar", &ThisClass::ModifyFogOfWar, FUNC_None, {"Indices", "Value"})
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("PauseFogOfWar", &ThisClass::PauseFogOfWar, FUNC_None)
        .Meta(TEXT("ScriptCallable"), TEXT("true"))
    .Function("ResumeFogOfWar", &ThisClass::ResumeFogOfWar, FUNC_None)
        .Meta(TEXT("ScriptCallable"), TEXT("true"));

namespace
{
// The first bytes of the save stream: version, map size, resolution.
constexpr int32 GFogSaveVersion = 1;
// Three int32 values of 4 bytes each. The write order in SerializeFogOfWar and the read offsets 0,
// 4 and 8 in DeserializeFogOfWar must stay in step with it.
constexpr int32 GFogSaveHeaderBytes = 12;

bool IsWorldGoingAway(const UWorld* World)
{
    return !World || !IsValid(World) || World->IsTearingDown();
}

// Writes the lowest byte first, whatever the machine's own byte order: 300 becomes 44, 1, 0, 0.
void AppendFogInt32(TArray<uint8>& Bytes, int32 Value)
{
    const uint32 Bits = static_cast<uint32>(Value);
    for (int32 Shift = 0; Shift < 32; Shift += 8) Bytes.Add(static_cast<uint8>(Bits >> Shift));
}

// Reverses AppendFogInt32. The caller must have checked that four bytes exist at Offset.
int32 ReadFogInt32(const TArray<uint8>& Bytes, int32 Offset)
{
    uint32 Bits = 0;
    for (int32 Byte = 0; Byte < 4; ++Byte) Bits |= uint32(Bytes[Offset + Byte]) << (8 * Byte);
    return static_cast<int32>(Bits);
}
}

// With no pixels left, the size no longer fits any grid that has cells, so the next
// SyncTextureCache rebuilds everything.
void FRZ_FogOfWarTextureCache::Empty()
{
    Pixels.Empty();
    ChunkRevisions.Empty();
    BufferId.Invalidate();
    Revision = 0;
}

UClass* URZ_FogOfWarSubsystem::GetSubsystemActorClass() const
{
    return ARZ_FogOfWarSubsystemActor::StaticClass();
}

void URZ_FogOfWarSubsystem::Deinitialize()
{
    if (UWorld* World = GetWorld(); World && RevealTimerHandle.IsValid())
    {
        World->GetTimerManager().ClearTimer(RevealTimerHandle);
    }
    RevealTimerHandle.Invalidate();
    RegisteredGenSources.Empty();
    RegisteredMaterials.Empty();
    FogOfWarTexture = nullptr;
    TextureCache.Empty();
    Super::Deinitialize();
}

URZ_FogOfWarSubsystem* URZ_FogOfWarSubsystem::GetSubsystem(UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return UWorld::GetSubsystem<URZ_FogOfWarSubsystem>(World);
}

// Returns null once the actor is being destroyed, so callers have to check the result even late in
// a session.
ARZ_FogOfWarSubsystemActor* URZ_FogOfWarSubsystem::GetFogOfWarActor() const
{
    ARZ_FogOfWarSubsystemActor* Actor = Cast<ARZ_FogOfWarSubsystemActor>(SubsystemActor.Get());
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed() ? Actor : nullptr;
}

bool URZ_FogOfWarSubsystem::HasAuthorityWorld() const
{
    const UWorld* World = GetWorld();
    return !IsWorldGoingAway(World) && World->GetNetMode() != NM_Client;
}

bool URZ_FogOfWarSubsystem::IsFogOfWarRevealed()
{
    return RZ_FogOfWarCVars::bRevealFogOfWar;
}

// Dimensions are checked on both sides, but only the server creates a grid and runs the timer.
// MapSize and the explore radius are in world units, the resolution in cells per side; a radius of
// 0 is accepted.
void URZ_FogOfWarSubsystem::InitializeFogOfWar(int32 InMapSize, int32 InResolution, int32 InPlayerExploreRadius)
{
    ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor();
    if (!Actor || InMapSize <= 0 || InResolution < 1 || InResolution > FRZ_FogOfWarBuffer::MaxResolution || InPlayerExploreRadius < 0)
    {
        UE_LOG(LogRZFogOfWar, Error, TEXT("Cannot initialize fog of war with invalid actor or dimensions."));
        return;
    }
    if (!HasAuthorityWorld())
    {
        // A replicated grid may already be here, and its resolution wins over the argument.
        // Otherwise the texture is made at the requested size and stays hidden until data arrives.
        EnsureTexture(Actor->Buffer.Resolution >= 1 ? Actor->Buffer.Resolution : InResolution);
        UpdateFogOfWarTexture();
        return;
    }
    // A grid that already exists (restored from a save) keeps its size.
    if (Actor->Buffer.Resolution == 0)
    {
        Actor->MapSize = InMapSize;
        Actor->Buffer.Reset(InResolution);
    }
    PlayerExploreRadius = InPlayerExploreRadius;
    // The radius may have changed, so sources that have not moved must be handled again too.
    bProcessAllGenSources = true;
    GetWorld()->GetTimerManager().SetTimer(RevealTimerHandle, this, &ThisClass::ProcessGenSources, RevealInterval, true, RevealInterval);
    // Runs even if no source reveals anything, so that a fresh or restored grid is sent and drawn.
    MarkBufferDirty();
    ProcessGenSources();
}

// Call it once after a batch of cell changes rather than per cell, because it can upload the whole
// texture again.
void URZ_FogOfWarSubsystem::MarkBufferDirty()
{
    if (ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor()) Actor->ForceNetUpdate();
    UpdateFogOfWarTexture();
}

// Converts each source to grid space and reveals the cells within its radius. The world origin is
// the middle of the grid: with MapSize 1000, Resolution 100 and radius 150, a source at (0, 0)
// lands at (50, 50) with a radius of 15 cells, so rows and columns 35 to 65 are scanned.
void URZ_FogOfWarSubsystem::ProcessGenSources()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FogOfWarSubsystem::ProcessGenSources");
    ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor();
    if (!HasAuthorityWorld() || !Actor || Actor->MapSize <= 0 || Actor->Buffer.Resolution == 0) return;

    FRZ_FogOfWarBuffer& Buffer = Actor->Buffer;
    const double R = Buffer.Resolution;
    const double CellsPerUnit = 1.0 / (double(Actor->MapSize) / R);
    const double Radius = PlayerExploreRadius * CellsPerUnit;
    const double RadiusSquared = Radius * Radius;
    // Limits scan bounds to 0 through R - 1 before rounding, so the results are valid cell
    // indices.
    const auto Clamp = [R](double Value) { return std::max(std::min(Value, R - 1.0), 0.0); };

    bool bChanged = false;
    for (URZ_FogOfWarGenSource* Source : RegisteredGenSources)
    {
        if (!IsValid(Source)) continue;
        const AActor* ViewActor = Source->GetGenSourceViewActor();
        if (!IsValid(ViewActor) || ViewActor->IsActorBeingDestroyed()) continue;
        if (!bProcessAllGenSources && !Source->GetIsPositionDirty()) continue;
        const FVector2D Position = Source->GetPosition();
        // Lowered before the range checks below, so a source off the map is not looked at again
        // until it moves or a full pass is requested.
        Source->InvalidateDirty();

        const double CX = Position.X * CellsPerUnit + R / 2.0;
        const double CY = Position.Y * CellsPerUnit + R / 2.0;
        // Converting NaN or infinity to an integer further down would be undefined behaviour.
        if (!std::isfinite(CX) || !std::isfinite(CY)) continue;
        // Skips circles wholly outside the grid; clamping would otherwise turn them into a
        // pointless scan along an edge.
        if (CX + Radius < 0.0 || CY + Radius < 0.0 || CX - Radius >= R || CY - Radius >= R) continue;

        const int32 FirstRow = static_cast<int32>(std::floor(Clamp(CY - Radius)));
        const int32 LastRow = static_cast<int32>(std::ceil(Clamp(CY + Radius)));
        const int32 FirstColumn = static_cast<int32>(std::floor(Clamp(CX - Radius)));
        const int32 LastColumn = static_cast<int32>(std::ceil(Clamp(CX + Radius)));
        for (int32 Y = FirstRow; Y <= LastRow; ++Y)
        {
            const double DY = Y - CY;
            for (int32 X = FirstColumn; X <= LastColumn; ++X)
            {
                const double DX = X - CX;
                // The rim counts as inside: from centre 50 with radius 15, the cell at 65 passes
                // because 225 <= 225. The |= operator does not short-circuit, so SetCell still
                // runs after the first change.
                if (DX * DX + DY * DY <= RadiusSquared) bChanged |= Buffer.SetCell(X, Y, true);
            }
        }
    }
    // Cleared only after the loop so that the request covers all sources, and for one pass.
    bProcessAllGenSources = false;
    if (bChanged) MarkBufferDirty();
}

void URZ_FogOfWarSubsystem::RegisterGenSource(URZ_FogOfWarGenSource* GenSource)
{
    if (!HasAuthorityWorld() || !IsValid(GenSource)) return;
    if (RegisteredGenSources.Contains(GenSource)) return;
    RegisteredGenSources.Add(GenSource);
    const FTimerManager& Timers = GetWorld()->GetTimerManager();
    // A new source reveals its surroundings at once, except while the timer is paused or not yet
    // started.
    if (Timers.TimerExists(RevealTimerHandle) && !Timers.IsTimerPaused(RevealTimerHandle)) ProcessGenSources();
}

// Cells the source has already revealed stay revealed.
void URZ_FogOfWarSubsystem::UnregisterGenSource(URZ_FogOfWarGenSource* GenSource)
{
    RegisteredGenSources.Remove(GenSource);
}

bool URZ_FogOfWarSubsystem::IsUVPositionRevealed(const FVector2D& UVPosition) const
{
    if (IsFogOfWarRevealed()) return true;
    const ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor();
    if (!Actor || Actor->Buffer.Resolution == 0) return false;
    const double U = UVPosition.X;
    const double V = UVPosition.Y;
    if (!std::isfinite(U) || !std::isfinite(V) || U < 0.0 || U > 1.0 || V < 0.0 || V > 1.0) return false;
    const int32 R = Actor->Buffer.Resolution;
    // A coordinate of exactly 1.0 is allowed and belongs to the last cell: at R = 100, floor gives
    // 100 and min brings it back to 99.
    const int32 X = std::min(static_cast<int32>(std::floor(U * R)), R - 1);
    const int32 Y = std::min(static_cast<int32>(std::floor(V * R)), R - 1);
    return Actor->Buffer.IsCellRevealed(X, Y);
}

// Uses the same centred mapping as ProcessGenSources: with MapSize 1000, X = -500 gives U = 0 and
// X = 250 gives U = 0.75. Positions beyond the map fall outside 0 to 1 and are refused by the UV
// check.
bool URZ_FogOfWarSubsystem::IsWorldPositionRevealed(const FVector& WorldPosition) const
{
    const ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor();
    if (!Actor || Actor->MapSize <= 0) return false;
    const double Scale = 1.0 / double(Actor->MapSize);
    return IsUVPositionRevealed(FVector2D(WorldPosition.X * Scale + 0.5, WorldPosition.Y * Scale + 0.5));
}

// Indices run row by row: at Resolution 100, index 205 is cell X = 5, Y = 2. Value 255 reveals and
// 0 hides; indices outside the grid are skipped while the rest are still applied.
void URZ_FogOfWarSubsystem::ModifyFogOfWar(const TArray<int32>& Indices, int32 Value)
{
    ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor();
    if (!HasAuthorityWorld() || !Actor) return;
    if (Value != 0 && Value != 255)
    {
        UE_LOGFMT(LogRZFogOfWar, Warning, "ModifyFogOfWar only accepts 0 or 255, received {0}.", Value);
        return;
    }
    FRZ_FogOfWarBuffer& Buffer = Actor->Buffer;
    const int32 R = Buffer.Resolution;
    const int64 NumCells = int64(R) * R;
    bool bChanged = false;
    for (const int32 Index : Indices)
    {
        // Without a grid NumCells is 0, so each index is skipped here before the division by R.
        if (Index < 0 || Index >= NumCells) continue;
        bChanged |= Buffer.SetCell(Index % R, Index / R, Value == 255);
    }
    if (bChanged) MarkBufferDirty();
}

// Stops only the timed passes; ModifyFogOfWar and DeserializeFogOfWar still change cells while
// paused.
void URZ_FogOfWarSubsystem::PauseFogOfWar()
{
    if (UWorld* World = GetWorld(); World && World->GetNetMode() != NM_Client) World->GetTimerManager().PauseTimer(RevealTimerHandle);
}

void URZ_FogOfWarSubsystem::ResumeFogOfWar()
{
    if (UWorld* World = GetWorld(); World && World->GetNetMode() != NM_Client) World->GetTimerManager().UnPauseTimer(RevealTimerHandle);
}

// Materials are remembered through weak pointers, so this list does not keep them alive. One
// applied before the texture exists, or before it is replaced, receives the new texture from
// EnsureTexture.
void URZ_FogOfWarSubsystem::ApplyFogOfWarToMaterial(UMaterialInstanceDynamic* Material)
{
    const UWorld* World = GetWorld();
    if (!IsValid(Material) || (World && World->GetNetMode() == NM_DedicatedServer)) return;
    const bool bKnown = RegisteredMaterials.ContainsByPredicate([Material](const TWeakObjectPtr<UMaterialInstanceDynamic>& Entry) { return Entry.Get() == Material; });
    if (!bKnown) RegisteredMaterials.Add(Material);
    Material->SetTextureParameterValue(RevealedAreaMaskParameter, FogOfWarTexture);
}

void URZ_FogOfWarSubsystem::EnsureTexture(int32 Size)
{
    const UWorld* World = GetWorld();
    if (World && World->GetNetMode() == NM_DedicatedServer) return;
    if (IsValid(FogOfWarTexture) && FogOfWarTexture->GetSizeX() == Size) return;
    UTexture2D* Texture = UTexture2D::CreateTransient(Size, Size, PF_G8);
    if (!Texture) return;
    Texture->CompressionSettings = TC_Grayscale;
    // The texture holds mask values, not colours, so sRGB conversion stays off. Bilinear filtering
    // softens cell borders, and clamping keeps opposite map edges from blending.
    Texture->SRGB = false;
    Texture->Filter = TF_Bilinear;
    Texture->AddressX = TA_Clamp;
    Texture->AddressY = TA_Clamp;
    FogOfWarTexture = Texture;
    // The cache describes what the old texture held. Emptying it forces SyncTextureCache to report
    // a change, so the new texture is filled even if the grid's revision is the same.
    TextureCache.Empty();
    // A transient texture starts with its pixels zeroed: all hidden.
    Texture->UpdateResource();
    // Dead entries must go first, because the loop below dereferences each one without a check.
    RegisteredMaterials.RemoveAll([](const TWeakObjectPtr<UMaterialInstanceDynamic>& Entry) { return !Entry.IsValid(); });
    for (const TWeakObjectPtr<UMaterialInstanceDynamic>& Entry : RegisteredMaterials)
    {
        Entry->SetTextureParameterValue(RevealedAreaMaskParameter, Texture);
    }
}

void URZ_FogOfWarSubsystem::UpdateFogOfWarTexture()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("FogOfWarSubsystem::UpdateFogOfWarTexture");
    const ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor();
    const UWorld* World = GetWorld();
    if (!Actor || (World && World->GetNetMode() == NM_DedicatedServer)) return;
    const int32 R = Actor->Buffer.Resolution;
    if (R == 0) return;
    // Has to precede SyncTextureCache: a replaced texture empties the cache, which would leave no
    // pixels to copy.
    EnsureTexture(R);
    if (!FogOfWarTexture || !SyncTextureCache(*Actor)) return;
    FByteBulkData& Mip = FogOfWarTexture->GetPlatformData()->Mips[0].BulkData;
    if (void* Bytes = Mip.Lock(LOCK_READ_WRITE))
    {
        std::memcpy(Bytes, TextureCache.Pixels.GetData(), static_cast<size_t>(TextureCache.Pixels.Num()));
        Mip.Unlock();
    }
    FogOfWarTexture->UpdateResource();
}

// Brings the cached pixels up to date with the grid, redrawing only blocks whose revision differs,
// and returns true when the texture needs an upload.
bool URZ_FogOfWarSubsystem::SyncTextureCache(const ARZ_FogOfWarSubsystemActor& Actor)
{
    const FRZ_FogOfWarBuffer& Buffer = Actor.Buffer;
    const int32 R = Buffer.Resolution;
    const int32 NumPixels = R * R;
    const int32 NumChunks = Buffer.Chunks.Num();
    // Rebuilds for a different grid, a revision that went backwards, or changed sizes. Revisions
    // compare as unsigned because the counter wraps: after 2147483647 comes a negative int32,
    // which is still larger as uint32.
    const bool bRebuild = TextureCache.BufferId != Buffer.BufferId || TextureCache.Revision > static_cast<uint32>(Buffer.Revision) ||
                          TextureCache.Pixels.Num() != NumPixels || TextureCache.ChunkRevisions.Num() != NumChunks;
    if (bRebuild)
    {
        // Zeroed pixels match blocks of revision 0, which are unchanged since the reset, so the
        // loop below can skip those even after a rebuild.
        TextureCache.Pixels.Init(0, NumPixels);
        TextureCache.ChunkRevisions.Init(0, NumChunks);
        TextureCache.BufferId = Buffer.BufferId;
    }
    else if (TextureCache.Revision == static_cast<uint32>(Buffer.Revision))
    {
        return false;
    }
    constexpr int32 Side = FRZ_FogOfWarChunk::CellsPerSide;
    const int32 ChunksPerSide = Buffer.GetChunksPerSide();
    for (int32 Index = 0; Index < NumChunks; ++Index)
    {
        const FRZ_FogOfWarChunk& Chunk = Buffer.Chunks[Index];
        if (Chunk.Revision == TextureCache.ChunkRevisions[Index]) continue;
        const int32 FirstX = (Index % ChunksPerSide) * Side;
        const int32 FirstY = (Index / ChunksPerSide) * Side;
        // Blocks on the far edges may be only partly used: at R = 100 the last one starts at 96
        // and covers 4 columns, not 32.
        const int32 EndX = std::min(FirstX + Side, R);
        const int32 EndY = std::min(FirstY + Side, R);
        for (int32 Y = FirstY; Y < EndY; ++Y)
        {
            uint8* Row = TextureCache.Pixels.GetData() + int64(Y) * R;
            for (int32 X = FirstX; X < EndX; ++X)
            {
                Row[X] = Chunk.IsBitSet((Y - FirstY) * Side + (X - FirstX)) ? 255 : 0;
            }
        }
        TextureCache.ChunkRevisions[Index] = Chunk.Revision;
    }
    TextureCache.Revision = static_cast<uint32>(Buffer.Revision);
    return true;
}

// Succeeds with empty text when there is no grid yet, and leaves OutText alone when it returns
// false. At Resolution 100 there are 16 blocks of 128 bytes, so 2060 bytes with the header, or
// 2748 Base64 characters.
bool URZ_FogOfWarSubsystem::SerializeFogOfWar(FString& OutText) const
{
    const ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor();
    if (!Actor || !HasAuthorityWorld()) return false;
    OutText.Empty();
    const FRZ_FogOfWarBuffer& Buffer = Actor->Buffer;
    if (Buffer.Resolution == 0) return true;
    TArray<uint8> Bytes;
    Bytes.Reserve(GFogSaveHeaderBytes + Buffer.Chunks.Num() * FRZ_FogOfWarChunk::NumBytes);
    AppendFogInt32(Bytes, GFogSaveVersion);
    AppendFogInt32(Bytes, Actor->MapSize);
    AppendFogInt32(Bytes, Buffer.Resolution);
    for (const FRZ_FogOfWarChunk& Chunk : Buffer.Chunks) Bytes.Append(Chunk.Bits, FRZ_FogOfWarChunk::NumBytes);
    OutText = FBase64::Encode(Bytes);
    return true;
}

// Each check comes before the reset, so rejected text leaves the current grid untouched.
bool URZ_FogOfWarSubsystem::DeserializeFogOfWar(const FString& InText)
{
    ARZ_FogOfWarSubsystemActor* Actor = GetFogOfWarActor();
    if (!Actor || !HasAuthorityWorld()) return false;
    FRZ_FogOfWarBuffer& Buffer = Actor->Buffer;
    if (InText.IsEmpty())
    {
        // Empty text means nothing explored: all cells are hidden at the current resolution, and
        // the next pass reveals around the sources again.
        Buffer.Reset(Buffer.Resolution);
        bProcessAllGenSources = true;
        MarkBufferDirty();
        return true;
    }
    // Checked before decoding, so oversized text costs no decode buffer.
    if (InText.NumBytes() > MaxSaveTextLength) return false;
    TArray<uint8> Bytes;
    if (!FBase64::Decode(InText, Bytes) || Bytes.Num() < GFogSaveHeaderBytes) return false;
    const int32 Version = ReadFogInt32(Bytes, 0);
    const int32 SavedMapSize = ReadFogInt32(Bytes, 4);
    const int32 SavedResolution = ReadFogInt32(Bytes, 8);
    if (Version != GFogSaveVersion || SavedMapSize <= 0 || SavedResolution <= 0 || SavedResolution > FRZ_FogOfWarBuffer::MaxResolution) return false;
    const int32 NumChunks = FRZ_FogOfWarBuffer::GetNumChunks(SavedResolution);
    // The payload must match the block count exactly, since the copy loop below reads that many
    // bytes without further checks.
    if (int64(Bytes.Num()) - GFogSaveHeaderBytes != int64(NumChunks) * FRZ_FogOfWarChunk::NumBytes) return false;

    Buffer.Reset(SavedResolution);
    const uint8* Payload = Bytes.GetData() + GFogSaveHeaderBytes;
    for (int32 Index = 0; Index < NumChunks; ++Index)
    {
        FRZ_FogOfWarChunk& Chunk = Buffer.Chunks[Index];
        std::memcpy(Chunk.Bits, Payload + int64(Index) * FRZ_FogOfWarChunk::NumBytes, FRZ_FogOfWarChunk::NumBytes);
        // Blocks with no revealed cell keep revision 0 and so still count as unchanged since the
        // reset.
        if (!Chunk.IsAll(0)) Chunk.Revision = Buffer.Revision;
    }
    Actor->MapSize = SavedMapSize;
    // Sources standing still are not dirty, yet their surroundings may be hidden in the loaded
    // grid.
    bProcessAllGenSources = true;
    MarkBufferDirty();
    return true;
}
