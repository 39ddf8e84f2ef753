/*
 * Exercises how a character's brain component chooses between its behaviour tree and its state
 * tree, takes the controller's brain slot and is held back by counted stop reasons. Most tests
 * spawn a creature, change one condition, advance frames and then compare the stop count with
 * whether the tree runs. The count usually changes inside the call that causes it, while the tree
 * resumes in a later frame, so the tests read the two at different moments. The last test compares
 * a running brain's record of memory lines with the addresses its checks read.
 */
#include "AIController.h"
#include "AISystem/TarnwickAIController.h"
#include "AbilitySystemComponent.h"
#include "BehaviorTree/BehaviorTree.h"
#include "BehaviorTree/BehaviorTreeComponent.h"
#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "BrainTestWorld.h"
#include "BtTestNodes.h"
#include "Engine/World.h"
#include "RZ_SaveLoadObject.h"
#include "UObject/Package.h"
#include "UObject/UObjectArray.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Stop counts are kept per reason under these names, so a test can tell which cause holds a brain
// and how many times.
const FName BrainSelection(TEXT("BrainSelection"));
const FName ControllerConflict(TEXT("ControllerBrainConflict"));
const FName BrainStopTagReason(TEXT("BrainStopTag"));
const FName Death(TEXT("Death"));
const FName SaveLoad(TEXT("SaveLoad"));
const FName Restoration(TEXT("Restoration"));

class FCharacterBrainTest : public FBrainWorldTest
{
protected:
    // Spawns a tree-driven creature and runs one frame, so that its tree can start. Whether it did
    // is not checked here; callers that depend on it test TreeRuns themselves.
    ATwBrainCreature* TreeCreature(ESignificanceLevel Level = ESignificanceLevel::HighSignificance)
    {
        ATwBrainCreature* Creature = SpawnCreature(MakeBehaviour(ERZ_BrainKind::ScriptableBehaviorTree), ERZ_InitialBrain::CharacterDefault, Level);
        Frame();
        return Creature;
    }
    static bool TreeRuns(const ATwBrainCreature* Creature) { return Creature->TreeBrain->GetState() == EBtComponentState::Running; }
};

TEST_F(FCharacterBrainTest, TheSelectedTreeTakesTheControllersBrainSlotAndRuns)
{
    ATwBrainCreature* Creature = TreeCreature();
    ASSERT_NE(Creature, nullptr);
    AAIController* Controller = Cast<AAIController>(Creature->GetController());
    ASSERT_NE(Controller, nullptr);
    EXPECT_EQ(Controller->BrainComponent.Get(), Creature->TreeBrain.Get());
    EXPECT_EQ(Creature->TreeBrain->AIOwner.Get(), Controller);
    // The claim is visible from three sides, the controller's slot, the component's owner and the
    // component's own record of what it claimed, and they have to agree.
    EXPECT_EQ(Creature->TreeBrain->GetClaimedController(), Controller);
    EXPECT_TRUE(TreeRuns(Creature)) << *Creature->TreeBrain->GetLastError();
    EXPECT_TRUE(Creature->TreeBrain->IsRunning()) << "through the engine brain's interface";
}

