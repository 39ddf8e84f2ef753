// The game's dialogue scene: what it hands over, names, plays and announces; the sequence action.

#include "Animation/AnimInstance.h"
#include "Animation/AnimMontage.h"
#include "Camera/CameraComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Components/SkeletalMeshComponent.h"
#include "Dialogue/RZ_DialogueAnimation.h"
#include "Dialogue/RZ_DialogueScene.h"
#include "Engine/AssetManager.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "Game/TarnwickGameMode.h"
#include "GameFramework/PlayerState.h"
#include "LevelSequencePlayer.h"
#include "Player/RZ_PlayerDialogueComponent.h"
#include "Player/TarnwickPlayerController.h"
#include "RZ_CallbackSubsystem.h"
#include "Sound/SoundBase.h"
#include "DialogueSceneTestSupport.h"
#include "System/TarnwickGameplayTags.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A running game with a leading player (controller and player state) and two characters: the
// speaker, of a kind that has dialogue animations, and a listener.
class FDialogueSceneTest : public ::testing::Test
{
protected:
    // Builds the game first, then the leader and the two characters, and last the animation data.
    // The order matters: characters point to Kind, and the animation subsystem is reached through
    // the world's game instance.
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        Leader = World->SpawnActor<ATarnwickPlayerController>();
        ASSERT_NE(Leader, nullptr);
        // The controller is spawned directly instead of logging in, so its player state is set by
        // hand. The payload of a finished dialogue is compared with it later.
        Leader->PlayerState = World->SpawnActor<APlayerState>();
        Kind = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage(), TEXT("SceneTestKind"));
        // The fixture holds plain pointers, which the garbage collector does not see. Rooting
        // keeps the object alive while tests run frames; TearDown takes it out again.
        Kind->AddToRoot();
        Kind->CharacterTag = TwDialogueTestTags::CharacterKind;
        Speaker = MakeCharacter(TwDialogueTestTags::Speaker, TEXT("Mossbeard"));
        Listener = MakeCharacter(TwDialogueTestTags::Listener, TEXT("Fern"));
        // Entering a scene places it at the first participant's view, so this location is what the
        // first test expects of the scene.
        Speaker->ViewTransform = FTransform(FRotator(0.0, 90.0, 0.0), FVector(100.0, 200.0, 30.0));

        Wave = NewObject<UAnimMontage>(GetTransientPackage(), TEXT("SceneTestWave"));
        Wave->AddToRoot();
        Wave->SequenceLength = 4.0f;
        // Distinct start times let a test tell from the start position which section was played:
        // 1.5 means Loop and 3.0 means Outro.
        Wave->CompositeSections = {{TEXT("Intro"), 0.0f}, {TEXT("Loop"), 1.5f}, {TEXT("Outro"), 3.0f}};
        Collection = NewObject<URZ_DialogueAnimationCollection>(GetTransientPackage(), TEXT("SceneTestCollection"));
        Collection->AddToRoot();
        Collection->CharacterTag = TwDialogueTestTags::CharacterKind;
        // The lookup has two steps: the character's kind finds the collection, then the animation
        // tag finds the set. With a single montage in the set, the one that plays is certain.
        Collection->DialogueAnimations.Add(TwDialogueTestTags::Wave, FRZ_DialogueAnimationSet{{Wave}});
        Animations()->AnimationCollectionMap.Add(TwDialogueTestTags::CharacterKind, Collection);
    }
    void TearDown() override
    {
        // The graph goes while the engine is still running, before Loop.Exit takes the world down.
        Graph.reset();
        for (UObject* Object : {static_cast<UObject*>(Kind), static_cast<UObject*>(Wave), static_cast<UObject*>(Collection)})
        {
            // TearDown also runs when an ASSERT stopped SetUp early, and then some of these
            // pointers are still null.
            if (Object) Object->RemoveFromRoot();
        }
        Loop.Exit();
    }
    // Makes a character that a dialogue can find by Tag and name by Name. All of them share Kind,
    // so they all reach the same animation collection.
    ATwDialogueTestCharacter* MakeCharacter(FGameplayTag Tag, const TCHAR* Name)
    {
        ATwDialogueTestCharacter* Character = World->SpawnActor<ATwDialogueTestCharacter>();
        Character->ParticipantTag = Tag;
        Character->SpeakerName = FText::FromString(Name);
        Character->CharacterDataAsset = Kind;
        // Montages are played and recorded by the animation instance. Plays reads it through the
        // mesh, so a character needs one from the start.
        Character->Mesh->SetAnimInstanceClass(UAnimInstance::StaticClass());
        return Character;
    }
    URZ_DialogueAnimationSubsystem* Animations() const { return World->GetGameInstance()->GetSubsystem<URZ_DialogueAnimationSubsystem>(); }
    // Without a list the speaker comes first and the listener second. The order counts: a scene is
    // placed at the first participant, and a sequence binds that one as Participant1.
    ARZ_DialogueScene* MakeScene(TArray<AActor*> Participants = {})
    {
        if (Participants.IsEmpty()) Participants = {Speaker, Listener};
        return Graph->MakeScene(World, Leader, Participants);
    }
    // Runs whole frames of a thirtieth of a second until at least Time has passed, so it can
    // overshoot by a frame. Tests therefore leave a margin around the moments they check.
    void Seconds(float Time)
    {
        for (float Passed = 0.0f; Passed < Time; Passed += 1.0f / 30.0f) Loop.Tick(1.0f / 30.0f);
    }
    // Returns the live record of montage plays, which grows as the character plays more. A test
    // that needs an earlier count has to store the number.
    static const TArray<UAnimInstance::FMontagePlay>& Plays(const ARZ_CharacterBase* Character)
    {
        return Character->Mesh->GetAnimInstance()->GetMontagePlays();
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
    ATarnwickPlayerController* Leader = nullptr;
    UCharacterPrimaryDataAsset* Kind = nullptr;
    ATwDialogueTestCharacter* Speaker = nullptr;
    ATwDialogueTestCharacter* Listener = nullptr;
    UAnimMontage* Wave = nullptr;
    URZ_DialogueAnimationCollection* Collection = nullptr;
    std::unique_ptr<FTwDialogueGraph> Graph = std::make_unique<FTwDialogueGraph>(TEXT("SceneTest"));
};
}

