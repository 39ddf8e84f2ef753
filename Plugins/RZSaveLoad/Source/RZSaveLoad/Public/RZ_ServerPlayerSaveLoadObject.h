#pragma once

#include "CoreMinimal.h"
#include "RZ_SaveLoadObject.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class APawn;
class APlayerState;

// The host's save of one player inside a world save: the player state, its player controller and
// pawn with their components and sub-objects. Its file lies in "ServerPlayerData" below the world
// save's folder and is named after the player's network identity.
class URZ_ServerPlayerSaveLoadObject : public URZ_SaveLoadObject
{
    DECLARE_CLASS(URZ_ServerPlayerSaveLoadObject, URZ_SaveLoadObject)

public:
    URZ_ServerPlayerSaveLoadObject() = default;

    // As the base with an empty folder name; the folder then is "ServerPlayerData".
    void Initialize(UObject* WorldContextObject, const FString& SlotName, URZ_SaveLoadObject* InParentSaveLoadObject,
                    const FString& InFolderName) override;
    // Binds the live player state (which must have authority) and pawn.
    void InitializeFrom(APlayerState* InPlayerState, APawn* InPawn);
    int32 GetSavedObjectKinds() const override;
    void SaveData() override;
    // Applies the saved records to the bound player state, its controller and the bound pawn.
    void LoadData() override;

    FGuid CharacterGUID;
    FGuid PlayerStateGUID;
    FGuid PlayerControllerGUID;
    TObjectPtr<APlayerState> PlayerState;
    TWeakObjectPtr<APawn> Pawn;
};