TEST_F(FCharacterBrainTest, ASwitchStopsBothAndCompletesOnlyInALaterFrame)
{
    ATwBrainCreature* Creature = TreeCreature();
    ASSERT_NE(Creature, nullptr);
    ASSERT_TRUE(TreeRuns(Creature));
    AAIController* Controller = Cast<AAIController>(Creature->GetController());

    ASSERT_TRUE(Creature->TreeBrain->SelectBrain(ERZ_BrainKind::LegacyStateTree, nullptr));
    EXPECT_TRUE(Creature->TreeBrain->IsSelectionPending());
    // Selecting the other brain adds a BrainSelection stop to the tree. It is counted inside the
    // call, so the old brain is down before the new one may start.
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(BrainSelection), 1);
    EXPECT_FALSE(TreeRuns(Creature));
    EXPECT_NE(Controller->BrainComponent.Get(), Creature->TreeBrain.Get()) << "the slot is released";
    // Advances the component by hand while the engine's frame stays the same. The passing of time
    // alone must not complete the switch, or both brains could act in one frame.
    Creature->TreeBrain->Advance(0.05);
    EXPECT_TRUE(Creature->TreeBrain->IsSelectionPending()) << "not in the frame of the request";
    EXPECT_FALSE(Creature->StateTreeBrain->IsRunning());

    Frame();
    EXPECT_FALSE(Creature->TreeBrain->IsSelectionPending());
    EXPECT_TRUE(Creature->StateTreeBrain->bBrainSelected);
    EXPECT_TRUE(Creature->StateTreeBrain->IsRunning());
    // The stop is not lifted when the switch completes: it stays at 1 for as long as the state
    // tree is the selected brain, and goes to 0 only after the tree is selected again.
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(BrainSelection), 1);

    ASSERT_TRUE(Creature->TreeBrain->SelectBrain(ERZ_BrainKind::ScriptableBehaviorTree, nullptr));
    EXPECT_FALSE(Creature->StateTreeBrain->IsRunning());
    EXPECT_EQ(Creature->StateTreeBrain->GetLastStopReason(), TEXT("Another brain was selected"));
    // The new selection completes in a later frame, and the tree has to be running after that, so
    // two frames are allowed.
    Frame(2);
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(BrainSelection), 0);
    EXPECT_TRUE(TreeRuns(Creature)) << *Creature->TreeBrain->GetLastError();
    EXPECT_EQ(Controller->BrainComponent.Get(), Creature->TreeBrain.Get());
}

TEST_F(FCharacterBrainTest, SelectBrainRefusesAndChangesNothing)
{
    // Each case names the creature class, the brain asked for and the factory to build it from.
    // The first fails because the creature has no component for that brain, the second because the
    // factory yields no usable tree.
    struct FCase
    {
        const char* Name;
        UClass* CreatureClass;
        ERZ_BrainKind Kind;
        UClass* Factory;
    };
    const FCase Cases[] = {
        {"state tree without a state-tree brain", ATwTreeOnlyCreature::StaticClass(), ERZ_BrainKind::LegacyStateTree, nullptr},
        {"a factory that does not compile", ATwBrainCreature::StaticClass(), ERZ_BrainKind::ScriptableBehaviorTree, UBtTestBrokenFactory::StaticClass()},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ARZ_CharacterBase* Creature = Spawn(MakeBehaviour(ERZ_BrainKind::ScriptableBehaviorTree), ERZ_InitialBrain::CharacterDefault, Case.CreatureClass);
        ASSERT_NE(Creature, nullptr);
        Frame();
        URZ_BtCharacterComponent* Brain = Creature->FindComponentByClass<URZ_BtCharacterComponent>();
        // Shows that the brain was running before the request. Without this, the final check could
        // not tell an untouched brain from one that never started.
        ASSERT_EQ(Brain->GetState(), EBtComponentState::Running) << "control";
        EXPECT_FALSE(Brain->SelectBrain(Case.Kind, Case.Factory));
        EXPECT_FALSE(Brain->IsSelectionPending());
        EXPECT_EQ(Brain->GetSelectedBrain(), ERZ_BrainKind::ScriptableBehaviorTree);
        Frame();
        EXPECT_EQ(Brain->GetState(), EBtComponentState::Running);
    }
}

TEST_F(FCharacterBrainTest, ARunningEngineTreeInTheSlotIsAConflictUntilALaterClaimFindsItFree)
{
    ATwBrainCreature* Creature = SpawnCreature(MakeBehaviour(ERZ_BrainKind::LegacyStateTree));
    ASSERT_NE(Creature, nullptr);
    ATarnwickAIController* Controller = Cast<ATarnwickAIController>(Creature->GetController());
    ASSERT_NE(Controller, nullptr);
    // An empty engine behaviour tree is enough here: StartTreeLogic puts an engine component into
    // the slot, and only its presence and its running state matter.
    Controller->BehaviourTree = NewObject<UBehaviorTree>(GetTransientPackage());
    Controller->StartTreeLogic();
    UBrainComponent* EngineTree = Controller->BrainComponent.Get();
    ASSERT_NE(Cast<UBehaviorTreeComponent>(EngineTree), nullptr);
    ASSERT_TRUE(EngineTree->IsRunning());

    ASSERT_TRUE(Creature->TreeBrain->SelectBrain(ERZ_BrainKind::ScriptableBehaviorTree, nullptr));
    Frame(2);
    // The switch itself was accepted, but the claim that follows finds the slot in use. The brain
    // records the conflict as a stop reason and does not push the running component out.
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(ControllerConflict), 1);
    EXPECT_FALSE(TreeRuns(Creature));
    EXPECT_EQ(Controller->BrainComponent.Get(), EngineTree) << "the other brain keeps its slot";

    Controller->BehaviourTree = nullptr;
    Controller->StopTreeLogic();
    Frame();
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(ControllerConflict), 1) << "the reason stays until a later claim";
    // Nothing tells the brain that the slot became free. Possessing the character again makes it
    // claim once more, and that claim clears the reason before any frame has passed.
    Controller->UnPossess();
    Controller->Possess(Creature);
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(ControllerConflict), 0);
    EXPECT_EQ(Controller->BrainComponent.Get(), Creature->TreeBrain.Get());
    Frame();
    EXPECT_TRUE(TreeRuns(Creature)) << *Creature->TreeBrain->GetLastError();
}

