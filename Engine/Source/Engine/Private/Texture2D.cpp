/*
 * Builds textures in memory and copies their pixels to the resource side. CreateTransient makes
 * one zeroed mip that callers can fill through its bulk data, and UpdateResource then publishes
 * the first mip. Changes to the bulk data do not reach ResourceBytes until UpdateResource runs
 * again.
 */
#include "Engine/Texture2D.h"

#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <cstring>
#include <limits>

IMPLEMENT_CLASS(UTexture2D);

namespace
{
int32 BytesPerPixel(EPixelFormat Format)
{
    switch (Format)
    {
    case PF_G8:
        return 1;
    case PF_B8G8R8A8:
        return 4;
    default:
        // Zero marks a format that is not supported, which makes CreateTransient return null.
        return 0;
    }
}
}

void* FByteBulkData::Lock(uint32 LockFlags)
{
    // Locks do not nest: a second Lock before Unlock gets null.
    if (bLocked) return nullptr;
    bLocked = true;
    return Bytes.GetData();
}

void FByteBulkData::Unlock()
{
    bLocked = false;
}

void* FByteBulkData::Realloc(int64 NumBytes)
{
    // Works only between Lock and Unlock. The old contents are lost, as the buffer is refilled
    // with zeros.
    if (!bLocked || NumBytes < 0) return nullptr;
    Bytes.Init(0, static_cast<int32>(NumBytes));
    return Bytes.GetData();
}

UTexture2D* UTexture2D::CreateTransient(int32 InSizeX, int32 InSizeY, EPixelFormat InFormat, FName InName)
{
    const int32 PixelBytes = BytesPerPixel(InFormat);
    if (InSizeX < 1 || InSizeY < 1 || PixelBytes == 0) return nullptr;
    const int64 NumBytes = int64(InSizeX) * InSizeY * PixelBytes;
    // The byte array is sized with int32. A 32768 x 16384 texture at 4 bytes per pixel needs
    // 2147483648 bytes, one more than fits, and is refused.
    if (NumBytes > std::numeric_limits<int32>::max()) return nullptr;
    UTexture2D* Texture = NewObject<UTexture2D>(GetTransientPackage(), InName, RF_Transient);
    FTexturePlatformData& Data = Texture->PlatformData;
    Data.SizeX = InSizeX;
    Data.SizeY = InSizeY;
    Data.PixelFormat = InFormat;
    FTexture2DMipMap& Mip = Data.Mips.AddDefaulted_GetRef();
    Mip.SizeX = InSizeX;
    Mip.SizeY = InSizeY;
    Mip.BulkData.Lock(LOCK_READ_WRITE);
    Mip.BulkData.Realloc(NumBytes);
    Mip.BulkData.Unlock();
    return Texture;
}

void UTexture2D::UpdateResource()
{
    ++NumResourceUpdates;
    if (PlatformData.Mips.IsEmpty())
    {
        ResourceBytes.Reset();
        GetResource()->SetTextureRHI(nullptr);
        return;
    }
    GetResource()->SetTextureRHI(
        MakeShared<const FRHITexture>(GetName(), FIntPoint(PlatformData.SizeX, PlatformData.SizeY), PlatformData.PixelFormat));
    const FByteBulkData& Bulk = PlatformData.Mips[0].BulkData;
    const uint8* Bytes = static_cast<const uint8*>(Bulk.LockReadOnly());
    ResourceBytes.SetNumUninitialized(static_cast<int32>(Bulk.GetBulkDataSize()));
    // Skipped for an empty mip, whose data pointer may be null; memcpy does not allow that even
    // for zero bytes.
    if (!ResourceBytes.IsEmpty()) std::memcpy(ResourceBytes.GetData(), Bytes, static_cast<size_t>(ResourceBytes.Num()));
}