// Covers a normal entry, an entry without a controller and an entry on a client's copy. The
// leader's component keeps the first scene throughout, which shows that the later attempts did not
// hand theirs over.
TEST_F(FDialogueSceneTest, EnteringMovesToTheFirstParticipantHandsTheSceneOverAndStarts)
{
    Graph->Chain({0});
    ARZ_DialogueScene* Scene = MakeScene();
    ASSERT_NE(Scene, nullptr);
    // With the camera as root, moving the scene to a participant's view moves the camera along
    // with it.
    EXPECT_EQ(Scene->GetRootComponent(), Scene->DialogueCamera);
    EXPECT_EQ(Scene->DialogueCamera->GetFName(), FName(TEXT("DialogueCamera")));
    Scene->EnterDialogueScene(Leader, true);
    EXPECT_TRUE(Scene->GetActorLocation().Equals(FVector(100.0, 200.0, 30.0)));
    EXPECT_EQ(Leader->GetDialogueComponent()->DialogueScene, Scene);
    EXPECT_TRUE(Leader->GetDialogueComponent()->IsParticipant());
    EXPECT_TRUE(Scene->HasStarted());
    // No controller: nothing happens.
    ARZ_DialogueScene* Other = MakeScene();
    Other->EnterDialogueScene(nullptr, true);
    EXPECT_FALSE(Other->HasStarted());
    // A client's copy of a scene is entered through the server's: on its own it neither moves,
    // nor hands itself over, nor starts.
    ARZ_DialogueScene* Copy = MakeScene();
    // The role alone makes this scene act as a client's copy, so the rule can be checked in one
    // world without a network session.
    Copy->SetRole(ROLE_SimulatedProxy);
    const FVector Before = Copy->GetActorLocation();
    Copy->EnterDialogueScene(Leader, false);
    EXPECT_FALSE(Copy->HasStarted());
    EXPECT_EQ(Leader->GetDialogueComponent()->DialogueScene, Scene);
    EXPECT_EQ(Copy->GetActorLocation(), Before);
}

