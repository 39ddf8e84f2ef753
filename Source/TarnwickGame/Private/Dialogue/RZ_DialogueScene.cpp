/*
 * Runs a staged dialogue with a camera, participant animations, line audio and cinematic
 * sequences. EnterDialogueScene places the camera, tells the player's dialogue component and
 * starts the dialogue; after that the line callbacks play animations and sounds on participants
 * found by tag, and FinishDialogue announces the end and destroys registered actors. The sequence
 * action plays a level sequence at the scene's position, can lock the dialogue meanwhile, and
 * advances it when the sequence ends.
 */
#include "Dialogue/RZ_DialogueScene.h"

#include "Animation/AnimInstance.h"
#include "Animation/AnimMontage.h"
#include "Camera/CameraComponent.h"
#include "Character/RZ_CharacterBase.h"
#include "Components/SkeletalMeshComponent.h"
#include "Dialogue/RZ_DialogueAnimation.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "LevelSequencePlayer.h"
#include "Player/RZ_DialogueWidget.h"
#include "Player/RZ_PlayerDialogueComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "Sound/SoundBase.h"
#include "System/TarnwickGameplayTags.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_DialogueSceneTransitionParams).Property("TransitionDuration", &ThisStruct::TransitionDuration, CPF_Edit);
IMPLEMENT_STRUCT(FTriggerPayload_DialogueFinished)
    .Super<FRZ_CallbackSubsystemPayloadType>()
    .Property("Dialogue", &ThisStruct::Dialogue, CPF_Edit | CPF_BlueprintVisible);
IMPLEMENT_CLASS(ARZ_DialogueScene)
    .Property("DialogueCamera", &ThisClass::DialogueCamera, CPF_None)
    .Property("PrimaryPlayerPawn", &ThisClass::PrimaryPlayerPawn, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("DialogueWidget", &ThisClass::DialogueWidget, CPF_None)
    .Property("LoadedDialogueWidgetClass", &ThisClass::LoadedDialogueWidgetClass, CPF_None)
    .Property("ActorsToDestroyOnDialogueFinish", &ThisClass::ActorsToDestroyOnDialogueFinish, CPF_None)
    .Function("EnterDialogueScene", &ThisClass::EnterDialogueScene, FUNC_BlueprintCallable, {"InLocalPlayerController", "InIsParticipant"})
    .Function("AddActorToDestroyOnDialogueFinish", &ThisClass::AddActorToDestroyOnDialogueFinish, FUNC_BlueprintCallable, {"InActor"})
    .Event("ReceiveFinishDialogue", &ThisClass::ReceiveFinishDialogue_Implementation)
    .Event("ReceiveDialoguePlayerRepossessed", &ThisClass::ReceiveDialoguePlayerRepossessed_Implementation);
IMPLEMENT_CLASS(URZ_DialogueSequencePlayerAction)
    .Property("CinematicSequence", &ThisClass::CinematicSequence, CPF_Edit)
    .Property("LockDialogueDuringSequence", &ThisClass::LockDialogueDuringSequence, CPF_Edit)
    .Function("OnDialogueSequenceFinished", &ThisClass::OnDialogueSequenceFinished);

// Key shared by the lock and the unlock of a sequence; both must use the same one for the lock to
// be released.
const TCHAR* const URZ_DialogueSequencePlayerAction::SequenceLock = TEXT("Sequence");

namespace
{
bool IsLiveActor(const AActor* Actor)
{
    // An actor can still pass IsValid while its destruction is under way, so both are tested.
    return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
}

UAnimInstance* AnimationOf(const ARZ_CharacterBase& Character)
{
    return Character.Mesh ? Character.Mesh->GetAnimInstance() : nullptr;
}

// Where a section starts (the montage's start when it has no such section).
float SectionStart(const UAnimMontage& Montage, FName Section)
{
    // An unknown section name gives an index that is not valid in CompositeSections, which leads
    // to 0, the montage's start.
    const int32 Index = Montage.GetSectionIndex(Section);
    return Montage.CompositeSections.IsValidIndex(Index) ? Montage.CompositeSections[Index].StartTime : 0.0f;
}

void PlayMontageFromSection(const ARZ_CharacterBase& Character, UAnimMontage* Montage, FName Section)
{
    UAnimInstance* Animation = AnimationOf(Character);
    if (!Animation || !IsValid(Montage)) return;
    // Plays at normal speed and starts at the section's time, so a section at 2.5 seconds skips
    // the first 2.5 seconds of the montage.
    Animation->Montage_Play(Montage, 1.0f, SectionStart(*Montage, Section));
}
}

ARZ_DialogueScene::ARZ_DialogueScene()
{
    DialogueCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("DialogueCamera"));
    // The camera is the root, so moving the scene actor moves the view with it.
    RootComponent = DialogueCamera.Get();
}

