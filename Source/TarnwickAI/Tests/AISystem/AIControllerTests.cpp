/*
 * Exercises how an AI controller starts, stops and reuses its behaviour tree, which controller a
 * creature makes for itself, and which brain kind is selected for it. The controller tests spawn
 * creature and controller in the fixture's world, hand over the tree, and then let possession or a
 * direct call start it. The second fixture builds on the first and gives the creature a data
 * asset, which SpawnDefaultController and the brain selection then read. Observations go through
 * the tree component's running state and start count, and through the messages kept by the
 * creature's navigation component.
 */
#include "AISystem/RZ_BrainSelection.h"
#include "AISystem/TarnwickAIController.h"
#include "BehaviorTree/BehaviorTree.h"
#include "BehaviorTree/BehaviorTreeComponent.h"
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterBase.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Navigation/TarnwickNavigationComponent.h"
#include "AISystem/TarnwickAISubsystem.h"
#include "UObject/Class.h"
#include "UObject/Package.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Each test gets its own fixture object, so the creatures, trees and controllers made by these
// helpers are not carried from one test to the next.
class FTarnwickAIControllerTest : public FGameWorldTest
{
protected:
    ARZ_CharacterBase* SpawnCreature(bool bWithNavigation)
    {
        ARZ_CharacterBase* Creature = World->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(100.0, 200.0, 0.0), FRotator(0.0, 45.0, 0.0));
        // Navigation is optional because the on-screen messages are read from this component:
        // tests about messages need it, and one test leaves it out to show that the tree runs
        // regardless.
        if (Creature && bWithNavigation)
        {
            UTarnwickNavigationComponent* Navigation = NewObject<UTarnwickNavigationComponent>(Creature);
            Navigation->RegisterComponent();
        }
        return Creature;
    }
    ATarnwickAIController* SpawnController(UBehaviorTree* Tree)
    {
        ATarnwickAIController* Controller = World->SpawnActor<ATarnwickAIController>(ATarnwickAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        // The tree is assigned after spawning but before any Possess call, because possession is
        // what starts it; a tree assigned later would need its own StartTreeLogic call.
        if (Controller) Controller->BehaviourTree = Tree;
        return Controller;
    }
    UBehaviorTree* MakeTree() { return NewObject<UBehaviorTree>(GetTransientPackage()); }
    static int32 MessageCount(const ARZ_CharacterBase* Creature)
    {
        // Zero can mean no messages or no navigation component, so a test that expects zero has to
        // spawn its creature with navigation for the result to prove anything.
        const UTarnwickNavigationComponent* Navigation = Creature->FindComponentByClass<UTarnwickNavigationComponent>();
        return Navigation ? Navigation->GetOnScreenNavigationStateMessages().Num() : 0;
    }
};

TEST_F(FTarnwickAIControllerTest, DoesNotStartTicking)
{
    ATarnwickAIController* Controller = SpawnController(nullptr);
    ASSERT_NE(Controller, nullptr);
    EXPECT_TRUE(Controller->PrimaryActorTick.bCanEverTick);
    // Ticking stays possible but begins disabled; the two flags are checked separately because
    // either one could change without the other.
    EXPECT_FALSE(Controller->PrimaryActorTick.bStartWithTickEnabled);
}

TEST_F(FTarnwickAIControllerTest, PossessingWithoutATreeStartsNothingAndShowsNothing)
{
    ARZ_CharacterBase* Creature = SpawnCreature(true);
    ATarnwickAIController* Controller = SpawnController(nullptr);
    ASSERT_TRUE(Creature && Controller);
    Controller->Possess(Creature);
    EXPECT_EQ(Controller->BehaviourTreeComponent.Get(), nullptr);
    // The brain slot is checked as well as the controller's own pointer, so a component made
    // without being cached would also be noticed.
    EXPECT_EQ(Controller->BrainComponent.Get(), nullptr);
    EXPECT_EQ(MessageCount(Creature), 0);
}

