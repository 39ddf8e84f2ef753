/*
 * Keeps a player's character in a server-side file and the player's local data in a client-side
 * one. On the host, saving and loading go through a cached save object per player and parent save;
 * a load tries several copies of the file and sends the player a notice when the character is
 * older or lost. On the owning client, the local file is set up once the session ID is known,
 * which may take several ticks, and is saved when the host asks for it or when play ends. Files
 * whose load failed are moved aside before anything is written in their place.
 */
#include "HAL/FileManager.h"
#include "RZ_PlayerSaveComponent.h"

#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "HAL/FileManager.h"
#include "Logging/StructuredLog.h"
#include "Misc/Paths.h"
#include "RZSaveLoadLog.h"
#include "RZ_SaveFileWriter.h"
#include "RZ_LocalPlayerSaveLoadObject.h"
#include "RZ_SaveLoadFieldNames.h"
#include "RZ_SaveSessionComponent.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "RZ_SaveUtilities.h"
#include "RZ_ServerPlayerSaveLoadObject.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

// The three event names must match the texts given to ProcessEventWithArgs below, since that is
// how a call finds its event. The net flags make them reliable calls from the host to the owning
// client.
IMPLEMENT_CLASS(URZ_PlayerSaveComponent)
    .Property("LocalPlayerSaveLoadObjectClass", &ThisClass::LocalPlayerSaveLoadObjectClass, CPF_Edit)
    .Property("LocalPlayerData", &ThisClass::LocalPlayerData, CPF_Transient)
    .Property("ServerPlayerData", &ThisClass::ServerPlayerData, CPF_Transient)
    .Function("InitializeFrom", &ThisClass::InitializeFrom, FUNC_BlueprintCallable, {{TEXT("PlayerController")}})
    .Function("GetServerPlayerData", &ThisClass::GetServerPlayerData, FUNC_BlueprintCallable, {{TEXT("ParentSlot")}})
    .Function("SaveServerPlayerData", &ThisClass::SaveServerPlayerData, FUNC_BlueprintCallable, {{TEXT("ParentSlot")}})
    .Function("LoadPlayerData", &ThisClass::LoadPlayerData, FUNC_BlueprintCallable, {{TEXT("ParentSlot")}, {TEXT("Pawn")}})
    .Event("ClientTriggerLocalSave", &ThisClass::ClientTriggerLocalSave_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {})
    .Event("ClientSavedCharacterNotLoaded", &ThisClass::ClientSavedCharacterNotLoaded_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable,
           {"Reason"})
    .Event("ClientSavedCharacterFromEarlierSave", &ThisClass::ClientSavedCharacterFromEarlierSave_Implementation,
           FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Reason", "SaveName"});

namespace
{
// Moves a save file that could not be loaded to "<file>.damaged" (or the first free "<file>.damagedN"),
// so that the save written in its place does not replace what may still be recovered. False when it
// could not be moved; the file must then not be overwritten.
bool KeepUnloadedFileAside(const FString& Path, const TCHAR* What)
{
    if (const FString Aside = URZ_SaveLoadObject::KeepFileAside(Path); !Aside.IsEmpty())
    {
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "The {0} {1} could not be loaded; it is kept as {2} and a new one is written.", What, Path, Aside);
        return true;
    }
    UE_LOGFMT(LogRZ_SaveLoad, Error, "The {0} {1} could not be loaded nor kept aside; it is not overwritten.", What, Path);
    return false;
}

URZ_SaveSessionComponent* FindSessionComponent(const AGameStateBase* GameState)
{
    return IsValid(GameState) ? GameState->FindComponentByClass<URZ_SaveSessionComponent>() : nullptr;
}

bool IsPlainFileNameCharacter(char Character)
{
    // Plain byte ranges do not depend on the locale. The percent sign is not in the set, so it
    // gets escaped itself, and an escape can never be confused with the same text inside an id.
    return (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z') || (Character >= '0' && Character <= '9') ||
           Character == '.' || Character == '_' || Character == '-';
}
}

URZ_PlayerSaveComponent::URZ_PlayerSaveComponent()
{
    LocalPlayerSaveLoadObjectClass = URZ_LocalPlayerSaveLoadObject::StaticClass();
    // Replicated so that the host's call to save the local data reaches the owning client.
    SetIsReplicatedByDefault(true);
}

FString URZ_PlayerSaveComponent::GetPlayerSlotName(const APlayerState* PlayerState)
{
    if (!IsValid(PlayerState) || PlayerState->GetUniqueId().IsEmpty())
    {
        return FString();
    }
    return EncodePlayerSlotName(PlayerState->GetUniqueId());
}

// Turns an id into a file name by writing each byte outside the plain set as a percent sign and
// two hex digits. Example: "host:7777" becomes "host%3A7777", since a colon is 0x3A, and an id of
// "." becomes "%2E". The result could be decoded again, so two different ids never give the same
// name.
FString URZ_PlayerSaveComponent::EncodePlayerSlotName(const FString& Id)
{
    static const char* Hex = "0123456789ABCDEF";
    std::string Encoded;
    const char* Bytes = *Id;
    const int32 Length = Id.NumBytes();
    for (int32 Index = 0; Index < Length; ++Index)
    {
        const char Character = Bytes[Index];
        // A dot may neither lead (hidden files, "." and "..") nor end a file name.
        const bool bEdgeDot = Character == '.' && (Index == 0 || Index == Length - 1);
        if (IsPlainFileNameCharacter(Character) && !bEdgeDot)
        {
            Encoded.push_back(Character);
        }
        else
        {
            // Where char is signed, a byte of 0x80 or more is negative, and shifting it would
            // index outside the table: 0xC3 would be -61, and -61 >> 4 is -4. As an unsigned byte
            // it gives 12 and 3, written "C3".
            const unsigned char Byte = static_cast<unsigned char>(Character);
            Encoded.push_back('%');
            Encoded.push_back(Hex[Byte >> 4]);
            Encoded.push_back(Hex[Byte & 0xF]);
        }
    }
    FString Result(Encoded.c_str());
    // An id whose encoded form is still refused as a path component gives an empty name, which
    // callers take as having no save file.
    return RZ_SaveUtilities::IsSafePathComponent(Result) ? Result : FString();
}

// Looks for a file named after a network address. The exact address wins; failing that, a file
// from the same host with a different port is taken, since a client's port commonly changes
// between connections. The result is empty when nothing fits or the choice is not clear.
FString URZ_PlayerSaveComponent::FindAddressKeyedSave(const FString& Folder, const FString& Address)
{
    const FString Exact = Folder.IsEmpty() ? FString() : EncodePlayerSlotName(Address);
    if (Exact.IsEmpty())
    {
        return FString();
    }
    const FString ExactPath = FPaths::Combine(Folder, Exact + TEXT(".json"));
    if (IFileManager::Get().FileExists(*ExactPath))
    {
        return ExactPath;
    }
    // Searched from the end, because an IPv6 host contains colons of its own and only the last one
    // precedes the port.
    const int32 Colon = Address.Find(TEXT(":"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    if (Colon == INDEX_NONE)
    {
        return FString();
    }
    // The colon stays in the prefix so that "host1:" cannot match a file of "host12:". Address
    // "host:7777" gives the prefix "host%3A", which leaves "5000" as the port of
    // "host%3A5000.json".
    const FString HostPrefix = EncodePlayerSlotName(Address.Left(Colon + 1));
    TArray<FString> Files;
    IFileManager::Get().FindFiles(Files, *Folder, TEXT(".json"));
    FString Found;
    int32 Matches = 0;
    for (const FString& File : Files)
    {
        // Cut off before the prefix is known to match; the test below discards the result if it
        // does not. Port has to stay a named variable, as Digits only views its characters.
        const FString Port = FPaths::GetBaseFilename(File).RightChop(HostPrefix.Len());
        const std::string_view Digits(*Port);
        if (!File.StartsWith(HostPrefix, ESearchCase::CaseSensitive) || Digits.empty() ||
            Digits.find_first_not_of("0123456789") != std::string_view::npos)
        {
            continue;
        }
        Found = FPaths::Combine(Folder, File);
        ++Matches;
    }
    // Two players behind one host cannot be told apart by address, so with two or more candidates
    // none is taken.
    return Matches == 1 ? Found : FString();
}

namespace
{
// A player with no file under its id yet takes over the one saved under its former address: the
// file moves to the id's name, so it is loaded now, kept by the id from then on, and never taken
// by anybody else.
void AdoptAddressKeyedSave(URZ_ServerPlayerSaveLoadObject& Data, const APlayerState* PlayerState)
{
    const APlayerController* Controller = IsValid(PlayerState) ? PlayerState->GetPlayerController() : nullptr;
    const UNetConnection* Connection = Controller ? Cast<UNetConnection>(Controller->GetPlayer()) : nullptr;
    // A player local to the host has no net connection, hence no former address to look up.
    if (!Connection)
    {
        return;
    }
    const FString Target = Data.GetSaveFilePath();
    const FString Former = URZ_PlayerSaveComponent::FindAddressKeyedSave(FPaths::GetPath(Target), Connection->GetRemoteAddress());
    // Move takes the destination first. Replacing is off, so a file that already stands under the
    // player's id is never lost to the older one.
    if (!Former.IsEmpty() && Former != Target && IFileManager::Get().Move(*Target, *Former, /*Replace*/ false))
    {
        UE_LOG(LogRZ_SaveLoad, Log, TEXT("Player %s takes over the save %s, named after its former address"),
               *PlayerState->GetUniqueId(), *FPaths::GetCleanFilename(Former));
    }
}
}

URZ_ServerPlayerSaveLoadObject* URZ_PlayerSaveComponent::GetServerPlayerData(URZ_SaveLoadObject* ParentSlot)
{
    if (!IsValid(ParentSlot))
    {
        return nullptr;
    }
    const FString SlotName = GetPlayerSlotName(GetOwner<APlayerState>());
    if (SlotName.IsEmpty())
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("GetServerPlayerData: %s has no network identity usable as a file name."),
               GetOwner() ? *GetOwner()->GetName() : TEXT("None"));
        return nullptr;
    }
    // The same object is handed out as long as parent and name stay the same. Besides saving work,
    // this keeps the result of its last load, which SaveServerPlayerData needs to decide whether
    // the file must be set aside.
    if (IsValid(ServerPlayerData) && ServerPlayerData->GetParentSaveLoadObject() == ParentSlot &&
        ServerPlayerData->GetSaveFileName().Equals(SlotName, ESearchCase::IgnoreCase))
    {
        return ServerPlayerData;
    }
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    if (!Subsystem)
    {
        return nullptr;
    }
    // The object's outer is the subsystem, not this component; the registered ServerPlayerData
    // property is what refers to it from here.
    URZ_ServerPlayerSaveLoadObject* Data = NewObject<URZ_ServerPlayerSaveLoadObject>(Subsystem);
    Data->Initialize(this, SlotName, ParentSlot, FString());
    ServerPlayerData = Data;
    return Data;
}

void URZ_PlayerSaveComponent::SaveServerPlayerData(URZ_SaveLoadObject* ParentSlot)
{
    APlayerState* PlayerState = GetOwner<APlayerState>();
    // Only the authority writes player files, and only into a save that belongs to this
    // component's world.
    if (!IsValid(PlayerState) || !PlayerState->HasAuthority() || !IsValid(ParentSlot) || ParentSlot->GetWorld() != GetWorld())
    {
        return;
    }
    APawn* Pawn = PlayerState->GetPawn();
    const URZ_SaveSettings* Settings = URZ_SaveSettings::Get();
    if (!IsValid(Pawn) || !Settings || !Settings->CanSaveObject(Pawn))
    {
        return;
    }
    if (URZ_ServerPlayerSaveLoadObject* Data = GetServerPlayerData(ParentSlot))
    {
        // True only for a file whose load was tried and failed, and only once per save object:
        // after the move is noted, later saves write normally. If the file cannot be moved, the
        // player is not saved at all and the client gets no save request.
        if (Data->HasLoadCompleted() && !Data->DidLoadSucceed() && ServerFileSetAsideFor.Get() != Data && Data->ExistsOnDisk())
        {
            if (!KeepUnloadedFileAside(Data->GetSaveFilePath(), TEXT("player save")))
            {
                return;
            }
            ServerFileSetAsideFor = Data;
        }
        // State and pawn are handed over afresh before each save, since the pawn may have changed
        // since the object was created.
        Data->InitializeFrom(PlayerState, Pawn);
        Data->Save();
        ClientTriggerLocalSave();
    }
}

namespace
{
// One copy of a player's file a load may take: where it lies, the save it belongs to (for messages),
// and whether that is the save the world is played from (the running save, or the one it continues).
struct FPlayerFileCopy
{
    FString Path;
    FString SaveName;
    bool bSameSave = false;
};

// The copies of a player's file, in the order a load tries them: the running save's (its working
// copy), then the same file in each save the running one continues (the save the world was loaded
// from first, then the older ones), then the backups the writer kept of those.
TArray<FPlayerFileCopy> PlayerFileCopies(const URZ_SaveLoadObject& Parent, const URZ_ServerPlayerSaveLoadObject& Data)
{
    TArray<FPlayerFileCopy> Copies;
    const auto Add = [&Copies](const FString& Path, const FString& SaveName, bool bSameSave)
    {
        // The first entry for a path wins. A source folder equal to the running save's would
        // otherwise have the same file tried twice, the second time under other labels.
        if (!Copies.ContainsByPredicate([&Path](const FPlayerFileCopy& Copy) { return FPaths::IsSamePath(Copy.Path, Path); }))
        {
            Copies.Add({Path, SaveName, bSameSave});
        }
    };
    const FString Own = Data.GetSaveFilePath();
    Add(Own, Parent.GetSaveFileName(), true);
    FString Relative = Own;
    // The closing slash keeps "Saves/B" from matching "Saves/B2". With the file
    // "Saves/B/Players/x.json" the relative part is "Players/x.json", which for a source "Saves/A"
    // leads to "Saves/A/Players/x.json". A file outside the parent's folder has no counterpart
    // elsewhere, so only the file itself is returned.
    const FString ParentFolder = Parent.GetSaveFolderPath() + TEXT("/");
    if (!Relative.StartsWith(ParentFolder, ESearchCase::CaseSensitive)) return Copies;
    Relative.RightChopInline(ParentFolder.Len());
    const TArray<FString>& Sources = Parent.GetSourceSaveFolders();
    for (int32 Index = 0; Index < Sources.Num(); ++Index)
    {
        // The first source is the save the world was loaded from, so a character found there
        // matches the world and needs no notice.
        Add(FPaths::Combine(Sources[Index], Relative), FPaths::GetCleanFilename(Sources[Index]), Index == 0);
    }
    for (const FString& Folder : Sources)
    {
        Add(RZ_SaveFileWriter::BackupPathOf(FPaths::Combine(Folder, Relative)), FPaths::GetCleanFilename(Folder), false);
    }
    return Copies;
}
}

void URZ_PlayerSaveComponent::LoadPlayerData(URZ_SaveLoadObject* ParentSlot, APawn* Pawn)
{
    const URZ_SaveSettings* Settings = URZ_SaveSettings::Get();
    if (!IsValid(ParentSlot) || !Settings || !Settings->CanSaveObject(Pawn))
    {
        return;
    }
    URZ_ServerPlayerSaveLoadObject* Data = GetServerPlayerData(ParentSlot);
    if (!IsValid(Data))
    {
        return;
    }
    // Has to happen before the copies are tried: a file adopted here then lies at the player's own
    // path and is found as the first copy.
    if (!Data->ExistsOnDisk())
    {
        AdoptAddressKeyedSave(*Data, GetOwner<APlayerState>());
    }
    // Every copy of the player's file is tried, newest first, before the player is given a new
    // character; the copies that cannot be read are kept aside where they lie, never written over.
    TArray<FString> Damaged;
    FString FirstFailure;
    const TArray<FPlayerFileCopy> Copies = PlayerFileCopies(*ParentSlot, *Data);
    FString Note;
    bool bLoaded = false;
    for (int32 Index = 0; Index < Copies.Num() && !bLoaded; ++Index)
    {
        const FPlayerFileCopy& Copy = Copies[Index];
        // A missing copy is not a failure. A player who has no file anywhere passes through the
        // loop without an error and starts anew without any notice.
        if (!IFileManager::Get().FileExists(*Copy.Path))
        {
            continue;
        }
        Data->InitializeFrom(GetOwner<APlayerState>(), Pawn);
        // Drops what the previous copy left in the object, so that content of two files is never
        // mixed.
        Data->ResetLoadedDocument();
        // An empty read path stands for the object's own file, which is always the first copy. The
        // path and the failure switch are both put back right after the load, so that later
        // operations work on the player's own file again.
        Data->SetReadFilePath(Index == 0 ? FString() : Copy.Path);
        Data->SetLoadFailuresStayHere(true);
        Data->Load();
        Data->SetLoadFailuresStayHere(false);
        Data->SetReadFilePath(FString());
        if (Data->DidLoadSucceed())
        {
            bLoaded = true;
            if (!Copy.bSameSave) Note = FString::Printf(TEXT("the character of %s comes from the save %s"), *GetOwnerPlayerName(), *Copy.SaveName);
            if (!Damaged.IsEmpty())
            {
                UE_LOGFMT(LogRZ_SaveLoad, Warning,
                          "The saved character of {0} could not be loaded ({1}); the copies that did not load are kept as {2}, and the copy of the save {3} was loaded.",
                          GetOwnerPlayerName(), FirstFailure, FString::Join(Damaged, TEXT(", ")), Copy.SaveName);
            }
            // The order of the two tests matters. For a copy of the same save Note is empty, and
            // TellPlayerOnce would store that empty text and forget the last notice, which could
            // then be sent again. A running save's copy that fails while the first source loads is
            // therefore only logged.
            if (!Copy.bSameSave && TellPlayerOnce(Note))
            {
                const TArray<FString>& Sources = ParentSlot->GetSourceSaveFolders();
                // Used as the reason when no copy failed, meaning that the newer save simply had
                // no file for this player.
                const FString Missing = FString::Printf(TEXT("the save %s holds no copy of it"),
                                                        Sources.IsEmpty() ? *ParentSlot->GetSaveFileName() : *FPaths::GetCleanFilename(Sources[0]));
                TellCharacterNotice(false, FirstFailure.IsEmpty() ? Missing : FirstFailure, Copy.SaveName);
            }
            break;
        }
        // Only the first error is kept, because it belongs to the newest copy, the one the player
        // would expect to get.
        if (FirstFailure.IsEmpty()) FirstFailure = Data->GetOperationError();
        // A copy that does not load is kept where it lies, aside.
        if (const FString Aside = URZ_SaveLoadObject::KeepFileAside(Copy.Path); !Aside.IsEmpty())
        {
            Damaged.Add(Aside);
        }
        else
        {
            UE_LOGFMT(LogRZ_SaveLoad, Error, "The player save {0} could not be loaded nor kept aside; it is not overwritten.", Copy.Path);
        }
    }
    // An empty FirstFailure means that there was nothing to load, which is normal for a new player
    // and is not reported.
    if (!bLoaded && !FirstFailure.IsEmpty())
    {
        // No copy loads: the player plays a new character; what could not be read stays aside.
        ServerFileSetAsideFor = Data;
        UE_LOGFMT(LogRZ_SaveLoad, Warning, "The saved character of {0} could not be loaded ({1}); the copies are kept as {2}, and the player plays a new one.",
                  GetOwnerPlayerName(), FirstFailure, FString::Join(Damaged, TEXT(", ")));
        Note = FString::Printf(TEXT("no saved character of %s could be loaded: it plays a new one"), *GetOwnerPlayerName());
        if (TellPlayerOnce(Note)) TellCharacterNotice(true, FirstFailure, FString());
    }
    // A later load that finds the running save's copy whole (written since from what was loaded)
    // has nothing to add.
    if (!Note.IsEmpty()) CharacterLoadNote = Note;
}

void URZ_PlayerSaveComponent::TellCharacterNotice(bool bNotLoaded, const FString& Reason, const FString& SaveName)
{
    // There is room for one notice: a newer one replaces an older one that still waits for the
    // connection.
    PendingNotice = FCharacterNotice{bNotLoaded, Reason, SaveName};
    SendPendingNotice();
}

// Sends the waiting notice, or tries again on the next tick. A remote connection that is neither
// joined nor closed reschedules this method, a closed one ends the retries, and a joined one gets
// the notice. A player local to the host has no connection to wait for, so the notice goes out at
// once.
void URZ_PlayerSaveComponent::SendPendingNotice()
{
    NoticeTimer.Invalidate();
    // A tick that fires after the notice has already gone out ends here.
    if (!PendingNotice) return;
    // A joining player's connection carries calls once its join is complete: until then the notice
    // waits (checked every frame, for as long as the player stays).
    const APlayerState* PlayerState = GetOwner<APlayerState>();
    const APlayerController* Controller = PlayerState ? PlayerState->GetPlayerController() : nullptr;
    const UNetConnection* Connection = Controller && !Controller->IsLocalController() ? Cast<UNetConnection>(Controller->GetPlayer()) : nullptr;
    UWorld* World = GetWorld();
    if (Connection && Connection->GetLoginState() != ENetLoginState::Joined && World && !World->IsTearingDown())
    {
        if (Connection->GetLoginState() != ENetLoginState::Closed)
        {
            NoticeTimer = World->GetTimerManager().SetTimerForNextTick(this, &ThisClass::SendPendingNotice);
        }
        return;
    }
    // Copied and cleared before the call, so nothing that runs during the call can find the notice
    // and send it a second time.
    const FCharacterNotice Notice = *PendingNotice;
    PendingNotice.reset();
    if (Notice.bNotLoaded)
    {
        ClientSavedCharacterNotLoaded(Notice.Reason);
    }
    else
    {
        ClientSavedCharacterFromEarlierSave(Notice.Reason, Notice.SaveName);
    }
}

// Returns true when the text differs from the last one told, and remembers it. Loading the same
// older copy again stays silent, while a different outcome is told. As it changes state, it should
// be called only when a notice really follows.
bool URZ_PlayerSaveComponent::TellPlayerOnce(const FString& Note)
{
    if (Note == ToldCharacterNote) return false;
    ToldCharacterNote = Note;
    return true;
}

void URZ_PlayerSaveComponent::ClientSavedCharacterFromEarlierSave(const FString& Reason, const FString& SaveName)
{
    // Calls the event by its registered name; with its client flags, the _Implementation below
    // runs on the player's own machine.
    ProcessEventWithArgs(this, TEXT("ClientSavedCharacterFromEarlierSave"), Reason, SaveName);
}

void URZ_PlayerSaveComponent::ClientSavedCharacterFromEarlierSave_Implementation(const FString& Reason, const FString& SaveName)
{
    UE_LOGFMT(LogRZ_SaveLoad, Warning, "The host could not load your saved character ({0}); you play on with your character of the save {1}.",
              Reason, SaveName);
}

void URZ_PlayerSaveComponent::ClientSavedCharacterNotLoaded(const FString& Reason)
{
    ProcessEventWithArgs(this, TEXT("ClientSavedCharacterNotLoaded"), Reason);
}

void URZ_PlayerSaveComponent::ClientSavedCharacterNotLoaded_Implementation(const FString& Reason)
{
    UE_LOGFMT(LogRZ_SaveLoad, Warning, "The host could not load your saved character ({0}); it is kept aside and you play a new one.", Reason);
}

namespace
{
// The players of the save's world that have a pawn and a player save component.
template <typename FunctionType>
void ForEachSavedPlayer(URZ_SaveLoadObject* SaveLoadObject, FunctionType&& Function)
{
    UWorld* World = IsValid(SaveLoadObject) ? SaveLoadObject->GetWorld() : nullptr;
    AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
    if (!IsValid(GameState))
    {
        return;
    }
    // A copy: saving or loading a player may not change the list, but the walk must not rely on it.
    const TArray<TObjectPtr<APlayerState>> Players = GameState->PlayerArray;
    for (APlayerState* PlayerState : Players)
    {
        // Players without a pawn are skipped, so the functions passed in may use the pawn without
        // testing it.
        if (!IsValid(PlayerState) || !IsValid(PlayerState->GetPawn()))
        {
            continue;
        }
        if (URZ_PlayerSaveComponent* Component = PlayerState->FindComponentByClass<URZ_PlayerSaveComponent>())
        {
            Function(Component, PlayerState);
        }
    }
}
}

void URZ_PlayerSaveComponent::SaveAllServerPlayers(URZ_SaveLoadObject* SaveLoadObject)
{
    ForEachSavedPlayer(SaveLoadObject, [SaveLoadObject](URZ_PlayerSaveComponent* Component, APlayerState*) {
        Component->SaveServerPlayerData(SaveLoadObject);
    });
}

void URZ_PlayerSaveComponent::LoadAllServerPlayers(URZ_SaveLoadObject* SaveLoadObject)
{
    // The pawn comes from the player state at the moment of the call and has just been checked by
    // the walk.
    ForEachSavedPlayer(SaveLoadObject, [SaveLoadObject](URZ_PlayerSaveComponent* Component, APlayerState* PlayerState) {
        Component->LoadPlayerData(SaveLoadObject, PlayerState->GetPawn());
    });
}

void URZ_PlayerSaveComponent::ClientTriggerLocalSave()
{
    ProcessEventWithArgs(this, TEXT("ClientTriggerLocalSave"));
}

void URZ_PlayerSaveComponent::ClientTriggerLocalSave_Implementation()
{
    SaveLocalPlayerData();
}

void URZ_PlayerSaveComponent::SaveLocalPlayerData()
{
    // There is no local data until a session ID has been accepted, so on the host this stays null
    // for remote players.
    if (!IsValid(LocalPlayerData))
    {
        return;
    }
    // A file whose load failed may still be recovered by hand: it is kept aside instead of being
    // replaced by what the player has now (defaults, mostly).
    if (LocalPlayerData->HasLoadCompleted() && !LocalPlayerData->DidLoadSucceed() && LocalFileSetAsideFor.Get() != LocalPlayerData &&
        LocalPlayerData->ExistsOnDisk())
    {
        if (!KeepUnloadedFileAside(LocalPlayerData->GetSaveFilePath(), TEXT("local save")))
        {
            return;
        }
        LocalFileSetAsideFor = LocalPlayerData;
    }
    LocalPlayerData->Save();
}

// Starts the client side for a local controller and does nothing for a remote one. It may be
// called again: the subscription is made once, a wait already running is not doubled, and an
// unchanged session ID is ignored further down.
void URZ_PlayerSaveComponent::InitializeFrom(APlayerController* PlayerController)
{
    if (!IsValid(PlayerController) || !PlayerController->IsLocalController())
    {
        return;
    }
    if (!SubscriptionHandle.IsValid())
    {
        if (URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get())
        {
            SubscriptionHandle = Subsystem->OnObjectNotified.AddUObject(this, &ThisClass::HandleObjectNotified);
        }
    }
    UWorld* World = GetWorld();
    if (!World)
    {
        return;
    }
    if (AGameStateBase* GameState = World->GetGameState(); IsValid(GameState))
    {
        SetupLocalSaveFile(GameState);
    }
    else if (!GameStateWaitHandle.IsValid())
    {
        GameStateWaitHandle = World->GetTimerManager().SetTimerForNextTick(this, &ThisClass::WaitForGameState);
    }
}

void URZ_PlayerSaveComponent::WaitForGameState()
{
    // The timer that called this has fired, so its handle is cleared. Otherwise InitializeFrom
    // would take it for a wait that is still running.
    GameStateWaitHandle.Invalidate();
    UWorld* World = GetWorld();
    if (!World || World->IsTearingDown())
    {
        return;
    }
    if (AGameStateBase* GameState = World->GetGameState(); IsValid(GameState))
    {
        SetupLocalSaveFile(GameState);
        return;
    }
    GameStateWaitHandle = World->GetTimerManager().SetTimerForNextTick(this, &ThisClass::WaitForGameState);
}

void URZ_PlayerSaveComponent::SetupLocalSaveFile(AGameStateBase* GameState)
{
    URZ_SaveSessionComponent* Session = FindSessionComponent(GameState);
    if (!Session)
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("SetupLocalSaveFile: the game state has no save session component."));
        return;
    }
    // An empty ID means that it has not arrived yet, so the component waits for the change event.
    // An ID that is already there is used at once, since no event may follow for it.
    if (Session->GetSessionID().IsEmpty())
    {
        // One binding per session component: a new game state gets its own.
        if (BoundSession.Get() != Session)
        {
            SessionIDChangedHandle = Session->OnSessionIDChanged.AddUObject(this, &ThisClass::OnClientSessionIDReceived);
            BoundSession = Session;
        }
    }
    else
    {
        OnClientSessionIDReceived(Session->GetSessionID());
    }
    UE_LOGFMT(LogRZ_SaveLoad, Log, "SetupLocalSaveFile: Subscribed to session ID changes for player {0}", GetOwnerPlayerName());
}

