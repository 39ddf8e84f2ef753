#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Misc/Guid.h"
#include "RZ_SubsystemBackedByRepActor.h"

class ARZ_FogOfWarSubsystemActor;
class UMaterialInstanceDynamic;
class URZ_FogOfWarGenSource;
class UTexture2D;

// The CPU copy of the mask texture and the grid state it shows.
struct FRZ_FogOfWarTextureCache
{
    // Resolution² bytes, 0 (hidden) or 255 (revealed), row by row.
    TArray<uint8> Pixels;
    // The block revisions the pixels show, one per block.
    TArray<int32> ChunkRevisions;
    FGuid BufferId;
    uint32 Revision = 0;

    void Empty();
};

// Which parts of the world the players have explored: a square grid of cells centred on the world
// origin, revealed on the server in discs around the registered gen sources twice a second (and
// explicitly by scripts), replicated to every client through the subsystem's actor, saved with the
// world, and shown as a greyscale mask ("RevealedAreaMask") on the map's materials.
class URZ_FogOfWarSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZ_FogOfWarSubsystem, URZ_SubsystemBackedByRepActor)

public:
    // Seconds between two reveal passes.
    static constexpr float RevealInterval = 0.5f;
    // The material parameter that shows the mask.
    static const FName RevealedAreaMaskParameter;
    // The longest save text DeserializeFogOfWar reads (a grid of the largest resolution).
    static constexpr int32 MaxSaveTextLength = 11184828;

    URZ_FogOfWarSubsystem() = default;

    UClass* GetSubsystemActorClass() const override;
    void Deinitialize() override;

    // The subsystem of the context's world; null without either.
    static URZ_FogOfWarSubsystem* GetSubsystem(UObject* WorldContextObject);

    // Switches the fog of war on. The authority makes the grid (unless one exists, from a save for
    // instance), takes the explore radius and starts the reveal timer; a client makes its texture.
    void InitializeFogOfWar(int32 InMapSize, int32 InResolution, int32 InPlayerExploreRadius);
    // The material shows the mask from now on (also after the texture is made again).
    void ApplyFogOfWarToMaterial(UMaterialInstanceDynamic* Material);
    UTexture2D* GetFogOfWarTexture() const { return FogOfWarTexture; }
    // "RZ.FogOfWar.RevealFogOfWar".
    static bool IsFogOfWarRevealed();
    bool IsUVPositionRevealed(const FVector2D& UVPosition) const;
    bool IsWorldPositionRevealed(const FVector& WorldPosition) const;
    // Reveals (255) or hides (0) the cells of the given indices (y * Resolution + x).
    void ModifyFogOfWar(const TArray<int32>& Indices, int32 Value);
    void PauseFogOfWar();
    void ResumeFogOfWar();

    // The world-save form of the grid: Base64 text of a versioned byte stream (empty without a grid).
    bool SerializeFogOfWar(FString& OutText) const;
    // Restores the grid from that text; the empty text clears every cell. False leaves the grid as it was.
    bool DeserializeFogOfWar(const FString& InText);

    void RegisterGenSource(URZ_FogOfWarGenSource* GenSource);
    void UnregisterGenSource(URZ_FogOfWarGenSource* GenSource);
    // The reveal pass.
    void ProcessGenSources();
    // Brings the mask texture up to the grid (not on a dedicated server).
    void UpdateFogOfWarTexture();

    int32 GetPlayerExploreRadius() const { return PlayerExploreRadius; }
    bool GetProcessAllGenSources() const { return bProcessAllGenSources; }
    const TArray<TObjectPtr<URZ_FogOfWarGenSource>>& GetRegisteredGenSources() const { return RegisteredGenSources; }
    FTimerHandle GetRevealTimerHandle() const { return RevealTimerHandle; }
    const FRZ_FogOfWarTextureCache& GetTextureCache() const { return TextureCache; }
    // The companion actor when it is live and of the fog's class.
    ARZ_FogOfWarSubsystemActor* GetFogOfWarActor() const;

    TObjectPtr<UTexture2D> FogOfWarTexture;
    TArray<TObjectPtr<URZ_FogOfWarGenSource>> RegisteredGenSources;

private:
    // Neither missing, being torn down nor a client.
    bool HasAuthorityWorld() const;
    // The actor updates its clients at once and the local texture follows.
    void MarkBufferDirty();
    void EnsureTexture(int32 Size);
    // Brings the cache up to the grid; true when pixels changed.
    bool SyncTextureCache(const ARZ_FogOfWarSubsystemActor& Actor);

    TArray<TWeakObjectPtr<UMaterialInstanceDynamic>> RegisteredMaterials;
    FRZ_FogOfWarTextureCache TextureCache;
    int32 PlayerExploreRadius = 2000;
    bool bProcessAllGenSources = false;
    FTimerHandle RevealTimerHandle;
};