TEST_F(FTarnwickAIControllerTest, PossessionRunsTheTreeLoopedAndTwoStartsShowOneMessage)
{
    ARZ_CharacterBase* Creature = SpawnCreature(true);
    UBehaviorTree* Tree = MakeTree();
    ATarnwickAIController* Controller = SpawnController(Tree);
    ASSERT_TRUE(Creature && Controller);
    Controller->Possess(Creature);

    UBehaviorTreeComponent* TreeComponent = Controller->BehaviourTreeComponent.Get();
    ASSERT_NE(TreeComponent, nullptr);
    EXPECT_EQ(Controller->BrainComponent.Get(), TreeComponent) << "the made component takes the brain slot";
    EXPECT_EQ(TreeComponent->GetCurrentTree(), Tree);
    EXPECT_EQ(TreeComponent->GetExecutionMode(), EBTExecutionMode::Looped);
    const UTarnwickNavigationComponent* Navigation = Creature->FindComponentByClass<UTarnwickNavigationComponent>();
    // The start message is looked up under key -1. That both starts end up as one message is
    // checked by the count at the end of the test.
    const FTarnwickNavigationStateMessage* Message = Navigation->GetOnScreenNavigationStateMessages().Find(-1);
    ASSERT_NE(Message, nullptr);
    EXPECT_EQ(Message->Text, TEXT("Started Behaviour Tree"));
    EXPECT_FLOAT_EQ(Message->Duration, -1.0f);

    // Possession already started the tree once, so this is the second start. A component made anew
    // would fail the pointer comparison, and a restart would raise the start count from 1 to 2.
    Controller->StartTreeLogic();
    EXPECT_EQ(Controller->BehaviourTreeComponent.Get(), TreeComponent) << "the cached component is reused";
    EXPECT_EQ(TreeComponent->GetTreeStartCount(), 1) << "the running tree keeps running";
    EXPECT_EQ(MessageCount(Creature), 1);
}

TEST_F(FTarnwickAIControllerTest, APawnWithoutNavigationRunsTheTree)
{
    // Without a navigation component there is nowhere to put the start message, and the start must
    // get past that and still run the tree.
    ARZ_CharacterBase* Creature = SpawnCreature(false);
    ATarnwickAIController* Controller = SpawnController(MakeTree());
    ASSERT_TRUE(Creature && Controller);
    Controller->Possess(Creature);
    ASSERT_NE(Controller->BehaviourTreeComponent.Get(), nullptr);
    EXPECT_TRUE(Controller->BehaviourTreeComponent->IsRunning());
}

TEST_F(FTarnwickAIControllerTest, UnpossessionStopsTheTreeAndTheNextStartReusesTheComponent)
{
    ARZ_CharacterBase* Creature = SpawnCreature(true);
    ATarnwickAIController* Controller = SpawnController(MakeTree());
    ASSERT_TRUE(Creature && Controller);
    Controller->Possess(Creature);
    // Kept from before the unpossession, so that the last check can tell a reused component from a
    // new one that merely runs.
    UBehaviorTreeComponent* TreeComponent = Controller->BehaviourTreeComponent.Get();
    ASSERT_NE(TreeComponent, nullptr);

    Controller->UnPossess();
    EXPECT_FALSE(TreeComponent->IsRunning());
    Controller->Possess(Creature);
    EXPECT_TRUE(TreeComponent->IsRunning());
    // The count goes from 1 to 2 because the tree was stopped in between; starting a tree that
    // still runs leaves it at 1, as the looped-start test shows.
    EXPECT_EQ(TreeComponent->GetTreeStartCount(), 2);
    EXPECT_EQ(Controller->BehaviourTreeComponent.Get(), TreeComponent);
}

TEST_F(FTarnwickAIControllerTest, StoppingBeforeAnyStartOrAfterTheComponentIsGoneDoesNothing)
{
    // No pawn is possessed here, so nothing has started the tree and the first stop meets a
    // controller without a component. It must not create one either.
    ATarnwickAIController* Controller = SpawnController(MakeTree());
    ASSERT_NE(Controller, nullptr);
    Controller->StopTreeLogic();
    EXPECT_EQ(Controller->BehaviourTreeComponent.Get(), nullptr);

    Controller->StartTreeLogic();
    UBehaviorTreeComponent* TreeComponent = Controller->BehaviourTreeComponent.Get();
    ASSERT_NE(TreeComponent, nullptr);
    // The controller's pointer is not cleared by hand, so the following stop has to notice the
    // component's state by itself. A tree that still reports running afterwards proves that the
    // stop left it alone.
    TreeComponent->DestroyComponent();
    Controller->StopTreeLogic();
    EXPECT_TRUE(TreeComponent->IsRunning()) << "a component being destroyed is not touched";
}

