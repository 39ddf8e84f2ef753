/*
 * Tells on standard output, and for failures on standard error, what happens while a session runs.
 * Some classes are called back: they bind to the save subsystem or the loading screen manager, or
 * add themselves to GLog and read the lines logged. Others are polled: each call compares the
 * world with a remembered state, prints the differences and updates that state. Engine objects are
 * held by weak pointers, so a watch has to check that its object still exists before using it.
 * Save counts and failure flags build up over a watch's life and are read by its owner afterwards.
 */
#include "System/TarnwickSessionWatches.h"

#include "Async/TaskGraphInterfaces.h"
#include "AbilitySystemComponent.h"
#include "Engine/GameInstance.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerState.h"
#include "GameplayAbility.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "LoadingScreenManager.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Paths.h"
#include "Dialogue/RZ_DialogueScene.h"
#include "Player/RZ_PlayerCheatComponent.h"
#include "Player/RZ_PlayerDialogueComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "RZ_SaveLoadObject.h"
#include "RZ_SaveSubsystem.h"
#include "System/TarnwickSessionReports.h"

#include <cstdio>

namespace TarnwickSession
{
// The bound lambdas hold a raw pointer to this watch, so it has to stay at one address and unbind
// before it dies. With a null subsystem nothing is bound: IsWatching stays false and WaitForWrites
// returns at once.
FWorldSaveWatch::FWorldSaveWatch(URZ_SaveSubsystem* InSubsystem, bool bInReportLoad) : Subsystem(InSubsystem), bReportLoad(bInReportLoad)
{
    if (!InSubsystem) return;
    Started = InSubsystem->OnSaveStarted.AddLambda([this](const FString& Path) { OnSaveStarted(Path); });
    Finished = InSubsystem->OnSaveFinished.AddLambda([this](const FString& Path, const FString& Error) { OnSaveFinished(Path, Error); });
}

FWorldSaveWatch::~FWorldSaveWatch()
{
    // The save subsystem goes with the engine: when the engine has exited there is nothing to unbind.
    if (URZ_SaveSubsystem* Still = Subsystem.Get())
    {
        Still->OnSaveStarted.Remove(Started);
        Still->OnSaveFinished.Remove(Finished);
    }
}

void FWorldSaveWatch::OnSaveStarted(const FString& Path)
{
    // Counted before the early return below, because OnSaveFinished takes one off for every save,
    // staging copies included.
    ++Running;
    // The game flow's load-game step writes its staging save right after loading the world's save,
    // while that save is still the outermost one.
    if (bStaged || FPaths::GetBaseFilename(Path) != TEXT("StagingSave")) return;
    // Set whether or not a loaded save is found, so HasStaged true with an empty GetGameFlowLoad
    // means a world that had no save. Later staging saves are ignored.
    bStaged = true;
    const URZ_SaveSubsystem* Still = Subsystem.Get();
    if (const URZ_SaveLoadObject* Loaded = Still ? Still->GetOutermostSaveObject() : nullptr)
    {
        // Kept for a failed load too, so the owner can read the error; only a successful one is
        // printed.
        GameFlowLoad = FLoad{Loaded->GetSaveFileName(), Loaded->DidLoadSucceed(), Loaded->GetOperationError()};
        if (bReportLoad && GameFlowLoad->bSucceeded)
        {
            PrintLine("Save loaded: %s", *GameFlowLoad->Slot);
            PrintWorldClock(Loaded->GetWorld());
        }
    }
    else if (bReportLoad)
    {
        PrintLine("Save loaded: none (the world has no saves)");
    }
}

void FWorldSaveWatch::OnSaveFinished(const FString& Path, const FString& Error)
{
    // A failed save also counts as finished. It sets bFailed, which stays set, while a save that
    // never finishes keeps Running above zero; HasFailed reports both.
    --Running;
    // The slot is the file name without extension, and a world's file has the same name as its
    // folder. ".../Foo/Foo.sav" gives slot "Foo" in folder "Foo" and is listed;
    // ".../Foo/Players/Bar.sav" gives "Bar" in folder "Players" and is not.
    const FString Slot = FPaths::GetBaseFilename(Path);
    if (!Error.IsEmpty())
    {
        std::fprintf(stderr, "tarnwick: the save '%s' failed: %s\n", *Slot, *Error);
        bFailed = true;
    }
    else if (FPaths::GetCleanFilename(FPaths::GetPath(Path)) == Slot && Slot != TEXT("StagingSave") && !Path.Contains(TEXT("/LocalPlayerData/")))
    {
        // A world's file (the players' files lie in their folder below it, a local player's own file
        // in the local-player folder), other than the game flow's staging copy of what it loaded.
        PrintLine("World saved: %s", *Slot);
        // Added once per write, so a slot saved twice appears twice.
        SavedSlots.Add(Slot);
    }
}

// Has to be called on the game thread, whose queue it runs. Running falls through OnSaveFinished
// while this loop turns. After 60 seconds it gives up, and HasFailed is then true because Running
// is still above zero.
void FWorldSaveWatch::WaitForWrites() const
{
    const double Start = FPlatformTime::Seconds();
    while (Running > 0 && FPlatformTime::Seconds() - Start < 60.0)
    {
        // Sleeping alone would hold back the tasks queued for this thread, and the end of a save
        // may depend on one of them.
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        if (Running > 0) FPlatformProcess::Sleep(0.001f);
    }
    if (Running > 0) std::fprintf(stderr, "tarnwick: %d saves were not written in time\n", Running);
}

FGameFlowStepPrinter::FGameFlowStepPrinter(bool bInShown) : bShown(bInShown)
{
    GLog->AddOutputDevice(this);
}

FGameFlowStepPrinter::~FGameFlowStepPrinter()
{
    GLog->RemoveOutputDevice(this);
}

void FGameFlowStepPrinter::Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName& Category)
{
    if (Category != FName(TEXT("LogRZTasks"))) return;
    const FString Line(Text);
    // "Finishing Task: LoadGame_Task (Duration 1.2)" gives the kind "finished"; the text after the
    // first ": " is then cut at " (Duration", leaving "LoadGame_Task".
    const TCHAR* Kind = Line.StartsWith(TEXT("Starting Task: ")) ? TEXT("started") : Line.StartsWith(TEXT("Finishing Task: ")) ? TEXT("finished") : nullptr;
    if (!Kind) return;
    FString Name = Line.Mid(Line.Find(TEXT(": ")) + 2);
    if (const int32 Duration = Name.Find(TEXT(" (Duration")); Duration != INDEX_NONE) Name = Name.Left(Duration);
    if (!IsGameFlowStep(Name) || !bShown) return;
    PrintLine("Game flow: %s %s", *Name, Kind);
}

