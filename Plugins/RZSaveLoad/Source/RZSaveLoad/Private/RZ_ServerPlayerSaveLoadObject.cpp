/*
 * Saves and restores one player on the server: the player state, its controller and its pawn.
 * InitializeFrom has to bind a valid state and pawn before SaveData or LoadData runs. Saving notes
 * each object's GUID in a SaveGame property and writes the objects into SerializedData; loading
 * passes those GUIDs, together with the live objects, to LoadExistingObject.
 */
#include "RZ_ServerPlayerSaveLoadObject.h"

#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "RZSaveLoadLog.h"
#include "RZ_ObjectFlag.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveSubsystem.h"
#include "UObject/ReflectionBuilder.h"

// The GUIDs are marked SaveGame because loading needs them again, while the object references are
// transient as they only mean something in the running session.
IMPLEMENT_CLASS(URZ_ServerPlayerSaveLoadObject)
    .Property("CharacterGUID", &ThisClass::CharacterGUID, CPF_SaveGame)
    .Property("PlayerStateGUID", &ThisClass::PlayerStateGUID, CPF_SaveGame)
    .Property("PlayerControllerGUID", &ThisClass::PlayerControllerGUID, CPF_SaveGame)
    .Property("PlayerState", &ThisClass::PlayerState, CPF_Transient)
    .Property("Pawn", &ThisClass::Pawn, CPF_Transient);

void URZ_ServerPlayerSaveLoadObject::Initialize(UObject* WorldContextObject, const FString& SlotName,
                                                URZ_SaveLoadObject* InParentSaveLoadObject, const FString& InFolderName)
{
    // The base class gets an empty folder name and FolderName is set after the call, so
    // InFolderName has no effect and the base cannot overwrite the fixed name.
    Super::Initialize(WorldContextObject, SlotName, InParentSaveLoadObject, FString());
    FolderName = RZ_SaveLoadFieldNames::ServerPlayerData;
}

// A refused call changes nothing, so an earlier binding stays in place.
void URZ_ServerPlayerSaveLoadObject::InitializeFrom(APlayerState* InPlayerState, APawn* InPawn)
{
    if (!IsValid(InPlayerState) || !IsValid(InPawn))
    {
        UE_LOG(LogRZ_SaveLoad, Error, TEXT("InitializeFrom: InPlayerState or InPawn is not valid."));
        return;
    }
    if (!InPlayerState->HasAuthority())
    {
        UE_LOG(LogRZ_SaveLoad, Error, TEXT("InitializeFrom: InPlayerState does not have authority."));
        return;
    }
    PlayerState = InPlayerState;
    Pawn = InPawn;
}

int32 URZ_ServerPlayerSaveLoadObject::GetSavedObjectKinds() const
{
    return static_cast<int32>(ERZ_ObjectFlag::PlayerObjects);
}

void URZ_ServerPlayerSaveLoadObject::SaveData()
{
    APlayerState* State = PlayerState.Get();
    if (!IsValid(State))
    {
        UE_LOG(LogRZ_SaveLoad, Error, TEXT("SavePlayerData: PlayerController is not valid. Run InitializeFrom first."));
        return;
    }
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    APlayerController* Controller = State->GetPlayerController();
    // The pawn is the one the player state holds at the time of saving, which may differ from the
    // one bound by InitializeFrom.
    APawn* StatePawn = State->GetPawn();
    if (Subsystem)
    {
        PlayerStateGUID = Subsystem->FindOrAddGuidByObject(State);
        // A missing controller or pawn resets its GUID, so one left from an earlier save is not
        // written again.
        PlayerControllerGUID = IsValid(Controller) ? Subsystem->FindOrAddGuidByObject(Controller) : FGuid();
        CharacterGUID = IsValid(StatePawn) ? Subsystem->FindOrAddGuidByObject(StatePawn) : FGuid();
    }
    SaveObjectToJson(State, SerializedData);
    SaveObjectToJson(Controller, SerializedData);
    SaveObjectToJson(StatePawn, SerializedData);
}

void URZ_ServerPlayerSaveLoadObject::LoadData()
{
    APlayerState* State = PlayerState.Get();
    APawn* BoundPawn = Pawn.Get();
    if (!IsValid(State) || !IsValid(BoundPawn))
    {
        UE_LOG(LogRZ_SaveLoad, Error, TEXT("LoadPlayerData: PlayerState or Pawn is not valid. Run InitializeFrom first."));
        ReportFailure(TEXT("Cannot restore player data without a valid PlayerState and Pawn."));
        return;
    }
    LoadExistingObject(PlayerStateGUID, State);
    if (APlayerController* Controller = State->GetPlayerController(); IsValid(Controller))
    {
        LoadExistingObject(PlayerControllerGUID, Controller);
    }
    else
    {
        // The failure is reported, but the pawn below is still restored.
        ReportFailure(TEXT("Cannot restore player data without the player's controller."));
    }
    LoadExistingObject(CharacterGUID, BoundPawn);
}