TEST_F(FCharacterBrainTest, ReleasingLeavesASlotSinceTakenByAnotherComponent)
{
    ATwBrainCreature* Creature = TreeCreature();
    ASSERT_NE(Creature, nullptr);
    AAIController* Controller = Cast<AAIController>(Creature->GetController());
    ASSERT_EQ(Controller->BrainComponent.Get(), Creature->TreeBrain.Get());
    UBehaviorTreeComponent* Other = NewObject<UBehaviorTreeComponent>(Controller);
    // Writes another component into the slot behind the brain's back, as if it had taken over
    // after the claim.
    Controller->BrainComponent = Other;
    ASSERT_TRUE(Creature->TreeBrain->SelectBrain(ERZ_BrainKind::LegacyStateTree, nullptr));
    // Releasing clears the slot only while it still holds the releasing brain. An unconditional
    // clear would remove Other, which the brain does not own. The brain's own claim ends in either
    // case.
    EXPECT_EQ(Controller->BrainComponent.Get(), Other);
    EXPECT_EQ(Creature->TreeBrain->GetClaimedController(), nullptr);
}

TEST_F(FCharacterBrainTest, TheBrainStopTagCountsEachAddition)
{
    ATwBrainCreature* Creature = TreeCreature();
    ASSERT_NE(Creature, nullptr);
    ASSERT_TRUE(TreeRuns(Creature));
    UAbilitySystemComponent* Abilities = Creature->GetTarnwickAbilitySystemComponent();
    Abilities->AddLooseGameplayTag(StopTag());
    Abilities->AddLooseGameplayTag(StopTag());
    // The reason follows the tag's count and not just its presence: two additions give 2, one
    // removal leaves 1, and the tree may run again only at 0.
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(BrainStopTagReason), 2);
    Abilities->RemoveLooseGameplayTag(StopTag());
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(BrainStopTagReason), 1);
    Frame();
    EXPECT_FALSE(TreeRuns(Creature)) << "one count still holds the brain";
    Abilities->RemoveLooseGameplayTag(StopTag());
    Frame();
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(BrainStopTagReason), 0);
    EXPECT_TRUE(TreeRuns(Creature));
}

TEST_F(FCharacterBrainTest, DeathStopsTheTreeAndRevivalLetsItRun)
{
    ATwBrainCreature* Creature = TreeCreature();
    ASSERT_NE(Creature, nullptr);
    Creature->SetIsDead(true);
    // Read before any frame, so the death has to reach the brain within SetIsDead and not through
    // a later poll.
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(Death), 1);
    Frame();
    EXPECT_FALSE(TreeRuns(Creature));
    Creature->SetIsDead(false);
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(Death), 0);
    Frame();
    EXPECT_TRUE(TreeRuns(Creature));
}

