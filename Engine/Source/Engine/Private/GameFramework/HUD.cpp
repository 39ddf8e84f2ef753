/*
 * Keeps a player's debug display: the set of debug types that are switched on and a list of timed
 * texts attached to actors. PostRender ages the texts and, when debug output is on, broadcasts to
 * OnShowDebugInfo so that listeners can draw on the canvas. Tick takes over the ageing when no
 * draw has happened since the last tick, and bDrawnSinceTick keeps the two from both charging the
 * same time.
 */
#include "GameFramework/HUD.h"

#include "Engine/Canvas.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(AHUD)
    .Property("PlayerOwner", &ThisClass::PlayerOwner, CPF_Transient)
    .Property("DebugDisplay", &ThisClass::DebugDisplay, CPF_Config)
    .Property("bShowHUD", &ThisClass::bShowHUD, CPF_None)
    .Function("ShowDebug", &ThisClass::ShowDebug, FUNC_Exec, {{"DebugType", "None"}})
    .Function("ShowHUD", &ThisClass::ShowHUD, FUNC_Exec)
    .Config("Game");

AHUD::AHUD()
{
    bHidden = true;
    PrimaryActorTick.bCanEverTick = true;
    PrimaryActorTick.TickGroup = TG_DuringPhysics;
}

void AHUD::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    const bool bDrawn = bDrawnSinceTick;
    bDrawnSinceTick = false;
    if (bDrawn) return;
    const UWorld* World = GetWorld();
    const uint64 Frame = World ? World->GetFrameCounter() : 0;
    // The loop runs backwards so that RemoveAt does not shift an entry that is still to be
    // visited.
    for (int32 Index = DebugTextList.Num() - 1; Index >= 0; --Index)
    {
        FDebugTextInfo& Text = DebugTextList[Index];
        // A text added in this frame is not charged for time that passed before it existed.
        // Without a world Frame is 0 and no text ages.
        if (Text.AddedFrame >= Frame) continue;
        Text.TimeRemaining -= DeltaSeconds;
        if (Text.TimeRemaining <= 0.0f) DebugTextList.RemoveAt(Index);
    }
}

APlayerController* AHUD::GetOwningPlayerController() const
{
    return PlayerOwner;
}

APawn* AHUD::GetOwningPawn() const
{
    return PlayerOwner ? PlayerOwner->GetPawn() : nullptr;
}

void AHUD::SetOwner(AActor* NewOwner)
{
    Super::SetOwner(NewOwner);
    PlayerOwner = Cast<APlayerController>(NewOwner);
}

void AHUD::ShowDebug(FName DebugType)
{
    if (DebugType.IsNone())
    {
        DebugDisplay.Empty();
        bShowDebugInfo = false;
        return;
    }
    // Naming a type that is already shown switches it off, and the flag follows the set, so
    // removing the last type turns debug output off.
    if (DebugDisplay.Contains(DebugType)) DebugDisplay.Remove(DebugType);
    else DebugDisplay.Add(DebugType);
    bShowDebugInfo = DebugDisplay.Num() > 0;
}

bool AHUD::ShouldDisplayDebug(FName DebugType) const
{
    return bShowDebugInfo && DebugDisplay.Contains(DebugType);
}

FOnShowDebugInfo AHUD::OnShowDebugInfo;

void AHUD::PostRender(UCanvas* Canvas)
{
    bDrawnSinceTick = true;
    ExpireDebugTexts(GetWorld() ? GetWorld()->GetDeltaSeconds() : 0.0f);
    if (!Canvas || !bShowDebugInfo) return;
    float YL = FDisplayDebugManager::LineHeight;
    float YPos = 50.0f;
    ShowDebugInfo(Canvas, YL, YPos);
}

void AHUD::ShowDebugInfo(UCanvas* Canvas, float& YL, float& YPos)
{
    Canvas->DisplayDebugManager.Initialize(Canvas, FVector2D(4.0, YPos));
    OnShowDebugInfo.Broadcast(this, Canvas, FDebugDisplayInfo(DebugDisplay), YL, YPos);
}

void AHUD::ExpireDebugTexts(float DeltaSeconds)
{
    for (int32 Index = DebugTextList.Num() - 1; Index >= 0; --Index)
    {
        FDebugTextInfo& Text = DebugTextList[Index];
        Text.TimeRemaining -= DeltaSeconds;
        // With 0.5 s left and frames of 0.2 s, a text goes to 0.3, 0.1 and then -0.1, so the third
        // pass removes it.
        if (Text.TimeRemaining <= 0.0f) DebugTextList.RemoveAt(Index);
    }
}

void AHUD::AddDebugText(const FString& DebugText, AActor* SrcActor, float Duration, FVector Offset, FVector DesiredOffset, FColor TextColor,
                        bool bSkipOverwriteCheck, bool bAbsoluteLocation, bool bKeepAttachedToActor, float FontScale, bool bDrawShadow)
{
    FDebugTextInfo Info;
    Info.SrcActor = SrcActor;
    Info.SrcActorOffset = Offset;
    Info.SrcActorDesiredOffset = DesiredOffset;
    Info.DebugText = DebugText;
    Info.TimeRemaining = Duration;
    Info.Duration = Duration;
    Info.TextColor = TextColor;
    Info.bAbsoluteLocation = bAbsoluteLocation;
    Info.bKeepAttachedToActor = bKeepAttachedToActor;
    Info.bDrawShadow = bDrawShadow;
    Info.FontScale = FontScale;
    Info.AddedFrame = GetWorld() ? GetWorld()->GetFrameCounter() : 0;
    // Unless the check is skipped, the new text replaces the first entry with the same actor,
    // timer included. Texts without an actor share one place in the same way.
    if (!bSkipOverwriteCheck)
    {
        for (FDebugTextInfo& Existing : DebugTextList)
        {
            if (Existing.SrcActor.Get() != SrcActor) continue;
            Existing = Info;
            return;
        }
    }
    DebugTextList.Add(Info);
}