void URZ_PlayerSaveComponent::HandleObjectNotified(UObject* Object)
{
    // The notification covers objects of every kind; only the one about this component's owner
    // matters here. It gives another chance to pick up a session ID that is known by then.
    if (!Object || Object != GetOwner())
    {
        return;
    }
    UWorld* World = GetWorld();
    const URZ_SaveSessionComponent* Session = FindSessionComponent(World ? World->GetGameState() : nullptr);
    if (Session && !Session->GetSessionID().IsEmpty())
    {
        OnClientSessionIDReceived(Session->GetSessionID());
    }
}

// Creates the local save object for a session and loads its file if there is one. It can be
// reached directly, through the session's change event and through the object notification, so the
// same ID may come in several times.
void URZ_PlayerSaveComponent::OnClientSessionIDReceived(const FString& SessionID)
{
    if (SessionID.IsEmpty())
    {
        return;
    }
    // The ID becomes both a folder and a file name, so one that could not serve as a single path
    // component is refused. The log shows at most 64 characters of it, which keeps an overlong ID
    // out of the log.
    if (!RZ_SaveUtilities::IsSafePathComponent(SessionID))
    {
        UE_LOG(LogRZ_SaveLoad, Warning, TEXT("OnClientSessionIDReceived: refused session ID '%s': it is not usable as a single file name."),
               *SessionID.Left(64));
        return;
    }
    const FString Folder = FPaths::Combine(RZ_SaveLoadFieldNames::LocalPlayerData, SessionID);
    // A repeated ID keeps the current object along with its load result, and does not load the
    // file over what has changed since. Case is ignored, as it is on file systems where both
    // spellings name one file.
    if (IsValid(LocalPlayerData) && LocalPlayerData->GetSaveFileName().Equals(SessionID, ESearchCase::IgnoreCase) &&
        LocalPlayerData->GetFolderName().Equals(Folder, ESearchCase::IgnoreCase))
    {
        return;
    }
    URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get();
    // Without a configured class the base local player save class is used.
    UClass* DataClass = LocalPlayerSaveLoadObjectClass.Get() ? LocalPlayerSaveLoadObjectClass.Get() : URZ_LocalPlayerSaveLoadObject::StaticClass();
    if (!Subsystem)
    {
        return;
    }
    URZ_LocalPlayerSaveLoadObject* Data = NewObject<URZ_LocalPlayerSaveLoadObject>(Subsystem, DataClass);
    Data->Initialize(this, SessionID, nullptr, Folder);
    LocalPlayerData = Data;
    const APlayerState* PlayerState = GetOwner<APlayerState>();
    const APlayerController* Controller = PlayerState ? PlayerState->GetPlayerController() : nullptr;
    // Must be set before Load, because restoring fails without a valid local player.
    Data->LocalPlayer = Controller ? Controller->GetLocalPlayer() : nullptr;
    if (Data->ExistsOnDisk())
    {
        Data->Load();
        UE_LOGFMT(LogRZ_SaveLoad, Log, "OnClientSessionIDReceived: Local save loaded for player {0} with session ID {1}", GetOwnerPlayerName(),
                  SessionID);
    }
}