// Matches any part of the name, ignoring case, so a task name with something added before or after
// the step still counts.
bool FGameFlowStepPrinter::IsGameFlowStep(const FString& Name)
{
    static const TCHAR* const Steps[] = {TEXT("LoadGame_Task"),          TEXT("SpawnPlayerCharacter_Task"), TEXT("Start AI Spawning Task"),
                                         TEXT("ActivateFogOfWar_Task"),  TEXT("Generate World Map"),        TEXT("Wait For Locations"),
                                         TEXT("WaitForLevelStreaming_Task"), TEXT("PlayFullScreenVideo_Task"), TEXT("PlayIntroVideo_Task"),
                                         TEXT("StartCustomization_Task")};
    for (const TCHAR* Step : Steps)
    {
        if (Name.Contains(Step)) return true;
    }
    return false;
}

FLoadingScreenWatch::FLoadingScreenWatch(UGameInstance* GameInstance, bool bShownLines)
{
    ULoadingScreenManager* Found = GameInstance ? GameInstance->GetSubsystem<ULoadingScreenManager>() : nullptr;
    if (!Found) return;
    Manager = Found;
    // Captures only the flag, not the watch. The flag silences the lines alone: IsShown asks the
    // manager each time and works in a quiet run too.
    Handle = Found->OnLoadingScreenVisibilityChangedDelegate().AddLambda([bShownLines](bool bShown) {
        if (bShownLines) PrintLine("Loading screen %s", bShown ? "shown" : "cleared");
    });
}

FLoadingScreenWatch::~FLoadingScreenWatch()
{
    if (ULoadingScreenManager* Still = Manager.Get()) Still->OnLoadingScreenVisibilityChangedDelegate().Remove(Handle);
}