// The question has two outputs, with only output 1 linked. Taking output 0 runs off the end of the
// graph and announces the finish; taking output 1 reaches the quit node and announces nothing.
TEST_F(FDialogueSceneTest, ReachingTheEndAnnouncesItOnceAndAQuitNodeDoesNot)
{
    URZ_DialogueContentNode* Ask = Graph->Content(TEXT("Stay?"), 2);
    FTwDialogueGraph::Link(Graph->Start, Ask);
    FTwDialogueGraph::Link(Ask, Graph->Quit(), 1);
    URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(World);
    ASSERT_NE(Callbacks, nullptr);
    TArray<FTriggerPayload_DialogueFinished> Received;
    ASSERT_TRUE(Callbacks
                    ->RegisterNativeCallback(TarnwickGameplayTags::Triggers_DialogueFinished, StaticStruct<FTriggerPayload_DialogueFinished>(),
                                             FRZ_NativeCallbackDelegate::CreateLambda([&](UWorld*, const FInstancedStruct& Payload) {
                                                 Received.Add(Payload.Get<FTriggerPayload_DialogueFinished>());
                                             }))
                    .IsSet());
    struct FCase
    {
        int32 Choice;
        int32 Payloads;
    };
    // Output 0 leads nowhere (the end), output 1 to the quit node.
    const FCase Cases[] = {{1, 0}, {0, 1}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Choice);
        Received.Reset();
        // A finished scene is due for removal, so each case gets a new one. The callback stays
        // registered across both, which is why the received list is emptied first.
        ARZ_DialogueScene* Scene = MakeScene();
        Scene->EnterDialogueScene(Leader, true);
        // The first choice only leaves the start node and brings up the question. The second one
        // is the answer under test.
        Scene->RegisterChoice(0, false);
        Scene->RegisterChoice(Case.Choice, false);
        ASSERT_EQ(Received.Num(), Case.Payloads);
        // The scene's state is back to its defaults right after finishing; it goes in 10 seconds.
        EXPECT_FALSE(Scene->HasStarted());
        EXPECT_FLOAT_EQ(Scene->GetLifeSpan(), 10.0f);
        // Without a payload there is no element 0 to look at.
        if (Case.Payloads == 0) continue;
        EXPECT_EQ(Received[0].Dialogue, Graph->Asset);
        EXPECT_EQ(Received[0].PlayerContext, Leader->PlayerState);
    }
}

// Actors given to a scene must survive until the dialogue ends. One of them is destroyed
// beforehand, so finishing also has to cope with an entry whose actor is already gone.
TEST_F(FDialogueSceneTest, TheActorsItWasGivenGoWithTheFinish)
{
    Graph->Chain({0});
    ARZ_DialogueScene* Scene = MakeScene();
    AActor* Prop = World->SpawnActor<AActor>();
    AActor* Gone = World->SpawnActor<AActor>();
    Scene->AddActorToDestroyOnDialogueFinish(Prop);
    Scene->AddActorToDestroyOnDialogueFinish(Prop);
    Scene->AddActorToDestroyOnDialogueFinish(Gone);
    Scene->AddActorToDestroyOnDialogueFinish(nullptr);
    // Four calls leave three entries, so not every call adds one.
    EXPECT_EQ(Scene->ActorsToDestroyOnDialogueFinish.Num(), 3);
    Gone->Destroy();
    Scene->StartDialogue();
    // This brings up the single line, and the prop must still be there. The next choice leaves the
    // line, which has nothing after it, and so ends the dialogue.
    Scene->RegisterChoice(0, false);
    EXPECT_FALSE(Prop->IsActorBeingDestroyed() || !IsValid(Prop));
    Scene->RegisterChoice(0, false);
    EXPECT_TRUE(!IsValid(Prop) || Prop->IsActorBeingDestroyed());
}

TEST_F(FDialogueSceneTest, SpeakersAreNamedByTheirCharacters)
{
    URZ_DialogueContentNode* Line = Graph->Content(TEXT("Hello"));
    FTwDialogueGraph::Link(Graph->Start, Line);
    ARZ_DialogueExampleParticipant* Sign = World->SpawnActor<ARZ_DialogueExampleParticipant>();
    // The sign takes the listener's tag and stands in for it in this scene, so the lookup does
    // find a participant, only not one that is a character.
    Sign->ParticipantTag = TwDialogueTestTags::Listener;
    ARZ_DialogueScene* Scene = MakeScene({Speaker, Sign});
    Scene->StartDialogue();
    Scene->RegisterChoice(0, false);
    EXPECT_EQ(Scene->GetCurrentDialogueLine().SpeakerName.ToString(), TEXT("Mossbeard"));
    // A participant that is no character has no name.
    EXPECT_TRUE(Scene->GetSpeakerName(TwDialogueTestTags::Listener).IsEmpty());
    // No participant carries this tag, so here the lookup itself finds nobody.
    EXPECT_TRUE(Scene->GetSpeakerName(TwDialogueTestTags::Wave).IsEmpty());
}

