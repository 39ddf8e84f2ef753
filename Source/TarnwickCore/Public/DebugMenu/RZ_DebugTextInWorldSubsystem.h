#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Subsystems/WorldSubsystem.h"

class AActor;
class APlayerController;

// World-space debug texts for one player: each text is a record of that player's HUD, held by a
// text-holder actor (one record per holder, replaced by each later text of the holder), drawn for one
// drawing of the HUD, so a caller that keeps a text on screen adds it each frame.
class URZ_DebugTextInWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(URZ_DebugTextInWorldSubsystem, UWorldSubsystem)

public:
    URZ_DebugTextInWorldSubsystem() = default;

    static URZ_DebugTextInWorldSubsystem* Get(const UWorld* World);

    // Shows TextToDisplay at Location for the player, in TextColor, held by TextHolder; nothing when the
    // player controller, its HUD or the holder is missing.
    void AddDebugTextInLocation(APlayerController* InPlayerController, AActor* TextHolder, const FVector& Location, const FString& TextToDisplay,
                                FColor TextColor);
    // The same, kept above the holder as it moves instead of at a fixed location.
    void AddDebugTextOnTopOfActor(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay, FColor TextColor);
};