TEST_F(FTarnwickAIControllerTest, ScriptsStartAndStopTheTreeThroughTheReflection)
{
    ATarnwickAIController* Controller = SpawnController(MakeTree());
    ASSERT_NE(Controller, nullptr);
    // The functions are found by their text names, so renaming one in the class compiles without
    // complaint and fails only here.
    UFunction* Start = ATarnwickAIController::StaticClass()->FindFunctionByName(FName(TEXT("StartTreeLogic")));
    UFunction* Stop = ATarnwickAIController::StaticClass()->FindFunctionByName(FName(TEXT("StopTreeLogic")));
    ASSERT_TRUE(Start && Stop);
    // The parameter block is null because neither function takes arguments or returns a value.
    Controller->ProcessEvent(Start, nullptr);
    ASSERT_NE(Controller->BehaviourTreeComponent.Get(), nullptr);
    EXPECT_TRUE(Controller->BehaviourTreeComponent->IsRunning());
    Controller->ProcessEvent(Stop, nullptr);
    EXPECT_FALSE(Controller->BehaviourTreeComponent->IsRunning());

    EXPECT_NE(UTarnwickAISystem::StaticClass()->FindFunctionByName(FName(TEXT("Get"))), nullptr);
    // Only the presence of each property under this exact name is checked, not its type or value.
    for (const TCHAR* Field : {TEXT("BrainKind"), TEXT("ScriptableBehavior"), TEXT("BehaviorContextFactory"), TEXT("AIController"), TEXT("BehaviourTree")})
    {
        EXPECT_NE(UBehaviourComponentDataAsset::StaticClass()->FindPropertyByName(FName(Field)), nullptr) << *FString(Field);
    }
}

// The default controller a creature makes for itself from its behaviour data asset.
class FDefaultControllerTest : public FTarnwickAIControllerTest
{
protected:
    // A null Behaviour still gives the creature a character data asset, just one without a
    // behaviour entry, which is the "no behaviour asset" case below.
    ARZ_CharacterBase* CreatureWith(UBehaviourComponentDataAsset* Behaviour)
    {
        ARZ_CharacterBase* Creature = SpawnCreature(false);
        if (!Creature) return nullptr;
        // SpawnDefaultController does nothing for a creature that already has a controller, so one
        // received while spawning must be let go first or the tests would look at the wrong
        // controller.
        if (Creature->GetController()) Creature->GetController()->UnPossess();
        UCharacterPrimaryDataAsset* Asset = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage());
        if (Behaviour) Asset->ComponentDataAssets.Add(Behaviour);
        Creature->CharacterDataAsset = Asset;
        return Creature;
    }
    static UBehaviourComponentDataAsset* BehaviourWith(UClass* ControllerClass)
    {
        // ControllerClass may be null; the asset then exists but names no controller, which is a
        // different case from having no behaviour asset.
        UBehaviourComponentDataAsset* Behaviour = NewObject<UBehaviourComponentDataAsset>(GetTransientPackage());
        Behaviour->AIController = ControllerClass;
        return Behaviour;
    }
};

TEST_F(FDefaultControllerTest, TheAssetsAIControllerPossessesTheCreature)
{
    ARZ_CharacterBase* Creature = CreatureWith(BehaviourWith(ATarnwickAIController::StaticClass()));
    ASSERT_NE(Creature, nullptr);
    Creature->SpawnDefaultController();
    const ATarnwickAIController* Controller = Cast<ATarnwickAIController>(Creature->GetController());
    ASSERT_NE(Controller, nullptr);
    EXPECT_EQ(Controller->GetPawn(), Creature);

    // The second call runs while the first controller still possesses the creature, and the same
    // pointer must come back.
    Creature->SpawnDefaultController();
    EXPECT_EQ(Creature->GetController(), Controller) << "a controlled creature makes no second controller";
}

TEST_F(FDefaultControllerTest, NoControllerWithoutAnAIControllerClassOrOnAClient)
{
    struct FCase
    {
        const char* Name;
        UClass* ControllerClass;
        bool bHasBehaviour;
        ENetMode NetMode;
        bool bExpectController;
    };
    // The first row is the control: it differs from the client row only in net mode, so the
    // missing controller there is due to the client and not to a broken setup. The remaining rows
    // stay standalone and vary the class or the asset instead.
    const FCase Cases[] = {
        {"server, AI controller (control)", ATarnwickAIController::StaticClass(), true, NM_ListenServer, true},
        {"client", ATarnwickAIController::StaticClass(), true, NM_Client, false},
        {"a player controller class", APlayerController::StaticClass(), true, NM_Standalone, false},
        {"a plain controller class", AController::StaticClass(), true, NM_Standalone, false},
        {"no class", nullptr, true, NM_Standalone, false},
        {"no behaviour asset", nullptr, false, NM_Standalone, false},
    };
    for (const FCase& Case : Cases)
    {
        // Set before the creature is spawned, so that spawning and the controller request both see
        // the net mode of the case.
        World->SetNetMode(Case.NetMode);
        ARZ_CharacterBase* Creature = CreatureWith(Case.bHasBehaviour ? BehaviourWith(Case.ControllerClass) : nullptr);
        ASSERT_NE(Creature, nullptr) << Case.Name;
        Creature->SpawnDefaultController();
        EXPECT_EQ(Creature->GetController() != nullptr, Case.bExpectController) << Case.Name;
        // Puts the world back to standalone, so that after the last row the fixture is not left in
        // a case's mode.
        World->SetNetMode(NM_Standalone);
    }
}