// Each case breaks one link in the chain from target tag to participant, to character, to
// collection, to set, to montage. Only the first case has the whole chain and plays.
TEST_F(FDialogueSceneTest, LineAnimationsPlayOnlyForACharacterWithASetForTheTag)
{
    ARZ_DialogueExampleParticipant* Sign = World->SpawnActor<ARZ_DialogueExampleParticipant>();
    // The animation tag doubles as the sign's participant tag, so a case that targets it reaches a
    // participant that is not a character.
    Sign->ParticipantTag = TwDialogueTestTags::Wave;
    URZ_DialogueAnimationCollection* EmptyKind = NewObject<URZ_DialogueAnimationCollection>(GetTransientPackage());
    // A set for the tag exists but holds no montage, which differs from having no collection at
    // all.
    EmptyKind->DialogueAnimations.Add(TwDialogueTestTags::Wave, FRZ_DialogueAnimationSet());
    struct FCase
    {
        const TCHAR* Name;
        FGameplayTag Target;
        FGameplayTag Animation;
        URZ_DialogueAnimationCollection* Collection;
        int32 SpeakerPlays;
    };
    const FCase Cases[] = {
        {TEXT("the speaker waves from Loop"), TwDialogueTestTags::Speaker, TwDialogueTestTags::Wave, Collection, 1},
        {TEXT("no animation tag"), TwDialogueTestTags::Speaker, FGameplayTag(), Collection, 0},
        {TEXT("no participant has the target tag"), TwDialogueTestTags::CharacterKind, TwDialogueTestTags::Wave, Collection, 0},
        {TEXT("the target is no character"), TwDialogueTestTags::Wave, TwDialogueTestTags::Wave, Collection, 0},
        {TEXT("the character's kind has no collection"), TwDialogueTestTags::Speaker, TwDialogueTestTags::Wave, nullptr, 0},
        {TEXT("the set has no montage"), TwDialogueTestTags::Speaker, TwDialogueTestTags::Wave, EmptyKind, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Removes what SetUp or the case before put in. A case with a null collection then runs
        // with an empty map.
        Animations()->AnimationCollectionMap.Reset();
        if (Case.Collection) Animations()->AnimationCollectionMap.Add(TwDialogueTestTags::CharacterKind, Case.Collection);
        FTwDialogueGraph CaseGraph(TEXT("Animations"));
        URZ_DialogueContentNode* Line = CaseGraph.Content(TEXT("Hello"));
        // The entry names the target, the animation and the section to start from.
        Line->Lines[0].Animations.Add({Case.Target, Case.Animation, TEXT("Loop")});
        FTwDialogueGraph::Link(CaseGraph.Start, Line);
        ARZ_DialogueScene* Scene = CaseGraph.MakeScene(World, Leader, {Speaker, Sign});
        // The speaker is shared by all the cases and its record keeps growing, so only the
        // difference counts.
        const int32 Before = Plays(Speaker).Num();
        Scene->StartDialogue();
        Scene->RegisterChoice(0, false);
        ASSERT_EQ(Plays(Speaker).Num() - Before, Case.SpeakerPlays);
        if (Case.SpeakerPlays == 0) continue;
        EXPECT_EQ(Plays(Speaker).Last().Montage.Get(), Wave);
        // Loop starts at 1.5 s in the montage, so it was entered at the named section and not at
        // 0.
        EXPECT_FLOAT_EQ(Plays(Speaker).Last().StartPosition, 1.5f);
        EXPECT_FLOAT_EQ(Plays(Speaker).Last().PlayRate, 1.0f);
    }
}

// The line starts the montage at Loop, and leaving the line applies the mode. Keeping and stopping
// add no play, so the last start stays 1.5. PlaySection adds a second play, from Outro at 3.0.
TEST_F(FDialogueSceneTest, AtTheLineEndAnAnimationIsKeptStoppedOrPlayedFromItsSection)
{
    struct FCase
    {
        ERZ_DialogueAnimationLineEndMode Mode;
        bool bPlayingAfter;
        int32 Plays;
        float LastStart;
    };
    const FCase Cases[] = {
        {ERZ_DialogueAnimationLineEndMode::KeepAnimation, true, 1, 1.5f},
        {ERZ_DialogueAnimationLineEndMode::StopAnimation, false, 1, 1.5f},
        {ERZ_DialogueAnimationLineEndMode::PlaySection, true, 2, 3.0f},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(static_cast<int32>(Case.Mode));
        // A new character for each case starts with an empty record, so the plays can be compared
        // as plain counts.
        ATwDialogueTestCharacter* Actor = MakeCharacter(TwDialogueTestTags::Speaker, TEXT("Actor"));
        FTwDialogueGraph CaseGraph(TEXT("LineEnd"));
        URZ_DialogueContentNode* Line = CaseGraph.Content(TEXT("Hello"));
        Line->Lines[0].Animations.Add({TwDialogueTestTags::Speaker, TwDialogueTestTags::Wave, TEXT("Loop"), Case.Mode, TEXT("Outro")});
        FTwDialogueGraph::Link(CaseGraph.Start, Line);
        // Gives the line somewhere to go, so the mode is applied on moving to another line and not
        // at the end of the dialogue.
        FTwDialogueGraph::Link(Line, CaseGraph.Content(TEXT("Next")));
        ARZ_DialogueScene* Scene = CaseGraph.MakeScene(World, Leader, {Actor});
        Scene->StartDialogue();
        // The first choice shows the line and starts its animation; the second leaves it and so
        // brings about the line end.
        Scene->RegisterChoice(0, false);
        Scene->RegisterChoice(0, false);
        UAnimInstance* Animation = Actor->Mesh->GetAnimInstance();
        EXPECT_EQ(Animation->Montage_IsPlaying(Wave), Case.bPlayingAfter);
        ASSERT_EQ(Plays(Actor).Num(), Case.Plays);
        EXPECT_FLOAT_EQ(Plays(Actor).Last().StartPosition, Case.LastStart);
    }
}

// Of the five entries two are heard. The first has no source tag, the second no sound, and the
// third names a tag that no participant here has. The other two play in the order they are listed,
// each at its participant's location.
TEST_F(FDialogueSceneTest, LineSoundsPlayAtTheirSourcesAndSkipEntriesWithoutOne)
{
    USoundBase* Hum = NewObject<USoundBase>(GetTransientPackage(), TEXT("SceneTestHum"));
    USoundBase* Bell = NewObject<USoundBase>(GetTransientPackage(), TEXT("SceneTestBell"));
    // Moves the listener away from the origin, so a sound played at a default location would not
    // pass for one played at its source.
    Listener->SetActorLocation(FVector(5.0, 6.0, 7.0));
    URZ_DialogueContentNode* Line = Graph->Content(TEXT("Listen"));
    Line->Lines[0].Audio = {{FGameplayTag(), Hum}, {TwDialogueTestTags::Listener, nullptr}, {TwDialogueTestTags::Wave, Hum},
                            {TwDialogueTestTags::Listener, Bell}, {TwDialogueTestTags::Speaker, Hum}};
    FTwDialogueGraph::Link(Graph->Start, Line);
    ARZ_DialogueScene* Scene = MakeScene();
    Scene->StartDialogue();
    Scene->RegisterChoice(0, false);
    const TArray<FPlayedSound>& Played = World->GetSubsystem<USoundPlaybackSubsystem>()->GetPlayedSounds();
    ASSERT_EQ(Played.Num(), 2);
    EXPECT_EQ(Played[0].Sound.Get(), Bell);
    EXPECT_TRUE(Played[0].Location.Equals(FVector(5.0, 6.0, 7.0)));
    EXPECT_FLOAT_EQ(Played[0].VolumeMultiplier, 1.0f);
    EXPECT_FLOAT_EQ(Played[0].PitchMultiplier, 1.0f);
    EXPECT_EQ(Played[1].Sound.Get(), Hum);
    EXPECT_TRUE(Played[1].Location.Equals(Speaker->GetActorLocation()));
}

// The first and third collections share a kind, and the one between them has another. All three
// are registered with the asset manager, and the subsystem then fills its map from there.
TEST_F(FDialogueSceneTest, ALaterCollectionOfTheSameKindReplacesAnEarlierOne)
{
    URZ_DialogueAnimationCollection* Loaded[3] = {};
    const TCHAR* Names[] = {TEXT("SceneTestFirstKind"), TEXT("SceneTestOtherKind"), TEXT("SceneTestSecondKind")};
    for (int32 Index = 0; Index < 3; ++Index)
    {
        // Each collection gets a named package of its own, because the asset manager finds it by
        // path and its asset id is built from its name.
        UPackage* Package = CreatePackage(*FString::Printf(TEXT("/Game/TwDialogueTests/Collections/%s"), Names[Index]));
        Package->AddToRoot();
        Loaded[Index] = NewObject<URZ_DialogueAnimationCollection>(Package, FName(Names[Index]), RF_Public);
        Loaded[Index]->AddToRoot();
        Loaded[Index]->CharacterTag = Index == 1 ? TwDialogueTestTags::Listener : TwDialogueTestTags::CharacterKind;
        EXPECT_EQ(Loaded[Index]->GetPrimaryAssetId(), FPrimaryAssetId(TEXT("DialogueAnimationCollection"), FName(Names[Index])));
        ASSERT_TRUE(UAssetManager::Get().AddPrimaryAsset(Loaded[Index]->GetPrimaryAssetId(), FSoftObjectPath(Loaded[Index])));
    }
    URZ_DialogueAnimationSubsystem* Subsystem = Animations();
    // SetUp has already entered a collection for this kind. Clearing it makes sure that the
    // results come from the registered assets.
    Subsystem->AnimationCollectionMap.Reset();
    Subsystem->OnAnimationCollectionsLoaded(URZ_DialogueAnimationCollection::GetCollectionAssetType());
    // The third was registered after the first and has taken its place. The second is untouched,
    // as its tag differs.
    EXPECT_EQ(Subsystem->FindCollection(TwDialogueTestTags::CharacterKind), Loaded[2]);
    EXPECT_EQ(Subsystem->FindCollection(TwDialogueTestTags::Listener), Loaded[1]);
    EXPECT_EQ(Subsystem->FindCollection(TwDialogueTestTags::Wave), nullptr);
    // Loading again starts from an empty map.
    Subsystem->LoadAllAnimationAssets();
    // The map is empty straight after the call because the collections arrive later, so a lookup
    // in between finds nothing. The frames run below let the load finish.
    EXPECT_EQ(Subsystem->FindCollection(TwDialogueTestTags::Listener), nullptr);
    Seconds(0.2f);
    EXPECT_EQ(Subsystem->FindCollection(TwDialogueTestTags::Listener), Loaded[1]);
    for (URZ_DialogueAnimationCollection* Collection : Loaded)
    {
        Collection->RemoveFromRoot();
        Collection->GetOutermost()->RemoveFromRoot();
    }
}

// The dialogue enters the sequence node by output 1 on purpose. Going on afterwards must use
// output 0, and if the last choice were used again, the scene would end up at the node named
// Wrong.
TEST_F(FDialogueSceneTest, ASequenceHoldsTheDialogueWhileItPlaysThenGoesOnByChoiceZero)
{
    ULevelSequence* Cinematic = NewObject<ULevelSequence>(GetTransientPackage(), TEXT("SceneTestCinematic"));
    Cinematic->AddToRoot();
    // One second is the measure for the waits below: after 0.5 s the sequence still plays, and
    // after 1.2 s in all it has ended.
    Cinematic->Duration = 1.0f;
    URZ_DialogueContentNode* Before = Graph->Content(TEXT("Look"), 2);
    URZ_DialogueDelayedActionNode* Play = NewObject<URZ_DialogueDelayedActionNode>(Graph->Asset);
    // This node is made by hand, so the test adds it to the asset's list itself.
    Graph->Asset->AllNodes.Add(Play);
    URZ_DialogueSequencePlayerAction* Action = NewObject<URZ_DialogueSequencePlayerAction>(Play);
    Action->CinematicSequence = Cinematic;
    Play->Actions.Add(Action);
    URZ_DialogueContentNode* After = Graph->Content(TEXT("Wow"));
    URZ_DialogueContentNode* Wrong = Graph->Content(TEXT("Output 1"));
    FTwDialogueGraph::Link(Graph->Start, Before);
    FTwDialogueGraph::Link(Before, Play, 1);
    FTwDialogueGraph::Link(Play, After, 0);
    FTwDialogueGraph::Link(Play, Wrong, 1);
    ARZ_DialogueScene* Scene = MakeScene();
    // Moved off the origin so that the sequence's transform origin can be recognised as the
    // scene's location.
    Scene->SetActorLocation(FVector(10.0, 20.0, 30.0));
    Scene->StartDialogue();
    Scene->RegisterChoice(0, false);
    Scene->RegisterChoice(1, false);

    ALevelSequenceActor* SequenceActor = Action->GetSequenceActor();
    ASSERT_NE(SequenceActor, nullptr);
    ASSERT_NE(Action->GetSequencePlayer(), nullptr);
    EXPECT_TRUE(Action->GetSequencePlayer()->IsPlaying());
    EXPECT_EQ(Action->GetSequencePlayer()->GetSequence(), Cinematic);
    EXPECT_EQ(SequenceActor->FindBoundActors(TEXT("Scene")), TArray<AActor*>{Scene});
    // Participants are numbered from 1, so this is the speaker, the first of the default list.
    EXPECT_EQ(SequenceActor->FindBoundActors(TEXT("Participant1")), TArray<AActor*>{Speaker});
    EXPECT_TRUE(SequenceActor->bOverrideInstanceData);
    EXPECT_TRUE(SequenceActor->GetReplicatePlayback());
    EXPECT_TRUE(Cast<UDefaultLevelSequenceInstanceData>(SequenceActor->DefaultInstanceData.Get())
                    ->TransformOrigin.GetLocation()
                    .Equals(FVector(10.0, 20.0, 30.0)));
    // The lock is held under a name while the sequence plays. It is what makes the advance below
    // return false, and it must be gone before the dialogue can go on.
    EXPECT_EQ(Scene->DialogueLocks, TArray<FName>{FName(TEXT("Sequence"))});

    // Advancing while it plays does nothing.
    EXPECT_FALSE(Scene->AdvanceDialogue(1, false));
    EXPECT_EQ(Scene->GetCurrentNode(), Play);
    Seconds(0.5f);
    EXPECT_EQ(Scene->GetCurrentNode(), Play);
    Seconds(0.7f);
    EXPECT_TRUE(Scene->DialogueLocks.IsEmpty());
    EXPECT_EQ(Scene->GetCurrentNode(), After);
    Cinematic->RemoveFromRoot();
}

// The first case has no sequence and asks for a lock, the second has one and asks for none.
// Neither ends up with a lock: with nothing to play, none is taken even when asked for.
TEST_F(FDialogueSceneTest, WithoutASequenceTheDialogueWaitsAndUnlockedItCanBeAdvanced)
{
    ULevelSequence* Cinematic = NewObject<ULevelSequence>(GetTransientPackage(), TEXT("SceneTestShort"));
    Cinematic->AddToRoot();
    struct FCase
    {
        ULevelSequence* Sequence;
        bool bLock;
        bool bPlays;
    };
    const FCase Cases[] = {{nullptr, true, false}, {Cinematic, false, true}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.bPlays);
        FTwDialogueGraph CaseGraph(TEXT("NoSequence"));
        URZ_DialogueDelayedActionNode* Play = NewObject<URZ_DialogueDelayedActionNode>(CaseGraph.Asset);
        CaseGraph.Asset->AllNodes.Add(Play);
        URZ_DialogueSequencePlayerAction* Action = NewObject<URZ_DialogueSequencePlayerAction>(Play);
        Action->CinematicSequence = Case.Sequence;
        Action->LockDialogueDuringSequence = Case.bLock;
        Play->Actions.Add(Action);
        URZ_DialogueContentNode* After = CaseGraph.Content(TEXT("After"));
        FTwDialogueGraph::Link(CaseGraph.Start, Play);
        FTwDialogueGraph::Link(Play, After);
        ARZ_DialogueScene* Scene = CaseGraph.MakeScene(World, Leader, {Speaker});
        Scene->StartDialogue();
        // Leaves the start node and lands on the action node, where the action runs at once.
        Scene->RegisterChoice(0, false);
        EXPECT_EQ(Scene->GetCurrentNode(), Play);
        EXPECT_TRUE(Scene->DialogueLocks.IsEmpty());
        EXPECT_EQ(Action->GetSequencePlayer() != nullptr, Case.bPlays);
        Seconds(1.2f);
        // Without a sequence nothing advances it; an unlocked sequence advanced it at its end.
        EXPECT_EQ(Scene->GetCurrentNode(), Case.bPlays ? static_cast<URZ_DialogueBaseNode*>(After) : Play);
    }
    Cinematic->RemoveFromRoot();
}

