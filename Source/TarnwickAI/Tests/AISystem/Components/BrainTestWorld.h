#pragma once

// What the brain tests share: a running engine, creatures with both brains (or only the behaviour
// tree brain) spawned from a behaviour data asset, and a state-tree task that records what its run saw.
#include "BehaviorTree/BtInstance.h"
#include "AISystem/Components/RZ_BtCharacterComponent.h"
#include "AISystem/Components/RZ_StateTreeComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Components/TarnwickSignificanceComponent.h"
#include "Engine/EngineLoop.h"
#include "StateTree.h"
#include "StateTreeExecutionContext.h"
#include "Subsystems/WorldSubsystem.h"

#include <gtest/gtest.h>

#include <optional>

class ATarnwickAIController;

// Runs until stopped; records the context data and the external data of its run.
class UTwRecordingTask : public UStateTreeTaskBlueprintBase
{
    DECLARE_CLASS(UTwRecordingTask, UStateTreeTaskBlueprintBase)

public:
    UTwRecordingTask() = default;
    EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) override;

    UObject* SeenActor = nullptr;
    UObject* SeenController = nullptr;
    UObject* SeenAbilitySystem = nullptr;
    TArray<UObject*> SeenExternalData;
};

class UTwBrainTestWorldSubsystem : public UWorldSubsystem
{
    DECLARE_CLASS(UTwBrainTestWorldSubsystem, UWorldSubsystem)

public:
    UTwBrainTestWorldSubsystem() = default;
};

class ATwBrainCreature : public ARZ_CharacterBase
{
    DECLARE_CLASS(ATwBrainCreature, ARZ_CharacterBase)

public:
    ATwBrainCreature();
    TObjectPtr<URZ_StateTreeComponent> StateTreeBrain;
    TObjectPtr<URZ_BtCharacterComponent> TreeBrain;
    TObjectPtr<UTarnwickSignificanceComponent> Significance;
};

class ATwTreeOnlyCreature : public ARZ_CharacterBase
{
    DECLARE_CLASS(ATwTreeOnlyCreature, ARZ_CharacterBase)

public:
    ATwTreeOnlyCreature();
    TObjectPtr<URZ_BtCharacterComponent> TreeBrain;
};

class FBrainWorldTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A behaviour data asset of the kind whose tree (ScriptableBehavior) builds and whose state tree
    // records; its controller class is ATarnwickAIController.
    UBehaviourComponentDataAsset* MakeBehaviour(ERZ_BrainKind Kind, UClass* SchemaClass = nullptr);
    // Spawns the creature of Class with a data asset that lists Behaviour (none: no behaviour data
    // asset); the components see InitialBrain and the significance level at pre-initialization.
    ARZ_CharacterBase* Spawn(UBehaviourComponentDataAsset* Behaviour, ERZ_InitialBrain InitialBrain = ERZ_InitialBrain::CharacterDefault,
                             UClass* Class = nullptr, ESignificanceLevel Level = ESignificanceLevel::HighSignificance);
    ATwBrainCreature* SpawnCreature(UBehaviourComponentDataAsset* Behaviour, ERZ_InitialBrain InitialBrain = ERZ_InitialBrain::CharacterDefault,
                                    ESignificanceLevel Level = ESignificanceLevel::HighSignificance);
    // One engine frame.
    void Frame(int32 Count = 1);
    static UTwRecordingTask* RunningTask(const URZ_StateTreeComponent* Brain);
    static FGameplayTag StopTag();

    FEngineLoop Loop;
    UWorld* World = nullptr;
};
