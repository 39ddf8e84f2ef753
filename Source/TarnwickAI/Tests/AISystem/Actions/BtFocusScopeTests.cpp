/*
 * Checks a scope that turns a creature towards a target by taking over its controller's gameplay
 * focus and three rotation flags, and gives them back on release. The fixture possesses a
 * creature, sets flags and a focus that differ from what the scope applies, and starts a scope.
 * Tests call SetTarget, sometimes change a setting as another system would, then call Release and
 * look at what came back. The rule throughout is that a setting someone else has changed since is
 * not overwritten.
 */
#include "AISystem/Actions/BtFocusScope.h"
#include "AIController.h"
#include "Character/RZ_CharacterBase.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class FBtFocusScopeTest : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        Creature = World->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Controller = World->SpawnActor<AAIController>(AAIController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        ASSERT_TRUE(Creature && Controller);
        // Has to come before Start, which refuses a controller that does not possess the given
        // pawn.
        Controller->Possess(Creature);
        Movement = Creature->FindComponentByClass<UCharacterMovementComponent>();
        ASSERT_NE(Movement, nullptr);
        // These three values are the opposite of what looking at a target sets, so both the change
        // and the restore can be seen.
        Creature->bUseControllerRotationYaw = true;
        Movement->bUseControllerDesiredRotation = false;
        Movement->bOrientRotationToMovement = true;
        Previous = SpawnMarker(FVector(500.0, 0.0, 0.0));
        Target = SpawnMarker(FVector(0.0, 800.0, 0.0));
        Controller->SetFocus(Previous, EAIFocusPriority::Gameplay);
        Scope = NewObject<UBtFocusScope>();
        ASSERT_TRUE(Scope->Start(Creature, Controller));
    }
    AActor* SpawnMarker(const FVector& Location) { return World->SpawnActor<AActor>(AActor::StaticClass(), Location, FRotator::ZeroRotator); }
    // Reads a single priority level, so a focus set at another level would not show up here.
    AActor* GameplayFocus() const { return Controller->GetFocusActorForPriority(EAIFocusPriority::Gameplay); }
    // Compares with the three flag values given in SetUp, so it fits tests that leave those
    // starting values alone.
    void ExpectRotationRestored() const
    {
        EXPECT_TRUE(Creature->bUseControllerRotationYaw);
        EXPECT_FALSE(Movement->bUseControllerDesiredRotation);
        EXPECT_TRUE(Movement->bOrientRotationToMovement);
    }

    ARZ_CharacterBase* Creature = nullptr;
    AAIController* Controller = nullptr;
    UCharacterMovementComponent* Movement = nullptr;
    AActor* Previous = nullptr;
    AActor* Target = nullptr;
    UBtFocusScope* Scope = nullptr;
};

TEST_F(FBtFocusScopeTest, LooksAtTheTargetAndPutsEverythingBack)
{
    Scope->SetTarget(Target);
    EXPECT_EQ(GameplayFocus(), Target);
    EXPECT_FALSE(Creature->bUseControllerRotationYaw);
    EXPECT_TRUE(Movement->bUseControllerDesiredRotation);
    EXPECT_FALSE(Movement->bOrientRotationToMovement);
    Scope->Release();
    EXPECT_EQ(GameplayFocus(), Previous);
    ExpectRotationRestored();
    // The first release already gave everything back; a second one must not apply the saved values
    // again.
    Scope->Release();
    EXPECT_EQ(GameplayFocus(), Previous) << "a second release does nothing";
}

TEST_F(FBtFocusScopeTest, StartRefusesAControllerOfAnotherPawnAndASecondStart)
{
    ARZ_CharacterBase* Other = World->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(0.0, 0.0, 500.0), FRotator::ZeroRotator);
    ASSERT_NE(Other, nullptr);
    // The other character is valid but not possessed by this controller, so the mismatch is the
    // reason for the refusal.
    EXPECT_FALSE(NewObject<UBtFocusScope>()->Start(Other, Controller));
    EXPECT_FALSE(NewObject<UBtFocusScope>()->Start(nullptr, Controller));
    // The pair is the right one here; the refusal comes from the scope having been started in
    // SetUp.
    EXPECT_FALSE(Scope->Start(Creature, Controller));
}