// The server makes every choice here, and the client's copy follows by replaying them. Both worlds
// listen for the finish, so an announcement on the wrong side would be counted.
TEST(DialogueSceneNet, ClientsReplayTheLinesButOnlyTheServerAnnouncesTheEndAndRemovesActors)
{
    FNetTestSession::FParams Params;
    Params.GameModeClass = ATarnwickGameMode::StaticClass();
    auto Session = std::make_unique<FNetTestSession>(Params);
    ASSERT_TRUE(Session->IsReady());
    ATarnwickPlayerController* ServerController = Cast<ATarnwickPlayerController>(Session->ServerControllerOf(0));
    ASSERT_NE(ServerController, nullptr);
    FTwDialogueGraph Graph(TEXT("SceneNet"));
    // Two lines, the first with two choices and the second with none. Taking choice 1 on the first
    // line still leads to the second.
    Graph.Chain({2, 0});
    ARZ_DialogueScene* Scene = Graph.MakeScene(Session->Server(), ServerController);
    ASSERT_NE(Scene, nullptr);
    AActor* Prop = Session->Server()->SpawnActor<AActor>();
    Scene->AddActorToDestroyOnDialogueFinish(Prop);

    int32 Announced[2] = {0, 0};
    UWorld* Worlds[2] = {Session->Server(), Session->Client(0)};
    for (int32 Side = 0; Side < 2; ++Side)
    {
        URZ_CallbackSubsystem* Callbacks = URZ_CallbackSubsystem::Get(Worlds[Side]);
        ASSERT_NE(Callbacks, nullptr);
        // The lambda copies this pointer, so each side counts into its own element after the loop
        // variable is gone.
        int32* Count = &Announced[Side];
        ASSERT_TRUE(Callbacks
                        ->RegisterNativeCallback(TarnwickGameplayTags::Triggers_DialogueFinished, StaticStruct<FTriggerPayload_DialogueFinished>(),
                                                 FRZ_NativeCallbackDelegate::CreateLambda([Count](UWorld*, const FInstancedStruct&) { ++*Count; }))
                        .IsSet());
    }
    Scene->StartDialogue();
    ARZ_DialogueScene* ClientScene = nullptr;
    // Waits for the copy and its context before any choice is made, so the client is seen going
    // through each line in turn.
    ASSERT_TRUE(Session->TickUntil([&] { return (ClientScene = Session->FindClientCopy(0, Scene)) != nullptr && ClientScene->Context.Dialogue == Graph.Asset; }));
    Scene->RegisterChoice(0, false);
    ASSERT_TRUE(Session->TickUntil([&] { return ClientScene->GetCurrentDialogueLine().Line.Line.ToString() == TEXT("line 0"); }));
    Scene->RegisterChoice(1, false);
    ASSERT_TRUE(Session->TickUntil([&] { return ClientScene->GetCurrentDialogueLine().Line.Line.ToString() == TEXT("line 1"); }));
    Scene->RegisterChoice(0, false);
    // The client's copy finishes by replaying the same choice; its state is reset right after.
    ASSERT_TRUE(Session->TickUntil([&] { return ClientScene->Choices.Num() == 3 && !ClientScene->HasStarted(); }));
    // The client has finished already. These extra ticks give an announcement on its side time to
    // show up before the counts are compared.
    Session->Tick(5);
    // The server announces once and the client not at all, although both went through the same end
    // of the dialogue.
    EXPECT_EQ(Announced[0], 1);
    EXPECT_EQ(Announced[1], 0);
    EXPECT_TRUE(!IsValid(Prop) || Prop->IsActorBeingDestroyed());
    // Locals are destroyed in reverse order, so without this the graph and the counters would go
    // before the session that still uses them.
    Session.reset();
}
