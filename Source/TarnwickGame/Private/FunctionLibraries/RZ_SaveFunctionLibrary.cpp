/*
 * Finds the save object of a player and reads or sets its initialised flag. GetLocalPlayerData
 * walks from controller to player state to save component to save object, and the other two
 * methods go through it, so a gap anywhere in that chain reaches them as null. No state is kept
 * here; the flag lives in the save object.
 */
#include "FunctionLibraries/RZ_SaveFunctionLibrary.h"

#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "RZ_PlayerSaveComponent.h"
#include "Save/RZ_GameLocalPlayerSaveLoadObject.h"
#include "UObject/ReflectionBuilder.h"

URZ_GameLocalPlayerSaveLoadObject* URZ_SaveFunctionLibrary::GetLocalPlayerData(const APlayerController* InPlayerController)
{
    if (!IsValid(InPlayerController)) return nullptr;
    const APlayerState* PlayerState = InPlayerController->PlayerState.Get();
    if (!IsValid(PlayerState)) return nullptr;
    const URZ_PlayerSaveComponent* SaveComponent = PlayerState->FindComponentByClass<URZ_PlayerSaveComponent>();
    if (!IsValid(SaveComponent)) return nullptr;
    // LocalPlayerData may hold another save type, in which case the cast gives null like any
    // missing link.
    URZ_GameLocalPlayerSaveLoadObject* Data = Cast<URZ_GameLocalPlayerSaveLoadObject>(SaveComponent->LocalPlayerData.Get());
    return IsValid(Data) ? Data : nullptr;
}

// False means either that the flag is unset or that no save object could be reached; callers can't
// tell which.
bool URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(const APlayerController* InPlayerController)
{
    const URZ_GameLocalPlayerSaveLoadObject* Data = GetLocalPlayerData(InPlayerController);
    return Data && Data->LocalPlayerInitialized;
}

// Sets the flag in memory and writes no save itself. Without a save object it silently does
// nothing, and IsLocalPlayerInitialized stays false.
void URZ_SaveFunctionLibrary::MarkLocalPlayerInitialized(const APlayerController* InPlayerController)
{
    if (URZ_GameLocalPlayerSaveLoadObject* Data = GetLocalPlayerData(InPlayerController)) Data->LocalPlayerInitialized = true;
}

IMPLEMENT_CLASS(URZ_SaveFunctionLibrary)
    .Function("GetLocalPlayerData", &URZ_SaveFunctionLibrary::GetLocalPlayerData, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InPlayerController"})
    .Function("IsLocalPlayerInitialized", &URZ_SaveFunctionLibrary::IsLocalPlayerInitialized, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"InPlayerController"})
    .Function("MarkLocalPlayerInitialized", &URZ_SaveFunctionLibrary::MarkLocalPlayerInitialized, FUNC_BlueprintCallable, {"InPlayerController"});