TEST_F(FCharacterBrainTest, ABrainHeldByItsOwnReasonSleepsUntilTheReasonEnds)
{
    ATwBrainCreature* Creature = TreeCreature();
    ASSERT_NE(Creature, nullptr);
    URZ_BtCharacterComponent* Brain = Creature->TreeBrain;
    ASSERT_TRUE(Brain->IsComponentTickEnabled());
    Creature->SetIsDead(true);
    Frame();
    EXPECT_FALSE(Brain->IsComponentTickEnabled()) << "dead, with its tree stopped, it costs nothing per frame";
    Creature->SetIsDead(false);
    // The tick has to come back inside SetIsDead. A sleeping component is not ticked, so it could
    // not discover the revival by itself.
    EXPECT_TRUE(Brain->IsComponentTickEnabled());
    Frame();
    EXPECT_TRUE(TreeRuns(Creature));

    // Sets a reason from outside under a name of its own. The brain stops its tree for it but
    // keeps ticking, unlike for death, whose end it is told about.
    Brain->SetStopCount(FName(TEXT("Script")), 1);
    Frame(2);
    EXPECT_TRUE(Brain->IsComponentTickEnabled()) << "a reason it does not keep itself could end unseen";
    Brain->SetStopCount(FName(TEXT("Script")), 0);
    Frame();
    EXPECT_TRUE(TreeRuns(Creature));
}

TEST_F(FCharacterBrainTest, SignificanceSetsTheTickRate)
{
    struct FCase
    {
        ESignificanceLevel Level;
        double Hertz;
    };
    // The rates are in ticks per second: 20 means every 0.05 seconds, the length of one test
    // frame, 10 means every second frame and 2 every tenth.
    const FCase Cases[] = {{ESignificanceLevel::HighSignificance, 20.0},
                           {ESignificanceLevel::MediumSignificance, 10.0},
                           {ESignificanceLevel::LowSignificance, 2.0}};
    for (const FCase& Case : Cases)
    {
        ATwBrainCreature* Creature = TreeCreature(Case.Level);
        ASSERT_NE(Creature, nullptr);
        // No threshold event was sent yet, so the rate has to come from the level that the
        // component held when play began.
        EXPECT_EQ(Creature->TreeBrain->GetTickRate(), Case.Hertz) << "at begin play, level " << static_cast<int>(Case.Level);
    }
    ATwBrainCreature* Creature = TreeCreature(ESignificanceLevel::HighSignificance);
    ASSERT_NE(Creature, nullptr);
    // The events are broadcast directly and SignificanceLevel is left as it was, so the new rate
    // comes from the event alone.
    Creature->Significance->OnEnterLowTreshold.Broadcast();
    EXPECT_EQ(Creature->TreeBrain->GetTickRate(), 2.0);
    Creature->Significance->OnEnterMediumTreshold.Broadcast();
    EXPECT_EQ(Creature->TreeBrain->GetTickRate(), 10.0);
    Creature->Significance->OnEnterHighTreshold.Broadcast();
    EXPECT_EQ(Creature->TreeBrain->GetTickRate(), 20.0);
}

TEST_F(FCharacterBrainTest, SaveLoadsOfItsOwnWorldHoldTheBrain)
{
    ATwBrainCreature* Creature = TreeCreature();
    ASSERT_NE(Creature, nullptr);
    UWorld* OtherWorld = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("BrainOtherWorld")));
    Creature->TreeBrain->OnActiveLoadCountChanged(OtherWorld, 3);
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(SaveLoad), 0) << "another world's loads are ignored";
    Creature->TreeBrain->OnActiveLoadCountChanged(World, 2);
    // The number of active loads is taken over as the stop count, so 2 loads give 2 stops, and a
    // later report of 0 clears them in one step.
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(SaveLoad), 2);
    Frame();
    EXPECT_FALSE(TreeRuns(Creature));
    Creature->TreeBrain->OnActiveLoadCountChanged(World, 0);
    Frame();
    EXPECT_TRUE(TreeRuns(Creature));
    OtherWorld->DestroyWorld(false);
}

