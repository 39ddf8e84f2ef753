/*
 * Turns a dialogue request into a spawned instance and keeps the records that lead from an actor
 * back to it. CreateDialogueInstance refuses a bad class or a pure client, fills a context and
 * hands it to FRZ_DialogueContext::CreateInstance, which checks the content and spawns only once
 * every check has passed. The list of records is the shared state: creation appends to it, lookup
 * scans it from the front and removal filters it. Records hold weak pointers, so readers must
 * resolve them and expect null.
 */
#include "Dialogue/RZ_DialogueSubsystem.h"

#include "Dialogue/RZ_Dialogue.h"
#include "Dialogue/RZ_DialogueInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Kismet/GameplayStatics.h"
#include "RZDialogueLog.h"
#include "UObject/ReflectionBuilder.h"
#include "Utils/RZ_CharacterPlacement.h"

IMPLEMENT_STRUCT(FRZ_DialogueInstanceRecord)
    .Property("Participants", &ThisStruct::Participants)
    .Property("Instance", &ThisStruct::Instance);
IMPLEMENT_CLASS(URZ_DialogueSubsystem)
    .Property("DialogueInstances", &ThisClass::DialogueInstances)
    .Function("CreateDialogueInstance", &ThisClass::CreateDialogueInstance, FUNC_BlueprintCallable,
              {"Dialogue", "DialogueInstanceClass", "PrimaryPlayer", "Participants"})
    .Function("GetDialogueInstanceForActor", &ThisClass::GetDialogueInstanceForActor, FUNC_Const, {"InActor"})
    .Function("GetSubtitleDuration", &ThisClass::GetSubtitleDuration, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const, {"Subtitle"});

namespace
{
FString NameOf(const UObject* Object)
{
    return Object ? Object->GetName() : FString(TEXT("None"));
}

// Null fails through IsValid, since Cast passes null along. Actors get the extra test so that one
// already being destroyed counts as gone.
bool IsLive(const UObject* Object)
{
    const AActor* Actor = Cast<AActor>(Object);
    return IsValid(Object) && !(Actor && Actor->IsActorBeingDestroyed());
}
}

ARZ_DialogueInstance* FRZ_DialogueContext::CreateInstance(UClass* InstanceClass)
{
    // Taken before the dialogue is checked, which works because NameOf answers "None" for null.
    // The checks below run in order: the dialogue must be known valid before its compilation state
    // and graph are read.
    const FString Name = NameOf(Dialogue.Get());
    if (!IsValid(Dialogue.Get()))
    {
        UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue with no dialogue specified"));
        return nullptr;
    }
    if (!IsValid(World.Get()))
    {
        UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue [%s] with no world specified"), *Name);
        return nullptr;
    }
    if (Participants.IsEmpty())
    {
        UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue [%s] with no participants specified"), *Name);
        return nullptr;
    }
    if (Dialogue->CompilationState != ERZ_CompilationState::Compiled)
    {
        UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue [%s], but it is not validly compiled"), *Name);
        return nullptr;
    }
    // Content is outside input: a graph an instance could not walk is refused, with the node named.
    FString Problem;
    if (!Dialogue->CheckGraph(Problem))
    {
        UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue [%s], but its graph cannot be run: %s"), *Name, *Problem);
        return nullptr;
    }
    FGameplayTagContainer PresentTags;
    // One bad participant refuses the whole dialogue. Nothing has been spawned yet, so an early
    // return leaves nothing to undo.
    for (AActor* Participant : Participants)
    {
        if (!IsLive(Participant))
        {
            UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue [%s], but we contain invalid participants"), *Name);
            return nullptr;
        }
        const IRZ_DialogueParticipantInterface* AsParticipant = Cast<IRZ_DialogueParticipantInterface>(Participant);
        if (!AsParticipant)
        {
            UE_LOG(LogRZDialogueInstance, Error,
                   TEXT("Trying to start a dialogue [%s], but we contain a participant [%s] that does not implement IRZ_DialogueParticipantInterface"),
                   *Name, *Participant->GetName());
            return nullptr;
        }
        PresentTags.AddTag(AsParticipant->GetDialogueParticipantTag());
    }
    // Exact matching: a participant tagged A.B.C does not satisfy an expected A.B. Participants
    // beyond the expected ones are accepted.
    if (!Dialogue->ExpectedParticipants.IsEmpty() && !PresentTags.HasAllExact(Dialogue->ExpectedParticipants))
    {
        UE_LOG(LogRZDialogueInstance, Error, TEXT("Trying to start a dialogue [%s], but we're missing participants that the dialogue expects."), *Name);
        return nullptr;
    }
    FActorSpawnParameters Parameters;
    // Ownership decides which client connection may make server calls on the instance.
    Parameters.Owner = PrimaryPlayer.Get();
    ARZ_DialogueInstance* Instance = Cast<ARZ_DialogueInstance>(World->SpawnActor(InstanceClass, static_cast<const FTransform*>(nullptr), Parameters));
    if (!Instance) return nullptr;
    // Set before the copy below, so the context stored in the instance also points to the instance
    // itself.
    DialogueInstance = Instance;
    Instance->Context = *this;
    return Instance;
}

