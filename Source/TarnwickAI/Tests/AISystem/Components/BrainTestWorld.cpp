/*
 * Builds the world in which the brain tests run: an engine loop owns the world, a data asset
 * describes the behaviour, and a creature is spawned from that asset. A test calls MakeBehaviour,
 * passes the result to Spawn or SpawnCreature and then moves time on with Frame. The asset and the
 * components' start values are written between the deferred spawn and its finish, so the creature
 * initializes with them. The recording task keeps what its state tree offered on entry, and
 * RunningTask fetches it for the test.
 */
#include "BrainTestWorld.h"

#include "AISystem/StateTree/RZ_StateTreeSchema.h"
#include "AISystem/TarnwickAIController.h"
#include "AISystem/TarnwickAITags.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtInstance.h"
#include "BtTestNodes.h"
#include "Engine/World.h"
#include "UObject/Package.h"
#include "NativeGameplayTags.h"
#include "UObject/ReflectionBuilder.h"

// The content registers the brain-stop tag from its configuration; the tests register it themselves.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_TwTest_BrainStop, "Status.AI.Brain.Stop");

IMPLEMENT_CLASS(UTwRecordingTask);
IMPLEMENT_CLASS(UTwBrainTestWorldSubsystem);
IMPLEMENT_CLASS(ATwBrainCreature)
    .Property("StateTreeBrain", &ThisClass::StateTreeBrain)
    .Property("TreeBrain", &ThisClass::TreeBrain)
    .Property("Significance", &ThisClass::Significance);
IMPLEMENT_CLASS(ATwTreeOnlyCreature).Property("TreeBrain", &ThisClass::TreeBrain);

EStateTreeRunStatus UTwRecordingTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition)
{
    SeenActor = Context.GetContextDataByName(FName(TEXT("Actor")));
    SeenController = Context.GetContextDataByName(FName(TEXT("AIController")));
    SeenAbilitySystem = Context.GetContextDataByName(FName(TEXT("AbilitySystemComponent")));
    // The views are taken on entry and not refreshed, so the Seen fields describe the start of the
    // run and not its later state.
    SeenExternalData = Context.GetExternalDataViews();
    return Super::EnterState(Context, Transition);
}

ATwBrainCreature::ATwBrainCreature()
{
    StateTreeBrain = CreateDefaultSubobject<URZ_StateTreeComponent>(TEXT("StateTreeBrain"));
    TreeBrain = CreateDefaultSubobject<URZ_BtCharacterComponent>(TEXT("TreeBrain"));
    Significance = CreateDefaultSubobject<UTarnwickSignificanceComponent>(TEXT("Significance"));
}

ATwTreeOnlyCreature::ATwTreeOnlyCreature()
{
    TreeBrain = CreateDefaultSubobject<URZ_BtCharacterComponent>(TEXT("TreeBrain"));
}

void FBrainWorldTest::SetUp()
{
    ASSERT_TRUE(Loop.Init({}));
    World = Loop.GetWorld();
    ASSERT_NE(World, nullptr);
    ASSERT_TRUE(World->HasBegunPlay());
    // StopTag returns an invalid tag when the name is not registered. Checking it here makes that
    // a setup failure instead of a stop tag that silently does nothing.
    ASSERT_TRUE(StopTag().IsValid());
}

void FBrainWorldTest::TearDown()
{
    // World only borrows the loop's world, so the pointer is dropped before Exit shuts the engine
    // down.
    World = nullptr;
    Loop.Exit();
}

UBehaviourComponentDataAsset* FBrainWorldTest::MakeBehaviour(ERZ_BrainKind Kind, UClass* SchemaClass)
{
    UBehaviourComponentDataAsset* Behaviour = NewObject<UBehaviourComponentDataAsset>(GetTransientPackage());
    Behaviour->BrainKind = Kind;
    Behaviour->ScriptableBehavior = UBtTestDefinitionFactory::StaticClass();
    Behaviour->BehaviorContextFactory = UBtContextFactory::StaticClass();
    Behaviour->AIController = ATarnwickAIController::StaticClass();
    UStateTree* Tree = NewObject<UStateTree>(GetTransientPackage());
    // The tree is the outer of its schema and its task, so they belong to the same transient
    // asset. A null SchemaClass selects URZ_StateTreeSchema.
    Tree->Schema = NewObject<UStateTreeSchema>(Tree, SchemaClass ? SchemaClass : URZ_StateTreeSchema::StaticClass());
    Tree->Tasks.Add(NewObject<UTwRecordingTask>(Tree));
    Behaviour->BaseStateTree.SetStateTree(Tree);
    return Behaviour;
}

ARZ_CharacterBase* FBrainWorldTest::Spawn(UBehaviourComponentDataAsset* Behaviour, ERZ_InitialBrain InitialBrain, UClass* Class, ESignificanceLevel Level)
{
    const FTransform Where(FRotator::ZeroRotator, FVector(100.0, 0.0, 0.0));
    ARZ_CharacterBase* Creature = World->SpawnActorDeferred<ARZ_CharacterBase>(Class ? Class : ATwBrainCreature::StaticClass(), Where);
    if (!Creature) return nullptr;
    UCharacterPrimaryDataAsset* Asset = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
    // With a null Behaviour the character still gets a data asset, but one with an empty component
    // list.
    if (Behaviour) Asset->ComponentDataAssets.Add(Behaviour);
    Creature->CharacterDataAsset = Asset;
    // The components are looked up by class because Spawn also serves creatures that lack one,
    // such as ATwTreeOnlyCreature, which declares no significance component.
    if (URZ_BtCharacterComponent* Tree = Creature->FindComponentByClass<URZ_BtCharacterComponent>()) Tree->InitialBrain = InitialBrain;
    if (UTarnwickSignificanceComponent* Significance = Creature->FindComponentByClass<UTarnwickSignificanceComponent>()) Significance->SignificanceLevel = Level;
    Creature->FinishSpawning(Where);
    return Creature;
}

ATwBrainCreature* FBrainWorldTest::SpawnCreature(UBehaviourComponentDataAsset* Behaviour, ERZ_InitialBrain InitialBrain, ESignificanceLevel Level)
{
    return Cast<ATwBrainCreature>(Spawn(Behaviour, InitialBrain, ATwBrainCreature::StaticClass(), Level));
}

void FBrainWorldTest::Frame(int32 Count)
{
    // The step is fixed at 0.05 seconds, so Frame(2) moves the engine on by 0.1 seconds.
    for (int32 Index = 0; Index < Count; ++Index) Loop.Tick(0.05f);
}

UTwRecordingTask* FBrainWorldTest::RunningTask(const URZ_StateTreeComponent* Brain)
{
    // Yields null for a null brain, for one without task instances, and when its first task is of
    // another class, so callers need only one null check.
    return Brain && !Brain->GetTaskInstances().IsEmpty() ? Cast<UTwRecordingTask>(Brain->GetTaskInstances()[0].Get()) : nullptr;
}

FGameplayTag FBrainWorldTest::StopTag()
{
    return FGameplayTag::RequestGameplayTag(TarnwickAITags::BrainStopTagName, false);
}
