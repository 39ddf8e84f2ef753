#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInterface.h"
#include "Rendering/TextureResource.h"

// How a texture is meant to be compressed; run-time textures keep the value for the renderer.
enum TextureCompressionSettings : uint8
{
    TC_Default = 0,
    TC_Normalmap = 1,
    TC_Masks = 2,
    TC_Grayscale = 3,
};

enum TextureFilter : uint8
{
    TF_Nearest = 0,
    TF_Bilinear = 1,
    TF_Trilinear = 2,
    TF_Default = 3,
};

enum TextureAddress : uint8
{
    TA_Wrap = 0,
    TA_Clamp = 1,
    TA_Mirror = 2,
};

// Lock modes of bulk data.
enum : uint32
{
    LOCK_READ_ONLY = 1,
    LOCK_READ_WRITE = 2,
};

// The bytes of one mip level. Writers lock, write and unlock; nothing reaches the renderer until
// the texture's resource is updated.
class FByteBulkData
{
public:
    // The bytes, or null when already locked (one lock at a time).
    void* Lock(uint32 LockFlags);
    const void* LockReadOnly() const { return Bytes.GetData(); }
    void Unlock();
    bool IsLocked() const { return bLocked; }
    // Resizes the data (must be locked for writing); the new bytes are zero.
    void* Realloc(int64 NumBytes);
    int64 GetBulkDataSize() const { return Bytes.Num(); }

private:
    TArray<uint8> Bytes;
    bool bLocked = false;
};

struct FTexture2DMipMap
{
    int32 SizeX = 0;
    int32 SizeY = 0;
    FByteBulkData BulkData;
};

// What a texture holds on the machine: its size, format and mips.
struct FTexturePlatformData
{
    int32 SizeX = 0;
    int32 SizeY = 0;
    EPixelFormat PixelFormat = PF_Unknown;
    TArray<FTexture2DMipMap> Mips;
};

// A two-dimensional texture. Nothing is drawn here: UpdateResource copies mip 0 into the bytes the
// renderer would see (GetResourceBytes), so code that fills textures at run time can be checked, and
// gives the texture's resource a rendering-side texture of its size and format.
class UTexture2D : public UTexture
{
    DECLARE_CLASS(UTexture2D, UTexture)

public:
    UTexture2D() = default;

    // A new texture in the transient package with one zeroed mip of SizeX x SizeY pixels; null
    // for a size below 1 or an unknown format.
    static UTexture2D* CreateTransient(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat = PF_B8G8R8A8, FName InName = NAME_None);

    int32 GetSizeX() const { return PlatformData.SizeX; }
    int32 GetSizeY() const { return PlatformData.SizeY; }
    EPixelFormat GetPixelFormat() const { return PlatformData.PixelFormat; }
    FTexturePlatformData* GetPlatformData() { return &PlatformData; }
    const FTexturePlatformData* GetPlatformData() const { return &PlatformData; }

    // Hands the current mip 0 to the renderer.
    void UpdateResource();
    // The bytes of the last UpdateResource (empty before the first).
    const TArray<uint8>& GetResourceBytes() const { return ResourceBytes; }
    int32 GetNumResourceUpdates() const { return NumResourceUpdates; }

    TextureCompressionSettings CompressionSettings = TC_Default;
    bool SRGB = true;
    TextureFilter Filter = TF_Default;
    TextureAddress AddressX = TA_Wrap;
    TextureAddress AddressY = TA_Wrap;

private:
    FTexturePlatformData PlatformData;
    TArray<uint8> ResourceBytes;
    int32 NumResourceUpdates = 0;
};
