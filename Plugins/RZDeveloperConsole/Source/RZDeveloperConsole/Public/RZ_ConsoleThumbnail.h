#pragma once

#include "Components/Image.h"
#include "CoreMinimal.h"
#include "MMImmediateWidget.h"
#include "Math/Vector2D.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/GCObject.h"
#include "UObject/SoftObjectPtr.h"

struct FStreamableHandle;

// A suggestion's picture: an image whose brush follows the preview it is given. A texture in memory
// is shown at once with its own size, a material as a material brush; anything else draws nothing.
// A preview that is not loaded yet is loaded through the asset manager's streamable manager and shown
// when it arrives, unless another preview was set meanwhile (a new preview, clearing it or releasing
// the widget's Slate side cancels the pending load). Game thread only.
class URZ_ConsoleThumbnail : public UImage, public IMMImmediateWidget
{
    DECLARE_CLASS(URZ_ConsoleThumbnail, UImage)

public:
    URZ_ConsoleThumbnail() = default;

    // In a kit layout: the picture fitted into its slot's width and its size box's height (20 square
    // without them), when the window can draw the texture; the room is kept either way.
    void DrawImmediate(const FMMImmediateArea& Area) override;
    // The size the picture was drawn at in the last drawing (zero: nothing drawn).
    FVector2D DrawnSize = FVector2D::ZeroVector;

    // Shows Texture (a texture or a material, loaded when it is not in memory); null clears. Setting
    // the preview already shown does nothing.
    void SetPreview(TSoftObjectPtr<UObject> Texture);
    // Shows an option's picture. A script subclass may show something else for an option; the base
    // shows the option's Icon.
    void SetOption(const FRZ_ConsoleOption& Option);
    virtual void SetOption_Implementation(const FRZ_ConsoleOption& Option);

    // Dropping the Slate side: the pending load is cancelled, the preview forgotten and the image cleared.
    void ReleaseSlateResources(bool bReleaseChildren) override;

    const TSoftObjectPtr<UObject>& GetPreview() const { return Preview; }
    bool IsLoading() const;
    // Whether the brush draws an image (a texture or a material is on it).
    bool DrawsImage() const { return bDrawsImage; }

    // The picture's size inside a Box, scaled to fit without changing its proportions (up or down);
    // zero for an empty picture or box.
    static FVector2D FitToBox(const FVector2D& ImageSize, const FVector2D& Box);

private:
    // The brush for Object as far as it is loaded: texture, material or nothing.
    void ApplyBrush(UObject* Object);
    void CancelLoad();
    void OnLoaded(const FSoftObjectPath& Requested);

    TSoftObjectPtr<UObject> Preview;
    TSharedPtr<FStreamableHandle> PendingLoad;
    bool bDrawsImage = false;
};

// The thumbnails of a list's visible rows, one a row, made on first use and kept from collection
// while the list is; each is released with the list.
class FRZ_ConsoleThumbnailRows : public FGCObject
{
public:
    FRZ_ConsoleThumbnailRows() = default;
    ~FRZ_ConsoleThumbnailRows() override;
    FRZ_ConsoleThumbnailRows(const FRZ_ConsoleThumbnailRows&) = delete;
    FRZ_ConsoleThumbnailRows& operator=(const FRZ_ConsoleThumbnailRows&) = delete;

    // The thumbnail of the Row-th visible row, showing Option.
    URZ_ConsoleThumbnail& Show(int32 Row, const FRZ_ConsoleOption& Option);
    // Releases every thumbnail (their loads are cancelled).
    void Reset();
    int32 Num() const { return Thumbnails.Num(); }

    void AddReferencedObjects(FReferenceCollector& Collector) override;
    FString GetReferencerName() const override { return TEXT("FRZ_ConsoleThumbnailRows"); }

private:
    TArray<TObjectPtr<URZ_ConsoleThumbnail>> Thumbnails;
};