void ARZ_DialogueScene::ReceiveFinishDialogue()
{
    // Called by name through reflection, so a Blueprint override runs if there is one. The name
    // must match the one registered for the event above.
    ProcessEventWithArgs(this, TEXT("ReceiveFinishDialogue"));
}

void ARZ_DialogueScene::ReceiveDialoguePlayerRepossessed()
{
    ProcessEventWithArgs(this, TEXT("ReceiveDialoguePlayerRepossessed"));
}

void ARZ_DialogueScene::EnterDialogueScene(ATarnwickPlayerController* InLocalPlayerController, bool InIsParticipant)
{
    // Only the authority starts a scene; elsewhere the call does nothing.
    if (!HasAuthority() || !IsValid(InLocalPlayerController)) return;
    if (!Context.Participants.IsEmpty())
    {
        if (const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(Context.Participants[0].Get()))
        {
            // The first participant decides the viewpoint. If it is not an ARZ_CharacterBase, or
            // there are no participants, the scene stays where it was placed.
            SetActorTransform(Character->GetDialogueViewTransform());
        }
    }
    if (URZ_PlayerDialogueComponent* DialogueComponent = InLocalPlayerController->GetDialogueComponent())
    {
        // Called before StartDialogue so that the player's component already knows the scene when
        // the first line comes.
        DialogueComponent->EnterDialogueScene(this, InIsParticipant);
    }
    StartDialogue();
}

void ARZ_DialogueScene::AddActorToDestroyOnDialogueFinish(AActor* InActor)
{
    if (!InActor) return;
    ActorsToDestroyOnDialogueFinish.Add(InActor);
}

FText ARZ_DialogueScene::GetSpeakerName(FGameplayTag SpeakerTag) const
{
    const TObjectPtr<AActor>* Speaker = SpeakerTagToActorMap.Find(SpeakerTag);
    const ARZ_CharacterBase* Character = Speaker ? Cast<ARZ_CharacterBase>(Speaker->Get()) : nullptr;
    // An unknown tag, or a speaker that is not an ARZ_CharacterBase, gives an empty name rather
    // than an error.
    return Character ? Character->ReceiveGetSpeakerName() : FText::GetEmpty();
}

AActor* ARZ_DialogueScene::FindParticipant(FGameplayTag Tag) const
{
    for (AActor* Participant : Context.Participants)
    {
        if (!IsValid(Participant)) continue;
        const IRZ_DialogueParticipantInterface* AsParticipant = Cast<IRZ_DialogueParticipantInterface>(Participant);
        // The first valid participant with the tag wins, so two participants with the same tag
        // cannot be told apart here.
        if (AsParticipant && AsParticipant->GetDialogueParticipantTag() == Tag) return Participant;
    }
    return nullptr;
}

void ARZ_DialogueScene::OnDialogueLineStarted(const FRZ_DialogueLineContext& LineContext)
{
    Super::OnDialogueLineStarted(LineContext);
    for (const FRZ_DialogueAnimation& Animation : LineContext.Line.Animations) PlayParticipantAnimation(Animation);
    PlayLineAudio(LineContext);
}

