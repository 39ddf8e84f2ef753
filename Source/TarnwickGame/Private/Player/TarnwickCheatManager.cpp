/*
 * Provides console cheats and blueprint calls for one player controller. The god feature calls
 * pass through to the player's cheat component. Saving, loading, teleporting and starting the
 * clock need authority, so each first offers its command text to ForwardToServer and stops if it
 * was sent. Slot and teleport cheats end in Succeed or Fail, which keep the last outcome and send
 * the player a message.
 */
#include "Player/TarnwickCheatManager.h"

#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Player/TarnwickPlayerController.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "RZ_TimeOfDaySubsystem.h"
#include "RZ_TimeOfDaySubsystemActor.h"
#include "Save/RZ_GameSaveLoadObject.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

// The commands that ForwardToServer sends as text use the names registered here, so a renamed
// command has to change in both places.
IMPLEMENT_CLASS(UTarnwickCheatManager)
    .Function("God", &ThisClass::God, FUNC_Exec)
    .Function("LoadGame", &ThisClass::LoadGame, FUNC_Exec, {"SlotName"})
    .Function("SaveGame", &ThisClass::SaveGame, FUNC_Exec, {"SlotName"})
    .Function("TeleportTo", &ThisClass::TeleportTo, FUNC_Exec, {"PlayerName"})
    .Function("DebugStartTime", &ThisClass::DebugStartTime, FUNC_Exec)
    .Function("AreAllGodFeaturesEnabled", &ThisClass::AreAllGodFeaturesEnabled, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsGodFeatureEnabled", &ThisClass::IsGodFeatureEnabled, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Feature"})
    .Function("SetAllGodFeaturesEnabled", &ThisClass::SetAllGodFeaturesEnabled, FUNC_BlueprintCallable, {"bEnabled"})
    .Function("SetGodFeatureEnabled", &ThisClass::SetGodFeatureEnabled, FUNC_BlueprintCallable, {"Feature", "bEnabled"})
    .Function("GetCharacter", &ThisClass::GetCharacter, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Event("OnPlayerPawnChanged", &ThisClass::OnPlayerPawnChanged_Implementation, FUNC_BlueprintEvent, {"OldPawn", "NewPawn"});

void UTarnwickCheatManager::InitCheatManager()
{
    Super::InitCheatManager();
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOuterAPlayerController()))
    {
        // The weak lambda is skipped once this object is gone, which makes capturing this
        // acceptable. The event is raised by name so that a blueprint override is reached.
        PawnChangedHandle = Controller->OnPossessedPawnChanged.AddWeakLambda(
            this, [this](APawn* OldPawn, APawn* NewPawn) { ProcessEventWithArgs(this, TEXT("OnPlayerPawnChanged"), OldPawn, NewPawn); });
    }
}

void UTarnwickCheatManager::BeginDestroy()
{
    if (ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOuterAPlayerController()))
    {
        Controller->OnPossessedPawnChanged.Remove(PawnChangedHandle);
    }
    Super::BeginDestroy();
}

// Looked up again on each call instead of being cached. With no component, the setters below do
// nothing and the queries answer false.
URZ_PlayerCheatComponent* UTarnwickCheatManager::GetCheatComponent() const
{
    return URZ_PlayerCheatComponent::ForPlayer(GetOuterAPlayerController());
}

void UTarnwickCheatManager::God()
{
    if (URZ_PlayerCheatComponent* Component = GetCheatComponent()) Component->ToggleAllGodFeatures();
}

bool UTarnwickCheatManager::AreAllGodFeaturesEnabled() const
{
    const URZ_PlayerCheatComponent* Component = GetCheatComponent();
    return Component && Component->AreAllGodFeaturesEnabled();
}

bool UTarnwickCheatManager::IsGodFeatureEnabled(ERZ_GodFeature Feature) const
{
    const URZ_PlayerCheatComponent* Component = GetCheatComponent();
    return Component && Component->IsGodFeatureEnabled(Feature);
}

void UTarnwickCheatManager::SetAllGodFeaturesEnabled(bool bEnabled)
{
    if (URZ_PlayerCheatComponent* Component = GetCheatComponent()) Component->SetAllGodFeaturesEnabled(bEnabled);
}

void UTarnwickCheatManager::SetGodFeatureEnabled(ERZ_GodFeature Feature, bool bEnabled)
{
    if (URZ_PlayerCheatComponent* Component = GetCheatComponent()) Component->SetGodFeatureEnabled(Feature, bEnabled);
}

// Null when there is no controller or pawn, and also when the pawn is not a character.
ACharacter* UTarnwickCheatManager::GetCharacter() const
{
    const APlayerController* Controller = GetOuterAPlayerController();
    return Controller ? Cast<ACharacter>(Controller->GetPawn()) : nullptr;
}

UCheatManagerExtension* UTarnwickCheatManager::K2_GetCheatManagerExtension(UClass* CheatManagerExtensionClass) const
{
    // A null class or one that is not a cheat extension gives null here instead of reaching the
    // search.
    if (!CheatManagerExtensionClass || !CheatManagerExtensionClass->IsChildOf(UCheatManagerExtension::StaticClass())) return nullptr;
    return FindCheatManagerExtension(CheatManagerExtensionClass);
}

