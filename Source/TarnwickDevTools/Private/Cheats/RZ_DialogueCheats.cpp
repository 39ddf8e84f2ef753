/*
 * Starts a dialogue from the console and brings its scene to the player who asked. The command
 * runs on the server, loads the dialogue asset, creates the scene with the player's pawn as
 * participant and then hands it over. A local player enters at once; for a remote one a repeating
 * timer waits until the scene actor has reached the client, and destroys the scene if that takes
 * too long.
 */
#include "Cheats/RZ_DialogueCheats.h"

#include "Dialogue/RZ_Dialogue.h"
#include "Dialogue/RZ_DialogueScene.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "Player/TarnwickPlayerController.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleExecution.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

#include <memory>

IMPLEMENT_CLASS(URZ_StartDialogueCheat).Function("Run", &ThisClass::Run, FUNC_None, {"Context", "DialoguePath"});

namespace
{
// How long a joined player's client may take to get the new scene before the dialogue is dropped.
constexpr float SceneArrivalSeconds = 10.0f;
// At 0.05 seconds a poll, the limit of 10 seconds is reached after about 200 polls.
constexpr float SceneArrivalPollSeconds = 0.05f;

// Hands the scene to its player once the player's client can be told about it: a remote call naming
// an actor the client has not been sent yet arrives as none.
bool HasBeenSent(const UNetConnection* Connection, const AActor* Actor)
{
    // An open channel is not enough: bSentInitial shows that the actor's first data has gone out
    // on it. Without a connection or a channel the answer is false.
    const FActorChannel* Channel = Connection ? Connection->FindActorChannel(Actor) : nullptr;
    return Channel && Channel->State().bSentInitial;
}

void HandSceneToPlayer(ARZ_DialogueScene* Scene, ATarnwickPlayerController* Player)
{
    // A null Connection stands for "no need to wait", so a local controller is deliberately not
    // asked for its connection.
    const UNetConnection* Connection = Player->IsLocalController() ? nullptr : Player->GetNetConnection();
    if (!Connection)
    {
        Scene->EnterDialogueScene(Player, true);
        return;
    }
    UWorld* World = Scene->GetWorld();
    if (!World) return;
    // The wait can last seconds, in which the scene may be destroyed or the player may leave. Weak
    // pointers let the timer notice either one instead of keeping a stale pointer.
    const TWeakObjectPtr<ARZ_DialogueScene> WeakScene(Scene);
    const TWeakObjectPtr<ATarnwickPlayerController> WeakPlayer(Player);
    // SetTimer fills in the handle after the lambda has been made, so both share one handle
    // through the pointer. Waited is shared for a similar reason: a lambda that is not mutable
    // cannot change its own copy of a float.
    auto Handle = std::make_shared<FTimerHandle>();
    auto Waited = std::make_shared<float>(0.0f);
    World->GetTimerManager().SetTimer(
        *Handle,
        [WeakScene, WeakPlayer, Handle, Waited] {
            ARZ_DialogueScene* Waiting = WeakScene.Get();
            ATarnwickPlayerController* For = WeakPlayer.Get();
            UWorld* Where = Waiting ? Waiting->GetWorld() : nullptr;
            *Waited += SceneArrivalPollSeconds;
            const UNetConnection* Link = For ? For->GetNetConnection() : nullptr;
            const bool bArrived = HasBeenSent(Link, Waiting);
            // Polling goes on only while the scene and the player both exist and time remains.
            // Once the player has left or the time is up, the scene is destroyed below, so it does
            // not linger without a player.
            if (!bArrived && Waiting && For && *Waited < SceneArrivalSeconds) return;
            if (Where) Where->GetTimerManager().ClearTimer(*Handle);
            if (bArrived) Waiting->EnterDialogueScene(For, true);
            else if (Waiting) Waiting->Destroy();
        },
        SceneArrivalPollSeconds, true);
}
}

void URZ_StartDialogueCheat::Define(URZ_ConsoleCommandBuilder* Command) const
{
    Command->Name(TEXT("tw.Dialogue.Start"))
        ->Help(TEXT("Start the dialogue at the given asset path with your character."))
        ->Arg(TEXT("DialoguePath"), URZ_ConsoleArgs::String())
        ->OnServer()
        ->ExecuteByName(TEXT("Run"));
}

void URZ_StartDialogueCheat::Run(URZ_ConsoleExecution* Context, const FString& DialoguePath)
{
    if (!Context) return;
    ATarnwickPlayerController* Player = Cast<ATarnwickPlayerController>(Context->GetPlayerController());
    APawn* Pawn = Player ? Player->GetPawn() : nullptr;
    if (!Pawn) return Context->Fail(TEXT("No character to talk with."));
    // The path comes straight from the command line, so a mistyped path or an asset of another
    // class ends as null and is reported with the path as typed.
    URZ_Dialogue* Dialogue = LoadObject<URZ_Dialogue>(nullptr, *DialoguePath);
    if (!Dialogue) return Context->Fail(FString::Printf(TEXT("No dialogue %s."), *DialoguePath));
    URZ_DialogueSubsystem* Dialogues = URZ_DialogueSubsystem::Get(Player);
    ARZ_DialogueScene* Scene =
        Dialogues ? Cast<ARZ_DialogueScene>(Dialogues->CreateDialogueInstance(Dialogue, ARZ_DialogueScene::StaticClass(), Player, {Pawn})) : nullptr;
    // Covers three cases at once: no dialogue subsystem, no instance created, and an instance that
    // is not an ARZ_DialogueScene.
    if (!Scene) return Context->Fail(FString::Printf(TEXT("The dialogue %s did not start."), *DialoguePath));
    HandSceneToPlayer(Scene, Player);
    // For a remote player this is written while the handover may still be waiting, so it confirms
    // that the scene was created, not that the player has entered it.
    Context->Write(FString::Printf(TEXT("Started the dialogue %s"), *Dialogue->GetName()));
}