// The readiness keeps its last ready answer about the controller and the ability system, and the
// character as found, but the character's fields are written without telling the brain (by content,
// scripts, spawners) and the character can be marked: each change makes it not ready at once and stops
// its tree, and putting the field back (clearing the mark) makes it ready again.
TEST_F(FCharacterBrainTest, TheReadinessFollowsFieldsWrittenWithoutNotice)
{
    ATwBrainCreature* Creature = TreeCreature();
    ASSERT_NE(Creature, nullptr);
    URZ_BtCharacterComponent* Brain = Creature->TreeBrain;
    ASSERT_TRUE(TreeRuns(Creature)) << *Brain->GetLastError();
    // The original controller, ability system and data asset are kept here because the Restore
    // functions below write them back.
    AController* AIController = Creature->GetController();
    UAbilitySystemComponent* Abilities = Creature->GetTarnwickAbilitySystemComponent();
    UCharacterPrimaryDataAsset* Asset = Creature->GetCharacterDataAsset();
    ASSERT_NE(Abilities, nullptr);
    AController* PlainController = World->SpawnActor<AController>();
    AActor* Stranger = World->SpawnActor<AActor>();
    UAbilitySystemComponent* OtherAbilities = NewObject<UAbilitySystemComponent>(Stranger);
    // The second ability system is fully set up, but for Stranger. It fails the check because it
    // belongs to another actor and not because it is uninitialized.
    OtherAbilities->InitAbilityActorInfo(Stranger, Stranger);

    struct FCase
    {
        const char* Name;
        std::function<void()> Change;
        std::function<void()> Restore;
    };
    // The functions capture the locals by reference and run in pairs. Each Restore has to undo its
    // Change completely, since the next case starts on the same creature.
    const FCase Cases[] = {
        {"a controller that is no AI controller", [&] { Creature->Controller = PlainController; }, [&] { Creature->Controller = AIController; }},
        {"no controller", [&] { Creature->Controller = nullptr; }, [&] { Creature->Controller = AIController; }},
        {"no data asset", [&] { Creature->CharacterDataAsset = nullptr; }, [&] { Creature->CharacterDataAsset = Asset; }},
        {"another avatar", [&] { Abilities->InitAbilityActorInfo(Creature, Stranger); }, [&] { Abilities->InitAbilityActorInfo(Creature, Creature); }},
        {"another ability system", [&] { Creature->AbilitySystemComponent = OtherAbilities; }, [&] { Creature->AbilitySystemComponent = Abilities; }},
        // The character itself, which the brain keeps as found.
        {"the character marked as garbage", [&] { Creature->MarkAsGarbage(); }, [&] { Creature->ClearGarbage(); }},
        {"the character unreachable", [&] { Creature->SetInternalFlags(EInternalObjectFlags::Unreachable); },
         [&] { Creature->ClearInternalFlags(EInternalObjectFlags::Unreachable); }},
    };
    for (const FCase& Case : Cases)
    {
        // Checks the starting point as well as the case before: a Restore that left something
        // changed shows up here under the next case's name.
        EXPECT_TRUE(Brain->IsContextReady()) << Case.Name;
        Case.Change();
        // No frame lies between the change and this check, so an answer kept from an earlier frame
        // would be caught. The frames that follow are for the tree, which stops only when the
        // brain is advanced.
        EXPECT_FALSE(Brain->IsContextReady()) << Case.Name;
        Frame(2);
        EXPECT_FALSE(TreeRuns(Creature)) << Case.Name;
        Case.Restore();
        EXPECT_TRUE(Brain->IsContextReady()) << Case.Name;
        Frame(2);
        EXPECT_TRUE(TreeRuns(Creature)) << Case.Name << ": " << *Brain->GetLastError();
    }
}