// True means the command went to the server and the caller must return without acting. False means
// carry on locally, either because this side has authority or because the controller is missing or
// of another class.
bool UTarnwickCheatManager::ForwardToServer(const FString& Command)
{
    ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(GetOuterAPlayerController());
    if (!Controller || Controller->HasAuthority()) return false;
    Controller->ServerCheat(Command);
    return true;
}

// An empty output clears the failure flag and the last result but sends no message; RunSlotCheat
// ends this way.
void UTarnwickCheatManager::Succeed(const FString& Output)
{
    bLastCheatFailed = false;
    LastCheatResult = Output;
    if (APlayerController* Controller = GetOuterAPlayerController(); Controller && !Output.IsEmpty()) Controller->ClientMessage(Output);
}

// Returns void so that a cheat can leave with "return Fail(...)". The message is stored and logged
// even when there is no controller to show it to.
void UTarnwickCheatManager::Fail(const FString& Message)
{
    bLastCheatFailed = true;
    LastCheatResult = Message;
    UE_LOG(LogTarnwickCheatManager, Warning, TEXT("%s"), *Message);
    if (APlayerController* Controller = GetOuterAPlayerController()) Controller->ClientMessage(Message);
}

void UTarnwickCheatManager::LoadGame(const FString& SlotName)
{
    RunSlotCheat(SlotName, false);
}

void UTarnwickCheatManager::SaveGame(const FString& SlotName)
{
    RunSlotCheat(SlotName, true);
}

// Shared body of both slot cheats. On a client, SaveGame with slot "slot1" becomes the text
// "SaveGame slot1" and nothing is written locally. On the server the name is checked before any
// save object is created from it.
void UTarnwickCheatManager::RunSlotCheat(const FString& SlotName, bool bSave)
{
    if (ForwardToServer(FString::Printf(TEXT("%s %s"), bSave ? TEXT("SaveGame") : TEXT("LoadGame"), *SlotName))) return;
    // The name becomes a folder and a file below the save directory: one safe component only.
    if (!RZ_SaveUtilities::IsSafePathComponent(SlotName)) return Fail(FString::Printf(TEXT("Invalid save slot name: \"%s\"."), *SlotName));
    UWorld* World = GetWorld();
    URZ_SaveSubsystem* Saves = URZ_SaveSubsystem::Get();
    if (!World || !Saves) return Fail(TEXT("Save system is unavailable."));
    FRZ_SaveFileInfo Info;
    Info.Name = SlotName;
    URZ_SaveLoadObject* Save = NewGameSaveLoadObject(Saves, World, Info, URZ_GameSaveLoadObject::StaticClass(), nullptr);
    if (!Save) return Fail(TEXT("Could not create the save object."));
    // Must be set before Save or Load runs, since it names the level they work on: the persistent
    // one.
    Save->LevelToSerialize = World->PersistentLevel.Get();
    if (bSave)
    {
        Save->Save();
    }
    else
    {
        // Loading is synchronous: whatever is saved after this call sees the loaded world.
        Save->Load();
    }
    Succeed(FString());
}

// Moves the caller's pawn to another player's pawn. The server does the search because a client
// does not have the other players' controllers.
void UTarnwickCheatManager::TeleportTo(const FString& PlayerName)
{
    if (ForwardToServer(FString::Printf(TEXT("TeleportTo %s"), *PlayerName))) return;
    APlayerController* Own = GetOuterAPlayerController();
    APawn* OwnPawn = Own ? Own->GetPawn() : nullptr;
    if (!OwnPawn) return Fail(TEXT("No controlled pawn to teleport."));
    UWorld* World = GetWorld();
    // Without a world the list is empty, and the call ends in the message that no such player
    // exists.
    for (APlayerController* Other : World ? World->GetPlayerControllers() : TArray<APlayerController*>())
    {
        const APlayerState* State = Other ? Other->PlayerState.Get() : nullptr;
        // Case is ignored, so "bob" finds "Bob". The first match decides: if two players share a
        // name, the later one is not tried, even when the first has no pawn.
        if (!State || !State->GetPlayerName().Equals(PlayerName, ESearchCase::IgnoreCase)) continue;
        const APawn* Target = Other->GetPawn();
        if (!Target) return Fail(TEXT("The target player has no pawn."));
        // Keeps the caller's own rotation. The last two arguments mean that this is a real move
        // and not a test, and that the check for blocking geometry at the destination is skipped,
        // since the target pawn already stands there.
        if (!OwnPawn->TeleportTo(Target->GetActorLocation(), OwnPawn->GetActorRotation(), false, true))
        {
            return Fail(TEXT("Could not teleport to the target player."));
        }
        return Succeed(FString::Printf(TEXT("Teleporting to %s"), *State->GetPlayerName()));
    }
    Fail(FString::Printf(TEXT("No player named %s."), *PlayerName));
}

// Each lookup depends on the one before, so a missing world, subsystem or clock actor ends the
// command with no effect and no message.
void UTarnwickCheatManager::DebugStartTime()
{
    if (ForwardToServer(TEXT("DebugStartTime"))) return;
    UWorld* World = GetWorld();
    URZ_TimeOfDaySubsystem* TimeOfDay = World ? World->GetSubsystem<URZ_TimeOfDaySubsystem>() : nullptr;
    ARZ_TimeOfDaySubsystemActor* Clock = TimeOfDay ? TimeOfDay->GetTimeOfDayActor() : nullptr;
    if (Clock) Clock->StartTime();
}
