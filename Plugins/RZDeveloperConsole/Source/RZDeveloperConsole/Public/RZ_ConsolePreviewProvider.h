#pragma once

#include "CoreMinimal.h"
#include "RZ_ConsoleThumbnail.h"
#include "RZ_ConsoleValueProvider.h"
#include "Templates/Function.h"
#include "Templates/SubclassOf.h"
#include "UObject/SoftObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;
class APlayerController;

// One row of a preview panel: a label, its detail, an optional picture and an indentation level.
struct FRZ_ConsolePreviewRow
{
    DECLARE_STRUCT(FRZ_ConsolePreviewRow)

    FString Label;
    FString Detail;
    TSoftObjectPtr<UObject> Icon;
    int32 Depth = 0;
};

// A value provider that also describes one of its values: for the option under the user's attention
// it fills a titled panel of indented rows (at once, or over several frames through Update) and gives
// a one-line detail for compact lists. The registry's one instance per class builds one preview at a
// time: ResetPreview (loading), BeginPreview (building), then complete once the provider sets
// bComplete. Game thread only.
class URZ_ConsolePreviewProvider : public URZ_ConsoleValueProvider
{
    DECLARE_CLASS(URZ_ConsolePreviewProvider, URZ_ConsoleValueProvider)

public:
    // At most this many rows per preview; later ones are dropped and bLimited set.
    static constexpr int32 MaxRows = 160;
    // A row's label and detail keep at most this many characters.
    static constexpr int32 MaxRowText = 4096;

    URZ_ConsolePreviewProvider() = default;

    // Back to the loading state: no rows, "Loading preview...", not complete, not limited, no player.
    // Then Reset.
    void ResetPreview();
    // Remembers the context's player as the previewing player, then BuildPreview.
    void BeginPreview(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset);
    // Appends a row (texts cut to MaxRowText, no icon); once MaxRows rows exist, adds nothing and sets bLimited.
    void Add(const FString& Label, const FString& Detail, int32 Depth);

    // The events below run a script class's override when it has one, else the native body.
    void Reset();
    void BuildPreview(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset);
    void Update(float DeltaTime);
    FString CompactDetail(const FRZ_ConsoleOption& Option) const;

    // Native bodies: nothing to reset; a finished, empty panel; nothing to advance; the option's Detail.
    virtual void Reset_Implementation() {}
    virtual void BuildPreview_Implementation(const FRZ_ConsoleValueContext& Context, const FRZ_ConsoleOption& Option, UObject* Asset);
    virtual void Update_Implementation(float DeltaTime) {}
    virtual FString CompactDetail_Implementation(const FRZ_ConsoleOption& Option) const { return Option.Detail; }

    // The world of QueryPlayer while that controller is valid and has one, else that of the previewing player.
    UWorld* GetWorld() const override;
    APlayerController* GetPreviewPlayer() const { return PreviewPlayer.Get(); }

    // The panel's heading (a class default).
    FString Title = TEXT("ARGUMENT PREVIEW");
    // The preview is built from the option's asset, which the caller loads and passes to BeginPreview.
    bool bUsesAsset = false;
    // The thumbnail widget class that shows this provider's option pictures.
    TSubclassOf<URZ_ConsoleThumbnail> ThumbnailClass;
    // The panel's status line.
    FString Status;
    // The panel's rows, in display order.
    TArray<FRZ_ConsolePreviewRow> Rows;
    // The preview has finished building.
    bool bComplete = false;
    // Rows were refused because MaxRows was reached.
    bool bLimited = false;

protected:
    // The frame of a one-call preview of the local world: marks the panel complete, sets the status
    // that says what the preview shows, and, inside the trace scope "RZConsole_ValuePreview", has
    // AddRows add the provider's own rows for the context's player and world. Without a live player
    // in a world the panel holds only ("World unavailable", "No preview context"). When AddRows adds
    // nothing, a row says that Value matched nothing here; a limited panel ends with its notice.
    void BuildWorldPreview(const FRZ_ConsoleValueContext& Context, const FString& Value,
                           TFunctionRef<void(UWorld& World, APlayerController& Player)> AddRows);
    // A point in centimetres, with its distance in metres from the previewing player's pawn when
    // there is one: "X 1 | Y 2 | Z 3 cm | 4.5 m away".
    FString PositionText(const FVector& Point) const;
    // Where an actor stands: its root component's location, the origin without one.
    static FVector ActorPosition(const AActor& Actor);

    // The player of the preview being built.
    TWeakObjectPtr<APlayerController> PreviewPlayer;
};