TEST_F(FCharacterBrainTest, BrainsThatEndInAnyOrderLeaveTheSaveLoadCountAndTheOthersStillHearIt)
{
    FRZ_OnActiveLoadCountChanged& Count = URZ_SaveLoadObject::OnActiveLoadCountChanged();
    // Brains listen on a static delegate shared by the process, so the test compares with the
    // number found at the start and does not assume zero.
    const int32 BindingsBefore = Count.Num();
    TArray<ATwBrainCreature*> Creatures;
    for (int32 Index = 0; Index < 7; ++Index)
    {
        Creatures.Add(TreeCreature());
        ASSERT_NE(Creatures.Last(), nullptr);
    }
    EXPECT_GT(Count.Num(), BindingsBefore);
    // Ends from the middle, the front, the back and the middle again: each end moves another brain's place.
    for (const int32 Ending : {3, 0, 6, 2, 5})
    {
        SCOPED_TRACE(Ending);
        Creatures[Ending]->Destroy();
        // The entry is cleared but the array keeps its length, so the remaining indices stay valid
        // for the next ending and the loops below skip the gap.
        Creatures[Ending] = nullptr;
        // Every surviving brain has to hear the 2 and then the 0. If removing one binding
        // disturbed another, that brain would keep its old count in one of the two loops.
        Count.Broadcast(World, 2);
        for (const ATwBrainCreature* Creature : Creatures)
        {
            if (!Creature) continue;
            EXPECT_EQ(Creature->TreeBrain->GetStopCount(SaveLoad), 2);
        }
        Count.Broadcast(World, 0);
        for (const ATwBrainCreature* Creature : Creatures)
        {
            if (!Creature) continue;
            EXPECT_EQ(Creature->TreeBrain->GetStopCount(SaveLoad), 0);
        }
    }
    Count.Broadcast(World, 1);
    ATwBrainCreature* Late = SpawnCreature(MakeBehaviour(ERZ_BrainKind::ScriptableBehaviorTree));
    ASSERT_NE(Late, nullptr);
    // The expected value is read from GetActiveLoadCount and not from the broadcast of 1, which
    // went out before Late was listening.
    EXPECT_EQ(Late->TreeBrain->GetStopCount(SaveLoad), URZ_SaveLoadObject::GetActiveLoadCount(World)) << "a new brain asks the count";
    Count.Broadcast(World, 4);
    EXPECT_EQ(Late->TreeBrain->GetStopCount(SaveLoad), 4);
    EXPECT_EQ(Creatures[1]->TreeBrain->GetStopCount(SaveLoad), 4);
    Count.Broadcast(World, 0);
    // Of the seven creatures, 3, 0, 6, 2 and 5 have ended, so only 1 and 4 are left beside Late.
    // Ending these three has to bring the delegate back to its first size.
    for (ATwBrainCreature* Creature : {Creatures[1], Creatures[4], Late}) Creature->Destroy();
    EXPECT_EQ(Count.Num(), BindingsBefore) << "no binding stays once every brain ended";
}

TEST_F(FCharacterBrainTest, RestorationHoldsTheStateTreeAndRestartsItAfterwards)
{
    ATwBrainCreature* Creature = SpawnCreature(MakeBehaviour(ERZ_BrainKind::LegacyStateTree));
    ASSERT_NE(Creature, nullptr);
    // Unlike the behaviour tree in TreeCreature, the state tree already runs when spawning
    // returns, so no frame is advanced here.
    ASSERT_TRUE(Creature->StateTreeBrain->IsRunning());
    Creature->TreeBrain->SetRestoring(true);
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(Restoration), 1);
    EXPECT_FALSE(Creature->StateTreeBrain->IsRunning());
    Creature->TreeBrain->SetRestoring(false);
    EXPECT_EQ(Creature->TreeBrain->GetStopCount(Restoration), 0);
    // Ending the restoration restarts the state tree within the call, and no frame is needed for
    // that either.
    EXPECT_TRUE(Creature->StateTreeBrain->IsRunning());
}

TEST_F(FCharacterBrainTest, ScriptsReachTheSelection)
{
    // The functions are looked up by name through reflection, as scripts do, so renaming one or
    // leaving it unregistered fails here although the C++ callers still build.
    for (const TCHAR* Name : {TEXT("SelectBrain"), TEXT("GetSelectedBrain"), TEXT("SetRestoring"), TEXT("ValidateContextFactory")})
    {
        EXPECT_NE(URZ_BtCharacterComponent::StaticClass()->FindFunctionByName(FName(Name)), nullptr) << *FString(Name);
    }
    for (const TCHAR* Name : {TEXT("CanRunBrain"), TEXT("RunStateTree"), TEXT("StopStateTree")})
    {
        EXPECT_NE(URZ_StateTreeComponent::StaticClass()->FindFunctionByName(FName(Name)), nullptr) << *FString(Name);
    }
    EXPECT_NE(URZ_BtCharacterComponent::StaticClass()->FindPropertyByName(FName(TEXT("InitialBrain"))), nullptr);
}
}