TEST(BrainSelection, TheAssetsKindUnlessTheInitialBrainOverridesIt)
{
    struct FCase
    {
        std::optional<ERZ_BrainKind> AssetKind; // none: the character has no behaviour data asset
        ERZ_InitialBrain InitialBrain;
        ERZ_BrainKind Expected;
    };
    using enum ERZ_BrainKind;
    // The rows are the full product of three asset states and three initial brains. With
    // CharacterDefault the asset decides, and no asset means LegacyStateTree; any other initial
    // brain wins, so a ScriptableBehaviorTree asset with an initial LegacyStateTree gives
    // LegacyStateTree. A new enum value needs rows of its own.
    const FCase Cases[] = {
        {std::nullopt, ERZ_InitialBrain::CharacterDefault, LegacyStateTree},
        {std::nullopt, ERZ_InitialBrain::LegacyStateTree, LegacyStateTree},
        {std::nullopt, ERZ_InitialBrain::ScriptableBehaviorTree, ScriptableBehaviorTree},
        {LegacyStateTree, ERZ_InitialBrain::CharacterDefault, LegacyStateTree},
        {LegacyStateTree, ERZ_InitialBrain::LegacyStateTree, LegacyStateTree},
        {LegacyStateTree, ERZ_InitialBrain::ScriptableBehaviorTree, ScriptableBehaviorTree},
        {ScriptableBehaviorTree, ERZ_InitialBrain::CharacterDefault, ScriptableBehaviorTree},
        {ScriptableBehaviorTree, ERZ_InitialBrain::LegacyStateTree, LegacyStateTree},
        {ScriptableBehaviorTree, ERZ_InitialBrain::ScriptableBehaviorTree, ScriptableBehaviorTree},
    };
    for (const FCase& Case : Cases)
    {
        // Stays null for rows without an asset kind, which is how Select is told that the
        // character has no behaviour asset.
        UBehaviourComponentDataAsset* Behaviour = nullptr;
        if (Case.AssetKind)
        {
            Behaviour = NewObject<UBehaviourComponentDataAsset>(GetTransientPackage());
            Behaviour->BrainKind = *Case.AssetKind;
        }
        // A failing row prints its inputs as numbers, with -1 standing for no asset.
        EXPECT_EQ(FRZ_BrainSelection::Select(Behaviour, Case.InitialBrain), Case.Expected)
            << "asset " << (Case.AssetKind ? static_cast<int>(*Case.AssetKind) : -1) << ", initial " << static_cast<int>(Case.InitialBrain);
    }
}

TEST_F(FDefaultControllerTest, BrainSelectionReadsTheCharactersBehaviourAsset)
{
    // The controller class is left null on purpose: the brain kind must be read from the asset
    // even when it names no controller.
    UBehaviourComponentDataAsset* Behaviour = BehaviourWith(nullptr);
    Behaviour->BrainKind = ERZ_BrainKind::ScriptableBehaviorTree;
    ARZ_CharacterBase* Creature = CreatureWith(Behaviour);
    ARZ_CharacterBase* Bare = CreatureWith(nullptr);
    ASSERT_TRUE(Creature && Bare);
    EXPECT_EQ(FRZ_BrainSelection::SelectFor(Creature, ERZ_InitialBrain::CharacterDefault), ERZ_BrainKind::ScriptableBehaviorTree);
    EXPECT_EQ(FRZ_BrainSelection::SelectFor(Bare, ERZ_InitialBrain::CharacterDefault), ERZ_BrainKind::LegacyStateTree);
    // Without a character there is no asset to read, so the explicit initial brain alone decides.
    EXPECT_EQ(FRZ_BrainSelection::SelectFor(nullptr, ERZ_InitialBrain::ScriptableBehaviorTree), ERZ_BrainKind::ScriptableBehaviorTree);
}
}