bool FLoadingScreenWatch::IsShown() const
{
    const ULoadingScreenManager* Still = Manager.Get();
    return Still && Still->GetLoadingScreenDisplayStatus();
}

void FGodFeatureWatch::PrintChanges(UWorld* World)
{
    if (!World) return;
    for (TActorIterator<ATarnwickPlayerController> It(World); It; ++It)
    {
        const URZ_PlayerCheatComponent* Cheats = IsValid(*It) ? It->GetCheatComponent() : nullptr;
        if (!Cheats) continue;
        const bool bOn = Cheats->AreAllGodFeaturesEnabled();
        // A controller seen for the first time counts as off, so one that already has the features
        // on is printed and one without them is not.
        bool& bWasOn = Known.FindOrAdd(TWeakObjectPtr<ATarnwickPlayerController>(*It), false);
        if (bOn == bWasOn) continue;
        bWasOn = bOn;
        PrintLine("God features %s for %s", bOn ? "on" : "off", It->IsLocalController() ? "the host's player" : "a joined player");
    }
}

namespace
{
// A content ability's class name without the generated class's suffix.
FString AbilityName(const UGameplayAbility& Ability)
{
    FString Name = Ability.GetClass()->GetName();
    if (Name.EndsWith(TEXT("_C"))) Name.LeftChopInline(2);
    return Name;
}

const char* ActivationModeText(EGameplayAbilityActivationMode Mode)
{
    switch (Mode)
    {
    case EGameplayAbilityActivationMode::Authority: return "authority";
    case EGameplayAbilityActivationMode::NonAuthority: return "started by the host";
    case EGameplayAbilityActivationMode::Predicting: return "predicting";
    case EGameplayAbilityActivationMode::Confirmed: return "confirmed";
    case EGameplayAbilityActivationMode::Rejected: return "rejected";
    }
    // Reached only by a value outside the cases above.
    return "unknown";
}
}

// An ability first seen predicting prints "activated ... (predicting)"; when a later call finds
// its mode confirmed, it prints "confirmed". One that starts and ends between two calls is not
// seen.
void FAbilityActivationWatch::PrintChanges(UWorld* World)
{
    if (!World) return;
    TSet<TWeakObjectPtr<UObject>> Seen;
    for (TActorIterator<APawn> It(World); It; ++It)
    {
        const APlayerState* Player = IsValid(*It) ? It->GetPlayerState() : nullptr;
        const UTarnwickAbilitySystemComponent* Abilities = Player ? It->FindComponentByClass<UTarnwickAbilitySystemComponent>() : nullptr;
        if (!Abilities) continue;
        const FString PlayerName = Player->GetPlayerName();
        for (const FGameplayAbilitySpec& Spec : Abilities->GetActivatableAbilities())
        {
            for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
            {
                if (!IsValid(Instance) || !Instance->IsActive()) continue;
                const TWeakObjectPtr<UObject> Key(Instance);
                Seen.Add(Key);
                const EGameplayAbilityActivationMode Mode = Instance->GetCurrentActivationInfo().ActivationMode;
                // Points into the map, so it is used before the Add below, which may move the
                // entries.
                const uint8* Known = Active.Find(Key);
                if (!Known)
                {
                    PrintLine("Ability %s activated for %s (%s)", *AbilityName(*Instance), *PlayerName, ActivationModeText(Mode));
                }
                else if (*Known != static_cast<uint8>(Mode))
                {
                    PrintLine("Ability %s %s for %s", *AbilityName(*Instance), ActivationModeText(Mode), *PlayerName);
                }
                Active.Add(Key, static_cast<uint8>(Mode));
            }
        }
    }
    for (auto It = Active.CreateIterator(); It; ++It)
    {
        // Forgets instances no longer active, so their next activation is printed as a new one.
        if (!Seen.Contains(It->Key)) It.RemoveCurrent();
    }
}