// A creature's brain notes, beside its component and instance, what its readiness and authority checks
// read of its character: the character's start through its outer (its validity flags; the authority
// check finds the world through the outer), its roles and play-state flags, its controller (with the
// player state beside it) and its ability system and data asset fields (not its object-array slot: the character is kept as found).
// Several creatures, so that their objects lie at different places in their cache lines.
TEST_F(FCharacterBrainTest, ARunningCreaturesRecordOfMemoryHasWhatItsChecksReadOfTheCharacter)
{
    TArray<ATwBrainCreature*> Creatures;
    for (int32 Index = 0; Index < 8; ++Index)
    {
        ATwBrainCreature* Creature = TreeCreature();
        ASSERT_NE(Creature, nullptr);
        Creatures.Add(Creature);
    }
    // Gives the schedule several frames in which the running brains can fill in their records
    // before these are read.
    Frame(4);
    UBtRuntimeSubsystem* Subsystem = UBtRuntimeSubsystem::Get();
    ASSERT_NE(Subsystem, nullptr);
    // Rounds an address down to the start of its 64-byte cache line: 0x1274 becomes 0x1240.
    const auto LineOf = [](const void* Address) { return reinterpret_cast<uintptr_t>(Address) & ~uint64(63); };
    for (int32 Index = 0; Index < Creatures.Num(); ++Index)
    {
        ATwBrainCreature* const Creature = Creatures[Index];
        URZ_BtCharacterComponent* Brain = Creature->TreeBrain;
        ASSERT_TRUE(TreeRuns(Creature)) << *Brain->GetLastError();
        const FBtBrainLines* Record = nullptr;
        // A record is recognised by its first run, which starts at the line of the brain component
        // itself. Empty records are passed over before Runs[0] is read.
        for (const FBtBrainLines& Lines : Subsystem->GetSchedule().Lines)
        {
            if (Lines.Count > 0 && (Lines.Runs[0] & ~uint64(63)) == LineOf(Brain)) Record = &Lines;
        }
        ASSERT_NE(Record, nullptr) << "a running brain's slot holds its record, creature " << Index;
        // Tells whether a line is covered by one of the runs from EveryFrame up to Count. Earlier
        // runs are left out, so an address found only there does not pass.
        const auto Asks = [&](const void* Address) {
            for (int32 Run = Record->EveryFrame; Run < Record->Count; ++Run)
            {
                // A run packs a line address and a length into one number, since the low six bits
                // of a line address are zero. They hold the number of lines minus one: 0x1241
                // starts at 0x1240 and spans 2 lines, up to but not including 0x12C0.
                const uint64 First = Record->Runs[Run] & ~uint64(63);
                if (LineOf(Address) >= First && LineOf(Address) < First + 64 * ((Record->Runs[Run] & 63) + 1)) return true;
            }
            return false;
        };
        EXPECT_TRUE(Asks(&Brain->GetInstance()->MaxWorkPerTick)) << "the instance's first field, creature " << Index;
        // What the tick function's checks read of the component: its registered and being-destroyed flags,
        // with its owner after them.
        EXPECT_TRUE(Asks(Brain->GetStateFlagsAndOwnerFields())) << "the component's state flags, creature " << Index;
        EXPECT_TRUE(Asks(Creature)) << "the character's first line, creature " << Index;
        // Subtracting 1 steps back from an end address to the last byte before it, so the line
        // tested is the one that holds the end of those fields.
        EXPECT_TRUE(Asks(static_cast<const char*>(Creature->GetFieldsThroughOuter()) - 1)) << "the character's outer, creature " << Index;
        EXPECT_TRUE(Asks(Creature->GetRoleAndPlayStateFields())) << "its role and play-state flags, creature " << Index;
        EXPECT_TRUE(Asks(&Creature->Controller)) << "creature " << Index;
        // The readiness check loads the controller together with the player state after it.
        EXPECT_TRUE(Asks(reinterpret_cast<const char*>(&Creature->PlayerState + 1) - 1)) << "the player state beside the controller, creature " << Index;
        // The roles and the play-state flags end the actor's fields, right before the pawn's controller: one
        // run of at most two lines (one, unless it crosses a line's end).
        const char* const Roles = static_cast<const char*>(Creature->GetRoleAndPlayStateFields());
        // A span of at most 32 bytes can cross one line boundary but not two. Starting 48 bytes
        // into a line, it ends 16 bytes into the next.
        EXPECT_LE(reinterpret_cast<const char*>(&Creature->Controller + 1) - Roles, 32);
        EXPECT_TRUE(Asks(&Creature->AbilitySystemComponent)) << "creature " << Index;
        EXPECT_TRUE(Asks(&Creature->CharacterDataAsset)) << "creature " << Index;
    }
}
