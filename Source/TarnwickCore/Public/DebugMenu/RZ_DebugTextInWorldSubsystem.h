#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "RZ_SubsystemActor.h"
#include "RZ_SubsystemBackedByRepActor.h"
#include "UObject/WeakObjectPtrTemplates.h"

class AActor;
class APlayerController;

// One line of debug text in the world.
struct FColoredText
{
    FString Text;
    FColor Color = FColor::White;
    // A fixed anchor; unset: above the holder.
    TOptional<FVector> TextLocation;
};

// The lines one holder shows one player this frame, in the order they were added.
struct FTextInWorldData
{
    TWeakObjectPtr<APlayerController> PlayerController;
    TArray<FColoredText> ColoredTexts;
};

// Whose lines an entry holds: one holder's for one player. Every player that writes about a holder
// has an entry of its own, so two players' lines about one actor never mix.
struct FRZ_DebugTextKey
{
    TWeakObjectPtr<AActor> TextHolder;
    TWeakObjectPtr<APlayerController> PlayerController;

    bool operator==(const FRZ_DebugTextKey& Other) const
    {
        return TextHolder == Other.TextHolder && PlayerController == Other.PlayerController;
    }
    friend uint32 GetTypeHash(const FRZ_DebugTextKey& Key)
    {
        return HashCombine(GetTypeHash(Key.TextHolder), GetTypeHash(Key.PlayerController));
    }
};

// Holds the lines added between two of its ticks and hands them, each tick, to the players' HUDs as
// one-frame debug texts stacked above their holders (the newest lowest), spaced by what a few pixels
// are at the camera's distance; then forgets them.
class ARZ_DebugTextInWorldSubsystemActor : public ARZ_SubsystemActor
{
    DECLARE_CLASS(ARZ_DebugTextInWorldSubsystemActor, ARZ_SubsystemActor)

public:
    ARZ_DebugTextInWorldSubsystemActor();

    void Tick(float DeltaSeconds) override;

    // Line spacing (cm) for a camera of that field of view (degrees) at that distance (cm) from the
    // holder over a viewport that many pixels high: what tw.DebugText.DesiredPixelOffset pixels
    // span there, held to 5..100.
    static double LineSpacing(double FOVDegrees, double Distance, double ViewportHeight, double PixelOffset);

    TMap<FRZ_DebugTextKey, FTextInWorldData> DebugTextToDisplay;
};

// Short coloured lines of text in the 3D view for one player, above an actor or at a place attached
// to it, for the frame they were added in (callers add them every frame they want them). Each process
// shows what was added in it; the lines are not replicated.
class URZ_DebugTextInWorldSubsystem : public URZ_SubsystemBackedByRepActor
{
    DECLARE_CLASS(URZ_DebugTextInWorldSubsystem, URZ_SubsystemBackedByRepActor)

public:
    URZ_DebugTextInWorldSubsystem() = default;

    static URZ_DebugTextInWorldSubsystem* Get(const UWorld* World);

    UClass* GetSubsystemActorClass() const override;

    // A line at Location (lifted above the holder's bounds); nothing without the actor, a player or a
    // holder.
    void AddDebugTextInLocation(APlayerController* InPlayerController, AActor* TextHolder, const FVector& Location, const FString& TextToDisplay,
                                FColor TextColor);
    // A line above the holder.
    void AddDebugTextOnTopOfActor(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay, FColor TextColor);

private:
    void AddLine(APlayerController* InPlayerController, AActor* TextHolder, const FString& TextToDisplay, FColor TextColor,
                 TOptional<FVector> Location);
};
