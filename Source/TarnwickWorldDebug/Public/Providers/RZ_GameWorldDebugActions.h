#pragma once

// The game's debugger actions: fast travel to a point picked on the map, and the generation preview.

#include "Capture/RZ_WorldDebugServices.h"
#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"

class URZ_WorldDebugGeneration;

class URZ_GameWorldDebugActions : public URZ_WorldDebugActionProvider
{
    DECLARE_CLASS(URZ_GameWorldDebugActions, URZ_WorldDebugActionProvider)

public:
    URZ_GameWorldDebugActions() = default;

    // Fast travel (RZ_GameWorldDebugTravel.cpp).

    // An authoritative controller with a pawn and a fast-travel component.
    bool CanQuickTravel(APlayerController* Controller) const override;
    // Finds a place to stand at the map position (a loaded floor, else the main voxel world's terrain,
    // queried asynchronously) and hands it to the controller's fast-travel component. Answers false
    // (OnDone uncalled) when the controller cannot travel; otherwise OnDone is called once, at once
    // or when the terrain query ends, also when the query is dropped before it ends.
    bool RequestQuickTravel(APlayerController* Controller, const FVector2D& Destination, bool bSkipLoading,
                            TFunction<void(bool bSuccess, const FString& Message)> OnDone) override;

    // End of fast travel.

    // Generation preview (RZ_GameWorldDebugGeneration.cpp).

    // The preview option that the front end sets (0 or 1), mirrored into the controller.
    int32 GetGenerationOption() const override;
    void SetGenerationOption(int32 Option) override;
    // Makes the preview controller on first use.
    void StartGeneration() override;
    // The controller's status; the unavailable status while there is no controller.
    FRZ_WorldDebugGenerationStatus GetGenerationStatus() const override;
    // Tears the preview down with the world.
    void Deinitialize() override;

    bool bPreviewOption = false;
    TObjectPtr<URZ_WorldDebugGeneration> Generation;

    // End of the generation preview.
};