// Goes from the target tag to a character, from its character tag to a collection, and from the
// animation tag to a set of montages. A gap anywhere along the way means that no animation plays;
// the line itself carries on.
void ARZ_DialogueScene::PlayParticipantAnimation(const FRZ_DialogueAnimation& Animation)
{
    if (!Animation.AnimationTag.IsValid() || !Animation.AnimationTarget.IsValid()) return;
    const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(FindParticipant(Animation.AnimationTarget));
    if (!Character) return;
    const UGameInstance* GameInstance = GetWorld() ? GetWorld()->GetGameInstance() : nullptr;
    const URZ_DialogueAnimationSubsystem* Animations = GameInstance ? GameInstance->GetSubsystem<URZ_DialogueAnimationSubsystem>() : nullptr;
    const URZ_DialogueAnimationCollection* Collection = Animations ? Animations->FindCollection(Character->GetCharacterTag()) : nullptr;
    const FRZ_DialogueAnimationSet* Set = Collection ? Collection->DialogueAnimations.Find(Animation.AnimationTag) : nullptr;
    if (!Set || Set->AnimationSequences.IsEmpty()) return;
    // Picks one variant at random. RandRange includes both ends, so three montages give 0 to 2;
    // the empty check above keeps the upper end from becoming -1.
    UAnimMontage* Montage = Set->AnimationSequences[FMath::RandRange(0, Set->AnimationSequences.Num() - 1)];
    if (Montage) PlayMontageFromSection(*Character, Montage, Animation.AnimationSectionName);
}

void ARZ_DialogueScene::PlayLineAudio(const FRZ_DialogueLineContext& LineContext)
{
    for (const FRZ_DialogeAudio& Audio : LineContext.Line.Audio)
    {
        if (!Audio.AudioTarget.IsValid() || !IsValid(Audio.Audio.Get())) continue;
        const AActor* Source = FindParticipant(Audio.AudioTarget);
        // A participant that is being destroyed is passed over, and its sound is not played.
        if (!IsLiveActor(Source)) continue;
        const USceneComponent* Root = Source->GetRootComponent();
        // The position is taken once, when the line starts, and handed over as plain values.
        const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
        const FRotator Rotation = Root ? Root->GetComponentRotation() : FRotator::ZeroRotator;
        USoundPlaybackSubsystem::PlaySoundAtLocation(this, Audio.Audio, Location, Rotation, 1.0f, 1.0f, 0.0f);
    }
}

void ARZ_DialogueScene::OnDialogueLineEnded(const FRZ_DialogueLineContext& LineContext)
{
    Super::OnDialogueLineEnded(LineContext);
    for (const FRZ_DialogueAnimation& Animation : LineContext.Line.Animations)
    {
        // KeepAnimation leaves the montage running into the next line.
        if (Animation.AnimationTag.IsValid() && Animation.LineEndMode != ERZ_DialogueAnimationLineEndMode::KeepAnimation)
        {
            ApplyLineEndAnimation(Animation);
        }
    }
}

void ARZ_DialogueScene::ApplyLineEndAnimation(const FRZ_DialogueAnimation& Animation)
{
    if (!Animation.AnimationTag.IsValid() || !Animation.AnimationTarget.IsValid()) return;
    const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(FindParticipant(Animation.AnimationTarget));
    UAnimInstance* Playing = Character ? AnimationOf(*Character) : nullptr;
    if (!Playing) return;
    // Acts on whatever montage is active now. Which one the line started is not recorded, and the
    // random pick means it cannot be worked out from the tag.
    UAnimMontage* Current = Playing->GetCurrentActiveMontage();
    if (Animation.LineEndMode == ERZ_DialogueAnimationLineEndMode::StopAnimation)
    {
        // A blend-out time of 0 cuts the montage off at once instead of fading it.
        if (Current) Playing->Montage_Stop(0.0f, Current);
        return;
    }
    if (Animation.LineEndMode == ERZ_DialogueAnimationLineEndMode::PlaySection && Current)
    {
        // Looks up the section in the montage that is already playing and starts it again from
        // there. If the section does not exist, the montage starts over from the beginning.
        PlayMontageFromSection(*Character, Current, Animation.LineEndSection);
    }
}

