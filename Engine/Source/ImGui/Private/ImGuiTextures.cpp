// The drawable textures of the window: renderer bytes turned into RGBA8 and uploaded once per update.

#include "ImGuiTextures.h"

#include "Engine/Texture2D.h"

// The cache is built at the first call and shared by its callers; at program exit its destructor
// runs Shutdown once more.
FImGuiTextureCache& FImGuiTextureCache::Get()
{
    static FImGuiTextureCache Cache;
    return Cache;
}

FImGuiTextureCache::~FImGuiTextureCache()
{
    Shutdown();
}

// The old entries go first, because their ids can only be freed by the uploader that made them.
void FImGuiTextureCache::SetUploader(FUploader InUploader)
{
    Shutdown();
    Uploader = std::move(InUploader);
}

// Entries are freed before the uploader is emptied, as FreeEntry needs its Free function. A second
// call finds nothing left to free.
void FImGuiTextureCache::Shutdown()
{
    for (FEntry& Entry : Entries) FreeEntry(Entry);
    Entries.Reset();
    Uploader = FUploader();
}

// Clearing the id makes a repeated call do nothing.
void FImGuiTextureCache::FreeEntry(FEntry& Entry)
{
    if (Entry.Id && Uploader.Free) Uploader.Free(Entry.Id);
    Entry.Id = nullptr;
}

ImTextureID FImGuiTextureCache::Find(const UTexture2D* Texture)
{
    if (!Texture || !CanUpload()) return nullptr;
    FEntry* Entry = Entries.FindByPredicate([Texture](const FEntry& Candidate) { return Candidate.Key == Texture; });
    // An entry whose texture is gone is a different object at a reused address: uploaded anew.
    if (Entry && Entry->Texture.IsValid() && Entry->Updates == Texture->GetNumResourceUpdates()) return Entry->Id;
    if (!Entry)
    {
        Entry = &Entries.AddDefaulted_GetRef();
        Entry->Key = Texture;
    }
    FreeEntry(*Entry);
    Entry->Texture = const_cast<UTexture2D*>(Texture);
    // The count is stored even when the conversion below fails, so a texture that cannot be
    // converted gives null without another try until its next update.
    Entry->Updates = Texture->GetNumResourceUpdates();
    TArray<uint8> Rgba;
    if (ToRgba8(*Texture, Rgba)) Entry->Id = Uploader.Upload(Texture->GetSizeX(), Texture->GetSizeY(), Rgba);
    return Entry->Id;
}

void FImGuiTextureCache::Prune()
{
    // Backwards, so a removal shifts only entries already visited.
    for (int32 Index = Entries.Num() - 1; Index >= 0; --Index)
    {
        if (Entries[Index].Texture.IsValid()) continue;
        FreeEntry(Entries[Index]);
        Entries.RemoveAt(Index);
    }
}

bool FImGuiTextureCache::ToRgba8(const UTexture2D& Texture, TArray<uint8>& OutRgba)
{
    OutRgba.Reset();
    // Multiplied in 64 bits: 65536 x 65536 would overflow an int32.
    const int64 Pixels = static_cast<int64>(Texture.GetSizeX()) * Texture.GetSizeY();
    const TArray<uint8>& Bytes = Texture.GetResourceBytes();
    if (Pixels <= 0) return false;
    int64 BytesPerPixel = 0;
    switch (Texture.GetPixelFormat())
    {
    case PF_B8G8R8A8: BytesPerPixel = 4; break;
    case PF_G8: BytesPerPixel = 1; break;
    default: return false;
    }
    // The byte count must match exactly, or the loop would read past the end: 2x2 pixels need 16
    // bytes as PF_B8G8R8A8 and 4 as PF_G8.
    if (Bytes.Num() != Pixels * BytesPerPixel) return false;
    OutRgba.SetNumUninitialized(static_cast<int32>(Pixels * 4));
    for (int64 Pixel = 0; Pixel < Pixels; ++Pixel)
    {
        uint8* Out = OutRgba.GetData() + Pixel * 4;
        const uint8* In = Bytes.GetData() + Pixel * BytesPerPixel;
        switch (Texture.GetPixelFormat())
        {
        case PF_B8G8R8A8:
            // Red and blue change places: the bytes 10, 20, 30, 255 become 30, 20, 10, 255.
            Out[0] = In[2];
            Out[1] = In[1];
            Out[2] = In[0];
            Out[3] = In[3];
            break;
        default:
            Out[0] = Out[1] = Out[2] = In[0];
            Out[3] = 255;
            break;
        }
    }
    return true;
}
