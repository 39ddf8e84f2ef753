// The suggestion thumbnail: its brush from the preview, the asynchronous load of a preview that is
// not in memory, and the rows of thumbnails the window's list keeps.

#include "RZ_ConsoleThumbnail.h"

#include "Engine/AssetManager.h"
#include "Engine/StreamableManager.h"
#include "Engine/Texture2D.h"
#include "Materials/MaterialInterface.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// SetOption is a native event scripts call and a script subclass overrides.
IMPLEMENT_CLASS(URZ_ConsoleThumbnail)
    .Function("SetPreview", &ThisClass::SetPreview, FUNC_BlueprintCallable, {"Texture"})
    .Event("SetOption", &ThisClass::SetOption_Implementation, FUNC_BlueprintEvent | FUNC_BlueprintCallable, {"Option"});

// Shows what is in memory at once and requests the rest. Preview records what was asked for last,
// and a later completion is checked against it.
void URZ_ConsoleThumbnail::SetPreview(TSoftObjectPtr<UObject> Texture)
{
    // Setting the same texture again keeps the brush and any load in flight. A null one passes
    // through, so it clears the image every time.
    if (!Texture.IsNull() && Texture == Preview) return;
    Preview = Texture;
    // Runs after Preview has changed, so a completion set off by the cancel finds another path in
    // OnLoaded and is dropped.
    CancelLoad();
    // Get returns null for a texture that is not in memory, which empties the brush so that the
    // old image does not stand in for the new one during the load.
    ApplyBrush(Texture.Get());
    if (Texture.IsNull() || Texture.Get()) return;
    // Without an asset manager nothing can be streamed: the preview stays empty.
    if (!UAssetManager::IsInitialized()) return;
    const FSoftObjectPath Requested = Texture.ToSoftObjectPath();
    // The load can outlive the widget, so the delegate holds it weakly.
    TWeakObjectPtr<URZ_ConsoleThumbnail> WeakThis(this);
    PendingLoad = UAssetManager::GetStreamableManager().RequestAsyncLoad(
        Requested, FStreamableDelegate::CreateLambda([WeakThis, Requested]() {
            if (URZ_ConsoleThumbnail* Self = WeakThis.Get()) Self->OnLoaded(Requested);
        }));
}

void URZ_ConsoleThumbnail::SetOption(const FRZ_ConsoleOption& Option)
{
    // When no event was run, the native body is called directly, so the option is applied either
    // way.
    if (!ProcessEventWithArgs(this, TEXT("SetOption"), Option).WasCalled()) SetOption_Implementation(Option);
}

void URZ_ConsoleThumbnail::SetOption_Implementation(const FRZ_ConsoleOption& Option)
{
    SetPreview(Option.Icon);
}

void URZ_ConsoleThumbnail::ReleaseSlateResources(bool /*bReleaseChildren*/)
{
    CancelLoad();
    // Forgetting the preview lets the next SetPreview with the same texture get past its early
    // return and build the brush again.
    Preview.Reset();
    ApplyBrush(nullptr);
}

bool URZ_ConsoleThumbnail::IsLoading() const
{
    return PendingLoad && PendingLoad->IsLoadingInProgress();
}

// Keeps the aspect ratio and also enlarges small images: 200x100 in a 50x50 box takes the smaller
// of 0.25 and 0.5 and gives 50x25. An empty image or box gives zero, which also avoids the
// division by zero.
FVector2D URZ_ConsoleThumbnail::FitToBox(const FVector2D& ImageSize, const FVector2D& Box)
{
    if (ImageSize.X <= 0.0 || ImageSize.Y <= 0.0 || Box.X <= 0.0 || Box.Y <= 0.0) return FVector2D::ZeroVector;
    const double Scale = FMath::Min(Box.X / ImageSize.X, Box.Y / ImageSize.Y);
    return FVector2D(ImageSize.X * Scale, ImageSize.Y * Scale);
}

void URZ_ConsoleThumbnail::ApplyBrush(UObject* Object)
{
    // Starts from the current brush so that settings other than the resource and size survive.
    FSlateBrush Brush = GetBrush();
    if (UTexture2D* Texture = Cast<UTexture2D>(Object))
    {
        Brush.SetResourceObject(Texture);
        Brush.ImageSize = FVector2D(Texture->GetSizeX(), Texture->GetSizeY());
        bDrawsImage = true;
    }
    else if (UMaterialInterface* Material = Cast<UMaterialInterface>(Object))
    {
        Brush.SetResourceObject(Material);
        // Unlike a texture, a material sets no ImageSize here, so the brush keeps the size it had.
        bDrawsImage = true;
    }
    else
    {
        Brush.SetResourceObject(nullptr);
        bDrawsImage = false;
    }
    SetBrush(Brush);
}

void URZ_ConsoleThumbnail::CancelLoad()
{
    if (!PendingLoad) return;
    // Moved out first: cancelling may run delegates that look at this widget.
    const TSharedPtr<FStreamableHandle> Handle = std::move(PendingLoad);
    PendingLoad.reset();
    Handle->CancelHandle();
}

void URZ_ConsoleThumbnail::OnLoaded(const FSoftObjectPath& Requested)
{
    // A completion for a preview that has since been replaced shows nothing.
    if (Preview.ToSoftObjectPath() != Requested) return;
    // PendingLoad is still empty if the delegate runs before RequestAsyncLoad has returned its
    // handle; the path is then looked up in memory.
    UObject* Loaded = PendingLoad ? PendingLoad->GetLoadedAsset() : Requested.ResolveObject();
    PendingLoad.reset();
    if (Loaded && Loaded == Preview.Get()) ApplyBrush(Loaded);
}

FRZ_ConsoleThumbnailRows::~FRZ_ConsoleThumbnailRows()
{
    Reset();
}

URZ_ConsoleThumbnail& FRZ_ConsoleThumbnailRows::Show(int32 Row, const FRZ_ConsoleOption& Option)
{
    check(Row >= 0);
    // Grows only. Showing row 4 first leaves rows 0 to 3 null, which is why Reset tests each
    // entry.
    if (Thumbnails.Num() <= Row) Thumbnails.SetNum(Row + 1);
    if (!Thumbnails[Row]) Thumbnails[Row] = NewObject<URZ_ConsoleThumbnail>(GetTransientPackage());
    Thumbnails[Row]->SetOption(Option);
    return *Thumbnails[Row];
}

void FRZ_ConsoleThumbnailRows::Reset()
{
    for (const TObjectPtr<URZ_ConsoleThumbnail>& Thumbnail : Thumbnails)
    {
        if (Thumbnail) Thumbnail->ReleaseSlateResources(true);
    }
    Thumbnails.Reset();
}

void FRZ_ConsoleThumbnailRows::AddReferencedObjects(FReferenceCollector& Collector)
{
    // The transient package does not keep its objects alive, so without this the garbage collector
    // could destroy thumbnails still held in the rows.
    Collector.AddReferencedObjects(Thumbnails);
}