void ARZ_DialogueScene::FinishDialogue(bool bReachedEnd)
{
    Super::FinishDialogue(bReachedEnd);
    ResetDialogue();
    // Runs on clients as well, since the authority check comes after it. The callback and the
    // destruction of actors below are for the authority only.
    ReceiveFinishDialogue();
    if (!HasAuthority()) return;
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(this);
    // The finished trigger is sent only for a dialogue that ran to its end; one that was broken
    // off still cleans up its actors below.
    if (bReachedEnd && Callbacks)
    {
        FTriggerPayload_DialogueFinished Payload;
        // Stays null if there is no primary player, so listeners must allow for a missing player
        // context.
        Payload.PlayerContext = Context.PrimaryPlayer ? Context.PrimaryPlayer->GetPlayerState<APlayerState>() : nullptr;
        Payload.Dialogue = Context.Dialogue;
        Callbacks->EmitCallback(TarnwickGameplayTags::Triggers_DialogueFinished, FInstancedStruct::Make(Payload));
    }
    for (const TWeakObjectPtr<AActor>& Actor : ActorsToDestroyOnDialogueFinish)
    {
        // The list holds weak pointers, so an actor that was destroyed during the dialogue
        // resolves to null and is skipped.
        if (AActor* Live = Actor.Get()) Live->Destroy();
    }
}

// ---- Sequence player action.

void URZ_DialogueSequencePlayerAction::StartDelayedAction(const FRZ_DialogueContext& Context, ARZ_DialogueInstance* Instance)
{
    Super::StartDelayedAction(Context, Instance);
    if (!CinematicSequence) return;
    ALevelSequenceActor* Actor = nullptr;
    // Creates both the player and the actor that carries it; Actor is filled in through the last
    // argument. Both are stored in members before the null check.
    ULevelSequencePlayer* Player =
        ULevelSequencePlayer::CreateLevelSequencePlayer(Context.World.Get(), CinematicSequence, FMovieSceneSequencePlaybackSettings(), Actor);
    SequencePlayer = Player;
    SequenceActor = Actor;
    if (!Player || !Actor) return;
    if (UDefaultLevelSequenceInstanceData* InstanceData = Cast<UDefaultLevelSequenceInstanceData>(Actor->DefaultInstanceData.Get()))
    {
        const USceneComponent* Root = Instance ? Instance->GetRootComponent() : nullptr;
        // Makes the sequence play relative to the dialogue instance instead of the world origin.
        // An instance without a root falls back to the identity transform.
        InstanceData->TransformOrigin = Root ? Root->GetComponentTransform() : FTransform::Identity;
        // Without this flag the actor ignores its instance data, and the origin set above has no
        // effect.
        Actor->bOverrideInstanceData = true;
    }
    Actor->AddBindingByTag(TEXT("Scene"), Instance, false);
    // The tags "Scene" and "Participant1" must match the binding tags in the sequence asset. Only
    // the first participant is bound, or null when there is none.
    Actor->AddBindingByTag(TEXT("Participant1"), Context.Participants.IsEmpty() ? nullptr : Context.Participants[0].Get(), false);
    Actor->SetReplicatePlayback(true);
    // Bound before Play so that the end of the sequence is not missed, however short it is.
    Player->OnFinished.AddUObject(this, &ThisClass::OnDialogueSequenceFinished);
    Player->Play();
    if (LockDialogueDuringSequence && Instance) Instance->LockDialogue(SequenceLock);
}

void URZ_DialogueSequencePlayerAction::OnDialogueSequenceFinished()
{
    ARZ_DialogueInstance* Instance = OwningDialogueInstance.Get();
    // The dialogue may have gone away while the sequence was playing; then there is nothing left
    // to unlock or advance.
    if (!Instance) return;
    // Mirrors the condition used when locking, and comes before AdvanceDialogue so that this
    // action's own lock is no longer held when the dialogue moves on.
    if (LockDialogueDuringSequence) Instance->UnlockDialogue(SequenceLock);
    Instance->AdvanceDialogue(0, false);
}