URZ_DialogueSubsystem* URZ_DialogueSubsystem::Get(const UObject* WorldContextObject)
{
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetSubsystem<URZ_DialogueSubsystem>() : nullptr;
}

ARZ_DialogueInstance* URZ_DialogueSubsystem::CreateDialogueInstance(URZ_Dialogue* Dialogue, const TSubclassOf<ARZ_DialogueInstance>& DialogueInstanceClass,
                                                                    APlayerController* PrimaryPlayer, const TArray<AActor*>& Participants)
{
    UClass* Class = DialogueInstanceClass.Get();
    if (!Class || !Class->IsChildOf(ARZ_DialogueInstance::StaticClass()))
    {
        UE_LOG(LogRZDialogueSubsystem, Error, TEXT("Cannot create a dialogue instance with invalid class."));
        return nullptr;
    }
    if (!RZ_NetUtils::IsNotPureClient(this))
    {
        UE_LOG(LogRZDialogueSubsystem, Error, TEXT("Cannot create a dialogue instance on a client."));
        return nullptr;
    }
    FRZ_DialogueContext Context;
    Context.World = GetWorld();
    Context.PrimaryPlayer = PrimaryPlayer;
    Context.Dialogue = Dialogue;
    // Copied unfiltered, so that CreateInstance sees a null or dying participant and refuses it
    // instead of it being dropped silently.
    for (AActor* Participant : Participants) Context.Participants.Add(Participant);
    ARZ_DialogueInstance* Instance = Context.CreateInstance(Class);

    FRZ_DialogueInstanceRecord Record;
    for (AActor* Participant : Participants)
    {
        if (!IsLive(Participant)) continue;
        // Weak pointers are compared by the actor they resolve to. Participants A, B, A give a
        // record of A, B, while the context keeps all three entries.
        const bool bListed = Record.Participants.ContainsByPredicate([Participant](const TWeakObjectPtr<AActor>& Known) { return Known.Get() == Participant; });
        if (!bListed) Record.Participants.Add(Participant);
    }
    Record.Instance = Instance;
    DialogueInstances.Add(MoveTemp(Record));
    return Instance;
}

ARZ_DialogueInstance* URZ_DialogueSubsystem::GetDialogueInstanceForActor(AActor* InActor) const
{
    // Also keeps a null InActor from matching a weak pointer whose actor is gone, since both would
    // compare as null.
    if (!IsLive(InActor)) return nullptr;
    for (const FRZ_DialogueInstanceRecord& Record : DialogueInstances)
    {
        ARZ_DialogueInstance* Instance = Record.Instance.Get();
        // Skips records whose instance no longer resolves, so an older dead record cannot hide a
        // later live one.
        if (Record.Participants.IsEmpty() || !Instance) continue;
        const bool bTakesPart = Record.Participants.ContainsByPredicate([InActor](const TWeakObjectPtr<AActor>& Known) { return Known.Get() == InActor; });
        if (bTakesPart) return Instance;
    }
    return nullptr;
}

double URZ_DialogueSubsystem::GetSubtitleDuration(const FText& Subtitle) const
{
    // The floor of 1 keeps a zero or negative setting from dividing by zero or giving a negative
    // time. At 12 a second, 30 characters last 2.5 seconds; empty text lasts 0.
    const int32 CharactersPerSecond = FMath::Max(1, SubtitleCharactersPerSecond);
    return static_cast<double>(Subtitle.ToString().Len()) / static_cast<double>(CharactersPerSecond);
}

void URZ_DialogueSubsystem::RemoveDialogueInstance(const ARZ_DialogueInstance* Instance)
{
    // Compares resolved pointers, so a null argument matches the records whose instance no longer
    // resolves.
    DialogueInstances.RemoveAll([Instance](const FRZ_DialogueInstanceRecord& Record) { return Record.Instance.Get() == Instance; });
}
