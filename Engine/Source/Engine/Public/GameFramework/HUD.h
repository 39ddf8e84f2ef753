#pragma once

#include "GameFramework/Actor.h"
#include "Math/Color.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class APawn;
class FDebugDisplayInfo;
class UCanvas;
class AHUD;

// Told when a HUD shows its debug display: the HUD, the canvas to write on, the categories shown, the
// line height and the place of the next line (both passed on from one listener to the next).
DECLARE_MULTICAST_DELEGATE_FiveParams(FOnShowDebugInfo, AHUD* /*HUD*/, UCanvas* /*Canvas*/, const FDebugDisplayInfo& /*DisplayInfo*/,
                                      float& /*YL*/, float& /*YPos*/);

// A text shown in the world by a HUD (AHUD::AddDebugText), at an actor or at a place.
struct FDebugTextInfo
{
    TWeakObjectPtr<AActor> SrcActor;
    FVector SrcActorOffset = FVector::ZeroVector;
    FVector SrcActorDesiredOffset = FVector::ZeroVector;
    FString DebugText;
    float TimeRemaining = 0.0f;
    float Duration = 0.0f;
    FColor TextColor = FColor::White;
    bool bAbsoluteLocation = false;
    bool bKeepAttachedToActor = true;
    bool bDrawShadow = false;
    float FontScale = 1.0f;
    // The world frame it was added in.
    uint64 AddedFrame = 0;
};

// A local player's head-up display. Nothing is rendered here; it keeps its owner and the debug
// categories turned on with ShowDebug, and its debug display writes on the canvas it is given.
class AHUD : public AActor
{
    DECLARE_CLASS(AHUD, AActor)

public:
    AHUD();

    APlayerController* GetOwningPlayerController() const;
    APawn* GetOwningPawn() const;
    // Toggles a debug category ("None" or no name clears them all).
    virtual void ShowDebug(FName DebugType);
    bool ShouldDisplayDebug(FName DebugType) const;
    // The end of a frame's drawing: the debug texts whose time ran out go (one of no duration was shown
    // for the frame before), then, with a debug category on, the debug display is written on Canvas.
    virtual void PostRender(UCanvas* Canvas);
    // Every listener of OnShowDebugInfo told of the categories shown, the lines written on Canvas.
    virtual void ShowDebugInfo(UCanvas* Canvas, float& YL, float& YPos);
    // Raised for every HUD showing its debug display (process-wide; listeners bind weakly).
    static FOnShowDebugInfo OnShowDebugInfo;
    virtual void ShowHUD() { bShowHUD = !bShowHUD; }

    void SetOwner(AActor* NewOwner) override;

    // Adds a text to show at SrcActor (or at Offset when bAbsoluteLocation) for Duration seconds
    // (nothing draws it here: DebugTextList is what would be shown). Unless bSkipOverwriteCheck, a
    // text of the same actor is replaced. The default font is used.
    void AddDebugText(const FString& DebugText, AActor* SrcActor, float Duration, FVector Offset, FVector DesiredOffset, FColor TextColor,
                      bool bSkipOverwriteCheck, bool bAbsoluteLocation, bool bKeepAttachedToActor, float FontScale, bool bDrawShadow);
    void RemoveAllDebugStrings() { DebugTextList.Reset(); }
    // Counts the texts' time down by DeltaSeconds and drops those with none left.
    void ExpireDebugTexts(float DeltaSeconds);
    // A HUD that no viewport drew since its last tick (a headless game) counts down there, by the
    // frame's time, the texts of the frames before, so that they go as a drawn HUD's would.
    void Tick(float DeltaSeconds) override;
    TArray<FDebugTextInfo> DebugTextList;

    TObjectPtr<APlayerController> PlayerOwner;
    TArray<FName> DebugDisplay;
    bool bShowHUD = true;
    bool bShowDebugInfo = false;

private:
    bool bDrawnSinceTick = false;
};
