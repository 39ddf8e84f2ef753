#pragma once

#include "GameFramework/Actor.h"
#include "Math/Color.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APlayerController;
class APawn;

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
};

// A local player's head-up display. Nothing is drawn here; it keeps its owner and the debug
// categories turned on with ShowDebug.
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
    virtual void ShowHUD() { bShowHUD = !bShowHUD; }

    void SetOwner(AActor* NewOwner) override;

    // Adds a text to show at SrcActor (or at Offset when bAbsoluteLocation) for Duration seconds
    // (nothing draws it here: DebugTextList is what would be shown). Unless bSkipOverwriteCheck, a
    // text of the same actor is replaced. The default font is used.
    void AddDebugText(const FString& DebugText, AActor* SrcActor, float Duration, FVector Offset, FVector DesiredOffset, FColor TextColor,
                      bool bSkipOverwriteCheck, bool bAbsoluteLocation, bool bKeepAttachedToActor, float FontScale, bool bDrawShadow);
    void RemoveAllDebugStrings() { DebugTextList.Reset(); }
    TArray<FDebugTextInfo> DebugTextList;

    TObjectPtr<APlayerController> PlayerOwner;
    TArray<FName> DebugDisplay;
    bool bShowHUD = true;
    bool bShowDebugInfo = false;
};
