#include "Save/RZ_GameSaveLoadObject.h"

#include "Data/Characters/Identity/RZ_TovelkIdentityLibraryState.h"
#include "Data/Characters/Identity/RZ_TovelkIdentitySubsystem.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "RZ_SubsystemActor.h"
#include "TarnwickGameLog.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"
#include "RZ_PlayerSaveComponent.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "Save/RZ_DepartedPlayerFiles.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

IMPLEMENT_CLASS(URZ_GameSaveLoadObject)
    .Property("MaxDepartedStrangers", &ThisClass::MaxDepartedStrangers, CPF_Config)
    .Config("Game");

namespace
{
const UGameInstance* GameInstanceOfContext(UObject* WorldContextObject)
{
    if (const UGameInstance* GameInstance = Cast<UGameInstance>(WorldContextObject)) return GameInstance;
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetGameInstance() : nullptr;
}
}

FString URZ_GameSaveLoadObject::JoinWorldFolder(const FString& WorldName, const FString& SlotName)
{
    if (WorldName.IsEmpty()) return SlotName;
    if (WorldName.EndsWith(TEXT("/")) || WorldName.EndsWith(TEXT("\\"))) return WorldName + SlotName;
    return WorldName + TEXT("/") + SlotName;
}

void URZ_GameSaveLoadObject::Initialize(UObject* WorldContextObject, const FString& SlotName, URZ_SaveLoadObject* InParentSaveLoadObject,
                                        const FString& InFolderName)
{
    Super::Initialize(WorldContextObject, SlotName, InParentSaveLoadObject, InFolderName);
    const URZ_WorldLifecycleSubsystem* Lifecycle = URZ_WorldLifecycleSubsystem::Get(GameInstanceOfContext(WorldContextObject));
    const FString WorldName = Lifecycle ? Lifecycle->GetWorldInfo().Name : FString();
    SetFolderName(JoinWorldFolder(WorldName, SlotName));
}

void URZ_GameSaveLoadObject::SaveData()
{
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    URZ_SaveLoadObject* Current = Subsystem ? Subsystem->GetOutermostSaveObject() : nullptr;
    // What the current save holds on disk comes along (the players' files that are not in play now);
    // a current save not written yet has nothing to give.
    if (Current && Current != this && IFileManager::Get().DirectoryExists(*Current->GetSaveFolderPath()))
    {
        RZ_SaveUtilities::CopySaveGame(Current, this, true);
    }
    PruneDepartedStrangers();
    // The players' identities record where their pawns stand before anything is written.
    if (UWorld* World = GetWorld())
    {
        if (URZ_TovelkIdentitySubsystem* Identities = World->GetSubsystem<URZ_TovelkIdentitySubsystem>()) Identities->CapturePlayerWorldLocations();
    }
    Super::SaveData();
    URZ_PlayerSaveComponent::SaveAllServerPlayers(this);
    // The players' files are on disk before the world's file is written (see the class comment).
    UWorld* World = GetWorld();
    const AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    if (!GameState) return;
    for (const APlayerState* PlayerState : GameState->PlayerArray)
    {
        const URZ_PlayerSaveComponent* Component = IsValid(PlayerState) ? PlayerState->FindComponentByClass<URZ_PlayerSaveComponent>() : nullptr;
        const URZ_ServerPlayerSaveLoadObject* Data = Component ? Component->ServerPlayerData.Get() : nullptr;
        if (IsValid(Data) && Data->GetParentSaveLoadObject() == this) WriteAfter(Data);
    }
}

// The folder of the loaded save, then those of the world's other slots saved before it, newest
// first (the staging copy is none of them).
TArray<FString> URZ_GameSaveLoadObject::EarlierSaveFolders(const URZ_SaveLoadObject& Loaded)
{
    TArray<FString> Folders{Loaded.GetSaveFolderPath()};
    const FString WorldFolder = FPaths::GetPath(Loaded.GetSaveFolderPath());
    IFileManager& Files = IFileManager::Get();
    const FDateTime LoadedAt = Files.GetTimeStamp(*Loaded.GetSaveFilePath());
    TArray<FRZ_SaveFileInfo> Slots;
    URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(WorldFolder, Slots, false);
    TArray<TPair<FDateTime, FString>> Earlier;
    for (const FRZ_SaveFileInfo& Slot : Slots)
    {
        const FString Folder = FPaths::GetPath(Slot.Path);
        const FString Own = FPaths::Combine(Folder, Slot.Name + TEXT(".json"));
        if (Slot.Name == TEXT("StagingSave") || !FPaths::IsSamePath(Slot.Path, Own) || FPaths::IsSamePath(Folder, Loaded.GetSaveFolderPath())) continue;
        const FDateTime SavedAt = Files.GetTimeStamp(*Own);
        if (SavedAt <= LoadedAt) Earlier.Add({SavedAt, Folder});
    }
    Earlier.Sort([](const TPair<FDateTime, FString>& A, const TPair<FDateTime, FString>& B) { return A.Key > B.Key; });
    for (const TPair<FDateTime, FString>& Slot : Earlier) Folders.Add(Slot.Value);
    return Folders;
}