// What release restores, by what happened while the scope was active.
TEST_F(FBtFocusScopeTest, TheRestoreTable)
{
    struct FCase
    {
        const char* Name;
        bool bNoTarget;
        bool bDestroyTarget;
        bool bOtherFocus;
        bool bOtherYaw;
        bool bExpectPreviousFocus;
    };
    const FCase Cases[] = {
        {"no target: the focus is cleared, then restored", true, false, false, false, true},
        {"target destroyed: the previous focus comes back", false, true, false, false, true},
        {"someone else's focus is left alone", false, false, true, false, false},
        {"someone else's yaw setting is left on (saved off)", false, false, false, true, true},
    };
    for (const FCase& Case : Cases)
    {
        // The rows share one creature and controller, so the focus and flags are set again before
        // each new scope starts.
        Controller->SetFocus(Previous, EAIFocusPriority::Gameplay);
        // In the yaw row the setting starts off, so off is the value the scope has to remember;
        // the other rows start with it on.
        Creature->bUseControllerRotationYaw = !Case.bOtherYaw;
        Movement->bUseControllerDesiredRotation = false;
        Movement->bOrientRotationToMovement = true;
        AActor* Looked = SpawnMarker(FVector(0.0, 300.0, 0.0));
        AActor* Intruder = SpawnMarker(FVector(300.0, 300.0, 0.0));
        UBtFocusScope* Fresh = NewObject<UBtFocusScope>();
        ASSERT_TRUE(Fresh->Start(Creature, Controller)) << Case.Name;

        // A null target is a valid request to look at nothing: it clears the gameplay focus
        // instead of keeping the previous one.
        Fresh->SetTarget(Case.bNoTarget ? nullptr : Looked);
        if (Case.bNoTarget)
        {
            EXPECT_EQ(GameplayFocus(), nullptr) << Case.Name;
            EXPECT_TRUE(Movement->bOrientRotationToMovement) << Case.Name << ": faces its movement";
        }
        // Destroyed while the scope still has it as its target, so Release finds its own focus
        // gone and must not take that for another system's change.
        if (Case.bDestroyTarget) Looked->Destroy();
        if (Case.bOtherFocus) Controller->SetFocus(Intruder, EAIFocusPriority::Gameplay);
        // The scope had turned this off, so finding it on at release shows that someone else
        // changed it.
        if (Case.bOtherYaw) Creature->bUseControllerRotationYaw = true;
        Fresh->Release();

        EXPECT_EQ(GameplayFocus(), Case.bExpectPreviousFocus ? Previous : Intruder) << Case.Name;
        // One expectation fits all rows: the first three go on, off, then restored to on; the last
        // starts off and is switched on by the other system, and Release must not put back the
        // saved off.
        EXPECT_TRUE(Creature->bUseControllerRotationYaw) << Case.Name << ": restored, or left on by the other system";
        EXPECT_FALSE(Movement->bUseControllerDesiredRotation) << Case.Name;
        EXPECT_TRUE(Movement->bOrientRotationToMovement) << Case.Name;
    }
}
// Without a previous focus actor the previous focal point comes back; without either the gameplay
// focus is cleared. A released scope looks again at its next target.
TEST_F(FBtFocusScopeTest, ReleaseFallsBackToThePreviousPointOrToNoFocus)
{
    const FVector Point(100.0, 200.0, 0.0);
    // Clearing first removes the focus actor from SetUp, so that a bare point is the previous
    // focus.
    Controller->ClearFocus(EAIFocusPriority::Gameplay);
    Controller->SetFocalPoint(Point, EAIFocusPriority::Gameplay);
    UBtFocusScope* AtPoint = NewObject<UBtFocusScope>();
    ASSERT_TRUE(AtPoint->Start(Creature, Controller));
    AtPoint->SetTarget(Target);
    ASSERT_EQ(GameplayFocus(), Target);
    AtPoint->Release();
    // A focal point has no actor behind it, so the actor reads null while the point itself is
    // back.
    EXPECT_EQ(GameplayFocus(), nullptr);
    EXPECT_EQ(Controller->GetFocalPointForPriority(EAIFocusPriority::Gameplay), Point);

    // The release above put the point back, so it is cleared again to reach the case with neither
    // an actor nor a point.
    Controller->ClearFocus(EAIFocusPriority::Gameplay);
    UBtFocusScope* Unfocused = NewObject<UBtFocusScope>();
    ASSERT_TRUE(Unfocused->Start(Creature, Controller));
    Unfocused->SetTarget(Target);
    Unfocused->Release();
    EXPECT_EQ(GameplayFocus(), nullptr);
    EXPECT_FALSE(FAISystem::IsValidLocation(Controller->GetFocalPointForPriority(EAIFocusPriority::Gameplay)));

    // Used again without a second Start, which would be refused; release ends the looking but not
    // the scope.
    Unfocused->SetTarget(Previous);
    EXPECT_EQ(GameplayFocus(), Previous);
    EXPECT_FALSE(Creature->bUseControllerRotationYaw);
}

// Another system that turned orienting to movement back on owns the movement settings: release leaves
// both movement flags as they are, and still restores the pawn's yaw setting.
TEST_F(FBtFocusScopeTest, ReleaseLeavesMovementFlagsAnotherSystemChanged)
{
    Scope->SetTarget(Target);
    ASSERT_FALSE(Movement->bOrientRotationToMovement);
    // Plays the other system: the scope had turned this off, so finding it on at release marks the
    // movement settings as taken over.
    Movement->bOrientRotationToMovement = true;
    Scope->Release();
    // Still the value the scope set and not the saved false, because the two movement flags are
    // given up together.
    EXPECT_TRUE(Movement->bUseControllerDesiredRotation);
    EXPECT_TRUE(Movement->bOrientRotationToMovement);
    EXPECT_TRUE(Creature->bUseControllerRotationYaw);
}
}
