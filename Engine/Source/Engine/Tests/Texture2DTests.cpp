/*
 * Checks transient textures from creation to use by a material. Pixels are written to the single
 * mip under a lock, and a separate UpdateResource call hands them to the renderer's copy. The
 * tests compare both sides, so that a write which is visible too early would show up.
 */
#include "Engine/Texture2D.h"
#include "Materials/MaterialInstanceDynamic.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(UTexture2D, ATransientTextureHasOneZeroedMipOfItsSizeAndFormat)
{
    struct FCase
    {
        int32 X;
        int32 Y;
        EPixelFormat Format;
        int64 Bytes;
    };
    // The byte count is width times height times bytes per pixel: 4 x 3 x 1 = 12 for PF_G8 and 2 x
    // 2 x 4 = 16 for PF_B8G8R8A8. The last row checks a large mip of 4194304 bytes.
    const FCase Cases[] = {{4, 3, PF_G8, 12}, {2, 2, PF_B8G8R8A8, 16}, {2048, 2048, PF_G8, 2048 * 2048}};
    for (const FCase& Case : Cases)
    {
        UTexture2D* Texture = UTexture2D::CreateTransient(Case.X, Case.Y, Case.Format);
        ASSERT_NE(Texture, nullptr);
        EXPECT_TRUE(Texture->HasAnyFlags(RF_Transient));
        EXPECT_EQ(Texture->GetSizeX(), Case.X);
        EXPECT_EQ(Texture->GetSizeY(), Case.Y);
        EXPECT_EQ(Texture->GetPixelFormat(), Case.Format);
        ASSERT_EQ(Texture->GetPlatformData()->Mips.Num(), 1);
        const FByteBulkData& Mip = Texture->GetPlatformData()->Mips[0].BulkData;
        ASSERT_EQ(Mip.GetBulkDataSize(), Case.Bytes);
        const uint8* Bytes = static_cast<const uint8*>(Mip.LockReadOnly());
        // ASSERT stops at the first byte that is not zero; EXPECT could print millions of failures
        // for the large case.
        for (int64 Index = 0; Index < Case.Bytes; ++Index) ASSERT_EQ(Bytes[Index], 0) << Index;
    }
    // A zero dimension or an unknown format gives null, not an empty texture.
    EXPECT_EQ(UTexture2D::CreateTransient(0, 4, PF_G8), nullptr);
    EXPECT_EQ(UTexture2D::CreateTransient(4, 4, PF_Unknown), nullptr);
}

TEST(UTexture2D, WhatIsWrittenUnderALockReachesTheRendererOnlyWithUpdateResource)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(2, 2, PF_G8);
    ASSERT_NE(Texture, nullptr);
    FByteBulkData& Mip = Texture->GetPlatformData()->Mips[0].BulkData;
    uint8* Bytes = static_cast<uint8*>(Mip.Lock(LOCK_READ_WRITE));
    ASSERT_NE(Bytes, nullptr);
    // One writer at a time.
    EXPECT_EQ(Mip.Lock(LOCK_READ_WRITE), nullptr);
    // Four one-byte pixels fill the 2 x 2 PF_G8 mip exactly, so the memcpy covers the whole buffer
    // and no more.
    const uint8 Pixels[] = {0, 255, 7, 9};
    std::memcpy(Bytes, Pixels, sizeof(Pixels));
    Mip.Unlock();
    EXPECT_FALSE(Mip.IsLocked());
    // Unlocking alone publishes nothing: the resource has no bytes and no update has been counted.
    EXPECT_TRUE(Texture->GetResourceBytes().IsEmpty());
    EXPECT_EQ(Texture->GetNumResourceUpdates(), 0);

    // Called after Unlock, once the writer is done with the mip.
    Texture->UpdateResource();
    EXPECT_EQ(Texture->GetResourceBytes(), TArray<uint8>({0, 255, 7, 9}));
    EXPECT_EQ(Texture->GetNumResourceUpdates(), 1);

    // A material names the texture through its parameter.
    UMaterialInstanceDynamic* Material = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), nullptr);
    Material->SetTextureParameterValue(TEXT("Mask"), Texture);
    EXPECT_EQ(Material->K2_GetTextureParameterValue(TEXT("Mask")), Texture);
}