void FDialoguePresenter::Present(UWorld* World)
{
    for (APlayerController* Each : World ? World->GetPlayerControllers() : TArray<APlayerController*>())
    {
        ATarnwickPlayerController* Controller = Cast<ATarnwickPlayerController>(Each);
        URZ_PlayerDialogueComponent* Dialogue = IsValid(Controller) && Controller->IsLocalController() ? Controller->GetDialogueComponent() : nullptr;
        ARZ_DialogueScene* Scene = Dialogue && Dialogue->IsParticipant() ? Dialogue->DialogueScene.Get() : nullptr;
        if (!IsValid(Scene)) continue;
        FShown& Last = Shown.FindOrAdd(Controller);
        // A new scene starts again at -1 and -1, which no real path length equals, so its first
        // line is always shown.
        if (Last.Scene.Get() != Scene) Last = FShown{Scene};
        const FRZ_DialogueState& State = Scene->GetState();
        const FRZ_DialogueLineContext Line = Scene->GetCurrentDialogueLine();
        // The position is not recorded yet, so a line whose text is still empty is looked at again
        // on the next call.
        if (Line.Line.Line.IsEmpty()) continue;
        if (Last.PathLength == State.DialoguePath.Num() && Last.LineIndex == State.SpeakingLineIndex) continue;
        Last.PathLength = State.DialoguePath.Num();
        Last.LineIndex = State.SpeakingLineIndex;
        if (Line.SpeakerName.IsEmpty()) PrintLine("Dialogue line: %s", *Line.Line.Line.ToString());
        else PrintLine("Dialogue line: %s: %s", *Line.SpeakerName.ToString(), *Line.Line.Line.ToString());
        for (int32 Index = 0; Index < Line.Choices.Num(); ++Index) PrintLine("Dialogue choice %d: %s", Index, *Line.Choices[Index].ChoiceText.ToString());
        // Read at once: the next line (or the first choice) is asked for as soon as this one shows.
        Dialogue->AdvanceDialogue(0);
        if (!Line.Choices.IsEmpty()) PrintLine("Dialogue choice 0 taken");
    }
    // Also runs without a world, dropping the entries of controllers that are gone.
    for (auto It = Shown.CreateIterator(); It; ++It)
    {
        if (!It->Key.IsValid()) It.RemoveCurrent();
    }
}

FProbeLineCatcher::FProbeLineCatcher(FString InPrefix) : Prefix(MoveTemp(InPrefix))
{
    // Attached once the members are ready, since another thread may log a line at once.
    GLog->AddOutputDevice(this);
}

FProbeLineCatcher::~FProbeLineCatcher()
{
    GLog->RemoveOutputDevice(this);
}

void FProbeLineCatcher::Serialize(const TCHAR* Text, ELogVerbosity::Type, const FName&)
{
    const FString Line(Text);
    // Checked before locking, so unrelated log lines never wait for the mutex; Prefix does not
    // change after construction. A later match replaces an earlier one.
    if (!Line.StartsWith(Prefix) || !Line.Contains(TEXT("height CRC "))) return;
    std::lock_guard Lock(Mutex);
    Caught = Line;
}

std::optional<FString> FProbeLineCatcher::Get() const
{
    std::lock_guard Lock(Mutex);
    // The copy is made while the lock is held, so a line logged meanwhile cannot change it
    // halfway.
    return Caught;
}

void FCommandOutputDevice::Serialize(const TCHAR* Text, ELogVerbosity::Type Verbosity, const FName&)
{
    // The mask strips the flag bits from the level. Lower levels are more severe, so Fatal and
    // Error pass and Warning does not; NoLogging is zero and has to be excluded by itself.
    const bool bError = (Verbosity & ELogVerbosity::VerbosityMask) <= ELogVerbosity::Error &&
                        (Verbosity & ELogVerbosity::VerbosityMask) != ELogVerbosity::NoLogging;
    std::FILE* Stream = bError ? stderr : stdout;
    std::fputs(Text, Stream);
    std::fputc('\n', Stream);
    std::fflush(Stream);
    // One error marks the command as failed, whatever it prints afterwards.
    bFailed = bFailed || bError;
}

FErrorWatch::FErrorWatch()
{
    GLog->AddOutputDevice(this);
}

FErrorWatch::~FErrorWatch()
{
    GLog->RemoveOutputDevice(this);
}

void FErrorWatch::Serialize(const TCHAR*, ELogVerbosity::Type Verbosity, const FName&)
{
    const uint8 Level = Verbosity & ELogVerbosity::VerbosityMask;
    // Can be set from any thread, hence the atomic. Nothing here clears it, so it covers the
    // watch's whole life.
    if (Level != ELogVerbosity::NoLogging && Level <= ELogVerbosity::Error) bSawError = true;
}
}