void URZ_GameSaveLoadObject::AdoptSubsystemActors()
{
    UWorld* World = GetWorld();
    URZ_SaveSubsystem* Subsystem = SaveSubsystem ? SaveSubsystem.Get() : URZ_SaveSubsystem::Get();
    if (!World || !Subsystem) return;
    // The world's identity library is one actor, made before the save loads: the saved library loads
    // into it. Saves made while a second one was spawned at each load hold several; the last one
    // saved is the library, the others are dropped.
    FGuid LibraryRecord;
    TArray<FGuid> OlderLibraries;
    for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries())
    {
        UClass* Class = RZ_SaveUtilities::LoadClass(Entry.Record);
        if (Class && Class->IsChildOf(ARZ_TovelkIdentityLibraryState::StaticClass()))
        {
            if (LibraryRecord.IsValid()) OlderLibraries.Add(LibraryRecord);
            LibraryRecord = Entry.Guid;
            continue;
        }
        if (!Class || !Class->IsChildOf(ARZ_SubsystemActor::StaticClass()) || Subsystem->GetObjectByGuid(Entry.Guid)) continue;
        for (TActorIterator<ARZ_SubsystemActor> It(World); It; ++It)
        {
            if (It->GetClass() == Class && IsObjectInScope(*It))
            {
                Subsystem->UpdateObjectGuid(*It, Entry.Guid);
                break;
            }
        }
    }
    if (!OlderLibraries.IsEmpty())
    {
        UE_LOG(LogTarnwick, Warning, TEXT("%s holds %d identity libraries; the one saved last is loaded, the others are dropped."), *GetSaveFilePath(),
               OlderLibraries.Num() + 1);
        for (const FGuid& Guid : OlderLibraries) DropSavedRecordTree(Guid);
    }
    if (!LibraryRecord.IsValid() || Subsystem->GetObjectByGuid(LibraryRecord)) return;
    for (TActorIterator<ARZ_TovelkIdentityLibraryState> It(World); It; ++It)
    {
        if (IsObjectInScope(*It) && !It->IsGarbage())
        {
            Subsystem->UpdateObjectGuid(*It, LibraryRecord);
            break;
        }
    }
}

void URZ_GameSaveLoadObject::DropSavedRecordTree(const FGuid& Root)
{
    if (!SerializedData) return;
    // The records whose outer chain reaches Root (the library's identities, its components) go with it.
    TSet<FGuid> Dropped{Root};
    for (bool bMore = true; bMore;)
    {
        bMore = false;
        for (const FRZ_SavedObjectEntry& Entry : GetSavedObjectEntries())
        {
            FString OuterText;
            if (Dropped.Contains(Entry.Guid) || !Entry.Record->TryGetStringField(TEXT("Outer"), OuterText)) continue;
            if (Dropped.Contains(RZ_SaveUtilities::ParseSaveGuid(OuterText)))
            {
                Dropped.Add(Entry.Guid);
                bMore = true;
            }
        }
    }
    for (const FGuid& Guid : Dropped) SerializedData->RemoveField(RZ_SaveUtilities::GuidToSaveText(Guid));
}

void URZ_GameSaveLoadObject::PruneDepartedStrangers()
{
    TSet<FString> InPlay;
    UWorld* World = GetWorld();
    if (const AGameStateBase* GameState = World ? World->GetGameState() : nullptr)
    {
        for (const APlayerState* PlayerState : GameState->PlayerArray)
        {
            const FString Name = URZ_PlayerSaveComponent::GetPlayerSlotName(PlayerState);
            if (!Name.IsEmpty()) InPlay.Add(Name);
        }
    }
    // The HUD's visibility is the world's to give (its quests and lore): every player gets it on joining.
    const TSet<FString> GivenOnJoin{URZ_UIVisibilityComponent::StaticClass()->GetPathName()};
    TSet<FString> Pruned;
    RZ_DepartedPlayerFiles::PruneDepartedStrangers(FPaths::Combine(GetSaveFolderPath(), RZ_SaveLoadFieldNames::ServerPlayerData), InPlay,
                                                   MaxDepartedStrangers, GivenOnJoin, &Pruned);
    // A stranger whose file went is forgotten by the world too: its identity (a look, a name, where
    // it stood) would otherwise stay in the host's memory and in every save for each one who came.
    URZ_TovelkIdentitySubsystem* Identities = World && !Pruned.IsEmpty() ? World->GetSubsystem<URZ_TovelkIdentitySubsystem>() : nullptr;
    if (Identities)
    {
        Identities->ForgetDepartedPlayerIdentities(
            [&Pruned](const FString& NetId) { return Pruned.Contains(URZ_PlayerSaveComponent::EncodePlayerSlotName(NetId)); });
    }
}

void URZ_GameSaveLoadObject::LoadData()
{
    AdoptSubsystemActors();
    Super::LoadData();
    URZ_PlayerSaveComponent::LoadAllServerPlayers(this);
}

URZ_SaveLoadObject* NewGameSaveLoadObject(URZ_SaveSubsystem* SaveSubsystem, UObject* WorldContextObject,
                                          const FRZ_SaveFileInfo& SaveFileInfo, UClass* SaveObjectClass, UObject* Options)
{
    if (!SaveSubsystem || !SaveObjectClass || !SaveObjectClass->IsChildOf(URZ_SaveLoadObject::StaticClass())) return nullptr;
    URZ_SaveLoadObject* Object = Cast<URZ_SaveLoadObject>(NewObject<UObject>(SaveSubsystem, SaveObjectClass));
    if (!Object) return nullptr;
    // The options object carries nothing this save reads yet.
    (void)Options;
    Object->Initialize(WorldContextObject, SaveFileInfo.Name, nullptr, FString());
    // Its players' files that do not load are looked for in the world's older saves.
    Object->SetSourceSaveFolders(URZ_GameSaveLoadObject::EarlierSaveFolders(*Object));
    return Object;
}