FString URZ_PlayerSaveComponent::GetOwnerPlayerName() const
{
    const APlayerState* PlayerState = GetOwner<APlayerState>();
    return PlayerState ? PlayerState->GetPlayerName() : FString(TEXT("None"));
}

void URZ_PlayerSaveComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    // The subscription is removed by its handle, which is then reset so that a later
    // InitializeFrom could subscribe again.
    if (SubscriptionHandle.IsValid())
    {
        if (URZ_SaveSubsystem* Subsystem = URZ_SaveSubsystem::Get())
        {
            Subsystem->OnObjectNotified.Remove(SubscriptionHandle);
        }
        SubscriptionHandle.Reset();
    }
    if (UWorld* World = GetWorld(); World && GameStateWaitHandle.IsValid())
    {
        World->GetTimerManager().ClearTimer(GameStateWaitHandle);
    }
    // A notice still waiting for the join is given up here; its timer must not call into a
    // component that has ended play.
    if (UWorld* World = GetWorld(); World && NoticeTimer.IsValid())
    {
        World->GetTimerManager().ClearTimer(NoticeTimer);
    }
    // Last save of the local data, made before the base class ends play and while the component
    // can still reach its owner. The same rule about setting aside a file that failed to load
    // applies here too.
    SaveLocalPlayerData();
    Super::EndPlay(EndPlayReason);
}
