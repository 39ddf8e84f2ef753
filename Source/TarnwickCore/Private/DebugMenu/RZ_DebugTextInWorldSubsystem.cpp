#include "DebugMenu/RZ_DebugTextInWorldSubsystem.h"

#include "Camera/PlayerCameraManager.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "System/TarnwickDebugConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(ARZ_DebugTextInWorldSubsystemActor);

IMPLEMENT_CLASS(URZ_DebugTextInWorldSubsystem)
    .Function("AddDebugTextInLocation", &ThisClass::AddDebugTextInLocation, FUNC_BlueprintCallable,
              {"InPlayerController", "TextHolder", "Location", "TextToDisplay", "TextColor"})
    .Function("AddDebugTextOnTopOfActor", &ThisClass::AddDebugTextOnTopOfActor, FUNC_BlueprintCallable,
              {"InPlayerController", "TextHolder", "TextToDisplay", "TextColor"});

namespace
{
FVector2D ViewportSizeOf(const APlayerController& Controller)
{
    const ULocalPlayer* Player = Controller.GetLocalPlayer();
    FVector2D Size(0.0, 0.0);
    if (Player && Player->ViewportClient) Player->ViewportClient->GetViewportSize(Size);
    return Size;
}
}

ARZ_DebugTextInWorldSubsystemActor::ARZ_DebugTextInWorldSubsystemActor()
{
    PrimaryActorTick.bCanEverTick = true;
}

double ARZ_DebugTextInWorldSubsystemActor::LineSpacing(double FOVDegrees, double Distance, double ViewportHeight, double PixelOffset)
{
    // 0.008726646 is pi / 360: the half angle of the view in radians.
    const double Spacing = FMath::Tan(FOVDegrees * 0.008726646) * 2.0 * Distance / ViewportHeight * PixelOffset;
    return FMath::Clamp(Spacing, 5.0, 100.0);
}

void ARZ_DebugTextInWorldSubsystemActor::Tick(float DeltaSeconds)
{
    Super::Tick(DeltaSeconds);
    if (DebugTextToDisplay.IsEmpty()) return;
    const double Threshold = TarnwickDebugCVars::DebugTextDistanceRenderThreshold.GetValueOnGameThread();
    const double PixelOffset = TarnwickDebugCVars::DebugTextDesiredPixelOffset.GetValueOnGameThread();
    for (const auto& [Key, Data] : DebugTextToDisplay)
    {
        APlayerController* Controller = Data.PlayerController.Get();
        AActor* Holder = Key.TextHolder.Get();
        if (!IsValid(Controller) || !IsValid(Holder)) continue;
        AHUD* HUD = Controller->GetHUD();
        if (!IsValid(HUD)) continue;

        FVector ViewLocation;
        FRotator ViewRotation;
        Controller->GetPlayerViewPoint(ViewLocation, ViewRotation);
        const FVector HolderLocation = Holder->GetRootComponent() ? Holder->GetActorLocation() : FVector::ZeroVector;
        const double Distance = FVector::Dist(ViewLocation, HolderLocation);
        if (Distance > Threshold) continue;
        const double FOV = IsValid(Controller->PlayerCameraManager.Get()) ? Controller->PlayerCameraManager->GetFOVAngle() : 90.0;
        const FVector2D Viewport = ViewportSizeOf(*Controller);
        if (Viewport.Y == 0.0) continue;
        const double Spacing = LineSpacing(FOV, Distance, Viewport.Y, PixelOffset);

        const FBox Bounds = Holder->GetComponentsBoundingBox(false);
        const FVector Origin = Bounds.IsValid ? Bounds.GetCenter() : HolderLocation;
        const double HalfHeight = Bounds.IsValid ? Bounds.GetExtent().Z : 0.0;
        const double Lift = HalfHeight * 0.5 + Distance * 0.1;
        // Looking (almost) straight up or down, the lines stack along world X instead of up.
        const FVector ViewDirection = ViewRotation.Quaternion().GetForwardVector();
        const FVector Stack = FMath::Abs(ViewDirection | FVector(0.0, 0.0, 1.0)) > 0.8 ? FVector(1.0, 0.0, 0.0) : FVector(0.0, 0.0, 1.0);

        int32 Line = 0;
        for (int32 Index = Data.ColoredTexts.Num() - 1; Index >= 0; --Index, ++Line)
        {
            const FColoredText& Text = Data.ColoredTexts[Index];
            const FVector Anchor = Text.TextLocation.IsSet() ? *Text.TextLocation : Origin;
            const FVector Position = FVector(Anchor.X, Anchor.Y, Anchor.Z + Lift) + Stack * (Line * Spacing);
            HUD->AddDebugText(Text.Text, Holder, DeltaSeconds, Position, Position, Text.Color, /*bSkipOverwriteCheck=*/true,
                              /*bAbsoluteLocation=*/true, /*bKeepAttachedToActor=*/true, /*FontScale=*/1.0f, /*bDrawShadow=*/true);
        }
    }
    DebugTextToDisplay.Empty(DebugTextToDisplay.Num());
}

URZ_DebugTextInWorldSubsystem* URZ_DebugTextInWorldSubsystem::Get(const UWorld* World)
{
    return World ? World->GetSubsystem<URZ_DebugTextInWorldSubsystem>() : nullptr;
}

UClass* URZ_DebugTextInWorldSubsystem::GetSubsystemActorClass() const
{
    return ARZ_DebugTextInWorldSubsystemActor::StaticClass();
}

void URZ_DebugTextInWorldSubsystem::AddDebugTextInLocation(APlayerController* InPlayerController, AActor* TextHolder, const FVector& Location,
                                                           const FString& TextToDisplay, FColor TextColor)
{
    AddLine(InPlayerController, TextHolder, TextToDisplay, TextColor, Location);
}

void URZ_DebugTextInWorldSubsystem::AddDebugTextOnTopOfActor(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay,
                                                             FColor TextColor)
{
    AddLine(InPlayerController, TextHolder, TextToDisplay, TextColor, NullOpt);
}

void URZ_DebugTextInWorldSubsystem::AddLine(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay, FColor TextColor,
                                            TOptional<FVector> Location)
{
    ARZ_DebugTextInWorldSubsystemActor* Actor = Cast<ARZ_DebugTextInWorldSubsystemActor>(GetActor());
    if (!IsValid(Actor) || Actor->IsActorBeingDestroyed() || !InPlayerController || !TextHolder) return;
    FTextInWorldData& Data = Actor->DebugTextToDisplay.FindOrAdd(FRZ_DebugTextKey{TextHolder, InPlayerController});
    if (!Data.PlayerController.IsValid()) Data.PlayerController = InPlayerController;
    Data.ColoredTexts.Add(FColoredText{TextToDisplay, TextColor, Location});
}
