#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtrTemplates.h"

#include <imgui.h>

class UTexture2D;

// The textures ImGui can draw: a texture's renderer bytes (what its last UpdateResource handed on),
// turned into RGBA8 rows and given to the window host's uploader once per update. An upload is kept
// per texture and freed when the texture is updated again (then uploaded anew), when it is gone (at
// the next prune) and when the host shuts the cache down. Without an uploader (no window, the
// off-screen context) nothing is uploaded and nothing can be drawn. Game thread only.
class FImGuiTextureCache
{
public:
    struct FUploader
    {
        // Makes a texture of Width x Height RGBA8 pixels, top row first; null when it cannot.
        TFunction<ImTextureID(int32 Width, int32 Height, const TArray<uint8>& Rgba)> Upload;
        TFunction<void(ImTextureID)> Free;
    };

    // The process's cache (the one window host's).
    static FImGuiTextureCache& Get();

    FImGuiTextureCache() = default;
    ~FImGuiTextureCache();
    FImGuiTextureCache(const FImGuiTextureCache&) = delete;
    FImGuiTextureCache& operator=(const FImGuiTextureCache&) = delete;

    // The host's uploader; the uploads of a previous one are freed first.
    void SetUploader(FUploader InUploader);
    // Frees every upload and forgets the uploader (the host, before its context goes).
    void Shutdown();
    bool CanUpload() const { return static_cast<bool>(Uploader.Upload); }

    // The drawable texture of Texture, uploaded first when it is new here or was updated since;
    // null without an uploader, for a texture without renderer bytes or in a format not known here.
    ImTextureID Find(const UTexture2D* Texture);
    // Frees the uploads of textures that are gone.
    void Prune();
    int32 Num() const { return Entries.Num(); }

    // A texture's renderer bytes as RGBA8 (B8G8R8A8 reordered, G8 as opaque grey); false for another
    // format or bytes that do not match the texture's size.
    static bool ToRgba8(const UTexture2D& Texture, TArray<uint8>& OutRgba);

private:
    struct FEntry
    {
        const UTexture2D* Key = nullptr;
        TWeakObjectPtr<UTexture2D> Texture;
        int32 Updates = 0;
        ImTextureID Id = nullptr;
    };
    void FreeEntry(FEntry& Entry);

    FUploader Uploader;
    TArray<FEntry> Entries;
};
