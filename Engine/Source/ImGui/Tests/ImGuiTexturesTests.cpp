// The window's drawable textures: renderer bytes become RGBA8, one upload per texture and update,
// freed when the texture changes or goes and when the cache shuts down.

#include "Engine/Texture2D.h"
#include "ImGuiTextures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// An uploader that hands out numbered ids and remembers what it was given and what it freed.
struct FRecordingUploader
{
    TArray<TArray<uint8>> Uploads;
    TArray<intptr_t> Freed;

    FImGuiTextureCache::FUploader Make()
    {
        return {[this](int32, int32, const TArray<uint8>& Rgba) {
                    Uploads.Add(Rgba);
                    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(Uploads.Num()));
                },
                [this](ImTextureID Id) { Freed.Add(reinterpret_cast<intptr_t>(Id)); }};
    }
};

// A texture whose mip 0 holds Bytes, handed to the renderer when bUpdate is set.
UTexture2D* MakeTexture(int32 Width, int32 Height, EPixelFormat Format, const TArray<uint8>& Bytes, bool bUpdate = true)
{
    UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, Format);
    FByteBulkData& Data = Texture->GetPlatformData()->Mips[0].BulkData;
    Data.Lock(LOCK_READ_WRITE);
    void* Locked = Data.Realloc(Bytes.Num());
    std::memcpy(Locked, Bytes.GetData(), Bytes.Num());
    Data.Unlock();
    if (bUpdate) Texture->UpdateResource();
    return Texture;
}
}

TEST(ImGuiTextureCache, RendererBytesBecomeRgbaRowsOrNothing)
{
    struct FCase
    {
        const char* Name;
        int32 Width;
        EPixelFormat Format;
        TArray<uint8> Bytes;
        bool bUpdate;
        bool bConverts;
        TArray<uint8> Rgba;
    };
    const FCase Cases[] = {
        {"blue green red alpha", 2, PF_B8G8R8A8, {1, 2, 3, 4, 10, 20, 30, 40}, true, true, {3, 2, 1, 4, 30, 20, 10, 40}},
        {"grey", 2, PF_G8, {7, 200}, true, true, {7, 7, 7, 255, 200, 200, 200, 255}},
        {"not handed to the renderer", 1, PF_G8, {7}, false, false, {}},
        {"too few bytes", 2, PF_B8G8R8A8, {1, 2, 3, 4}, true, false, {}},
        {"no pixels at all", 1, PF_Unknown, {}, true, false, {}},
    };
    for (const FCase& Case : Cases)
    {
        UTexture2D* Texture = Case.Format == PF_Unknown ? NewObject<UTexture2D>() : MakeTexture(Case.Width, 1, Case.Format, Case.Bytes, Case.bUpdate);
        ASSERT_NE(Texture, nullptr) << Case.Name;
        TArray<uint8> Rgba;
        EXPECT_EQ(FImGuiTextureCache::ToRgba8(*Texture, Rgba), Case.bConverts) << Case.Name;
        EXPECT_EQ(Rgba, Case.Rgba) << Case.Name;

        FRecordingUploader Uploader;
        FImGuiTextureCache Cache;
        Cache.SetUploader(Uploader.Make());
        EXPECT_EQ(Cache.Find(Texture) != nullptr, Case.bConverts) << Case.Name;
        EXPECT_EQ(Uploader.Uploads.Num(), Case.bConverts ? 1 : 0) << Case.Name;
    }
}

TEST(ImGuiTextureCache, OneUploadPerUpdateFreedWhenReplacedGoneOrShutDown)
{
    FRecordingUploader Uploader;
    FImGuiTextureCache Cache;
    UTexture2D* Kept = MakeTexture(1, 1, PF_G8, {5});
    UTexture2D* Dropped = MakeTexture(1, 1, PF_G8, {9});

    // Without an uploader (no window) nothing is drawable.
    EXPECT_EQ(Cache.Find(Kept), nullptr);
    EXPECT_EQ(Cache.Num(), 0);

    Cache.SetUploader(Uploader.Make());
    EXPECT_EQ(Cache.Find(nullptr), nullptr);
    const ImTextureID First = Cache.Find(Kept);
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(Cache.Find(Kept), First);
    EXPECT_EQ(Uploader.Uploads.Num(), 1);

    // An update replaces the upload.
    Kept->UpdateResource();
    const ImTextureID Second = Cache.Find(Kept);
    EXPECT_NE(Second, First);
    EXPECT_EQ(Uploader.Uploads.Num(), 2);
    EXPECT_EQ(Uploader.Freed, TArray<intptr_t>({reinterpret_cast<intptr_t>(First)}));

    // A texture that is gone loses its upload at the next prune; a live one keeps it.
    const ImTextureID DroppedId = Cache.Find(Dropped);
    ASSERT_NE(DroppedId, nullptr);
    Dropped->MarkAsGarbage();
    Cache.Prune();
    EXPECT_EQ(Cache.Num(), 1);
    EXPECT_EQ(Uploader.Freed.Last(), reinterpret_cast<intptr_t>(DroppedId));
    EXPECT_EQ(Cache.Find(Kept), Second);

    Cache.Shutdown();
    EXPECT_EQ(Cache.Num(), 0);
    EXPECT_EQ(Uploader.Freed.Last(), reinterpret_cast<intptr_t>(Second));
    EXPECT_FALSE(Cache.CanUpload());
    EXPECT_EQ(Cache.Find(Kept), nullptr);
    EXPECT_EQ(Uploader.Uploads.Num(), 3);
}
