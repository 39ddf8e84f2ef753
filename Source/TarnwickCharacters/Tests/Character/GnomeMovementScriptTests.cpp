// What scripts reach of the gnome movement component: every operation, property and wish the
// component gives scripts compiles from one generated script, and a script drives a gnome in a world.

#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_DarerOroriCharacterMovementComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

// Hands the gnome under test to scripts.
class UGnomeScriptTestLibrary : public UObject
{
    DECLARE_CLASS(UGnomeScriptTestLibrary, UObject)

public:
    // Scripts call this as GnomeScriptTestLibrary::GetMovement(), without the U prefix, and get
    // whatever component the running test has stored in Movement.
    static URZ_DarerOroriCharacterMovementComponent* GetMovement() { return Movement; }
    // Shared by the whole test program and null between tests: the fixture's SetUp stores the
    // component once the gnome exists, and TearDown clears it before the world goes away.
    static inline URZ_DarerOroriCharacterMovementComponent* Movement = nullptr;
    // The component the gnome's movement moves, and the object that climbs it.
    static USceneComponent* GetBody() { return Movement ? Movement->GetUpdatedComponent() : nullptr; }
    static UObject* GetClimber() { return Climber; }
    // A raw pointer that keeps nothing alive. AScriptClimbs sets it before the script's main binds
    // the climber's method and clears it before letting the climber go.
    static inline UObject* Climber = nullptr;
};
// The strings are the names scripts use, so renaming one breaks the scripts embedded below at run
// time and not in the C++ build.
IMPLEMENT_CLASS(UGnomeScriptTestLibrary)
    .Function("GetMovement", &UGnomeScriptTestLibrary::GetMovement, FUNC_BlueprintCallable)
    .Function("GetBody", &UGnomeScriptTestLibrary::GetBody, FUNC_BlueprintCallable)
    .Function("GetClimber", &UGnomeScriptTestLibrary::GetClimber, FUNC_BlueprintCallable);

namespace
{
// One entry per name the component gives scripts.
constexpr const char* Gnome = "URZ_DarerOroriCharacterMovementComponent";
// Each entry pairs the class that Self stands for with statements that use it. Many entries
// declare their own V, so each one has to stand alone and cannot use a variable from another. The
// arguments need only the right types, since the test checks compiling and not the effect of the
// calls; that is why null serves for contexts, components and listeners.
const FScriptReachEntry GnomeMovementReach[] = {
    {Gnome, "Self.InitializeFromDataAsset();"},
    {Gnome, "FModifyContextOptions O; Self.AddMappingContext(null, 1, O);"},
    {Gnome, "Self.AddMappingContextNoOptions(null, 1);"},
    {Gnome, "Self.RemoveMappingContext(null);"},
    {Gnome, "Self.SetMaxWalkSpeedAndAcceleration(1.0f, 2.0f);"},
    {Gnome, "Self.SetMaxSprintSpeedAndAcceleration(1.0f, 2.0f);"},
    {Gnome, "Self.SetMaxClimbingSpeedAndAcceleration(1.0f, 2.0f);"},
    {Gnome, "Self.SetMaxSlideSpeedAndAcceleration(1.0f, 2.0f);"},
    {Gnome, "Self.SetMaxFlightSpeed(1.0f);"},
    {Gnome, "Self.SetMaxFlightAcceleration(1.0f);"},
    {Gnome, "float V = Self.GetMaxClimbingSpeed();"},
    {Gnome, "float V = Self.GetMaxFlightSpeed();"},
    {Gnome, "float V = Self.GetMaxFlightAcceleration();"},
    {Gnome, "float V = Self.GetMaxWalkingSpeed(1.0f);"},
    {Gnome, "bool V = Self.GetShouldSprint();"},
    {Gnome, "Self.SetWantToSprint(true);"},
    {Gnome, "Self.SetWantToWalk(true);"},
    {Gnome, "Self.SetWantToClimb(true);"},
    {Gnome, "Self.SetWantToFlyTrue();"},
    {Gnome, "Self.SetWantToFlyFalse(true);"},
    {Gnome, "Self.StartCrouch();"},
    {Gnome, "Self.StopCrouch();"},
    {Gnome, "Self.ServerSetCrouch(true);"},
    {Gnome, "Self.ServerSetSprint(true);"},
    {Gnome, "Self.ServerSetWalk(true);"},
    {Gnome, "float V = Self.GetSwimImmersionDepth();"},
    {Gnome, "Self.SetSwimImmersionDepth(1.0f);"},
    {Gnome, "Self.SetSwimFluidFriction(1.0f);"},
    {Gnome, "bool V = Self.IsSliding();"},
    {Gnome, "bool V = Self.IsInFlight();"},
    {Gnome, "bool V = Self.IsZiplining();"},
    {Gnome, "bool V = Self.IsParachuting();"},
    {Gnome, "bool V = Self.IsExternalMovement();"},
    {Gnome, "Self.StartSlide();"},
    {Gnome, "Self.EndSlide();"},
    {Gnome, "Self.StartExternalMovement();"},
    {Gnome, "Self.EndExternalMovement();"},
    {Gnome, "Self.StartParachuting();"},
    {Gnome, "Self.StopParachuting();"},
    {Gnome, "FVector A; FVector B; Self.StartZiplining(A, B);"},
    {Gnome, "Self.StopZiplining();"},
    {Gnome, "FVector V = Self.GetCurrentLocationOnZipline();"},
    {Gnome, "FVector V = Self.GetDirectionAlongZipline();"},
    {Gnome, "FVector V = Self.GetDirectionToOtherEndOfZipline();"},
    {Gnome, "bool V = Self.GetIsCloserToStartOfZiplineRope();"},
    {Gnome, "float V = Self.GetZiplineSpeedAbsolute();"},
    {Gnome, "float V = Self.GetZiplineSpeedNormalized();"},
    {Gnome, "bool V = Self.GetIsZiplineBraking();"},
    {Gnome, "bool V = Self.GetIsZiplineAccelerating();"},
    {Gnome, "bool V = Self.GetIsZiplineClimbing();"},
    {Gnome, "FVector V; Self.DoMoveAlongFloor(V, 0.1f);"},
    {Gnome, "FVector D; FRotator R; Self.DoMoveComponent(null, D, R, true);"},
    {Gnome, "FVector D; FVector L; Self.DoStartFalling(1, 0.1f, 0.1f, D, L);"},
    {Gnome, "Self.DoAdjustFloorHeight();"},
    {Gnome, "Self.DoApplyRootMotionToVelocity(0.1f);"},
    {Gnome, "Self.DoRestorePreAdditiveRootMotionVelocity();"},
    {Gnome, "bool V = Self.WantsToSprint || Self.WantsToClimb || Self.WantsToClimbDash || Self.WantsToFly || Self.WantsToSlowWalk;"},
    {Gnome, "Self.WaterNormal = Self.SwimStreamVelocity; Self.SwimStreamVelocity = Self.WaterNormal;"},
    {Gnome, "UAbilitySystemComponent@ A = Self.TarnwickAbilitySystemComponent;"},
    {Gnome, "Self.PhysClimbingDelegate.AddUFunction(null, FName(\"Climb\"));"},
    {Gnome, "Self.PhysFlightDelegate.AddUFunction(null, FName(\"Fly\"));"},
    {Gnome, "Self.PhysSlideDelegate.AddUFunction(null, FName(\"Slide\"));"},
    {Gnome, "Self.PhysExternalDelegate.Remove(null, FName(\"Move\"));"},
    {Gnome, "bool B = Self.OnSwimImmersionUpdated.IsBound();"},
    {Gnome, "Self.OnZiplineSnap.AddUFunction(null, FName(\"Snap\"));"},
    {Gnome, "bool B = Self.OnZiplineRopeChange.IsBound();"},
    {Gnome, "FVector D = Self.ZiplineInputDirection; Self.ZiplineInputDirection = D;"},
    {Gnome, "Self.SetMovementMode(MOVE_Custom, 0);"},
};

// Adds nothing to the base game mode; it gives the engine loop a registered class to start the
// world with.
class AGnomeScriptTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(AGnomeScriptTestGameMode, AGameModeBase)
};
}
IMPLEMENT_CLASS(AGnomeScriptTestGameMode);

TEST(GnomeMovementScripts, EveryNameTheComponentGivesScriptsCompiles)
{
    FScriptHost Host;
    // A new script name on the component is covered once it has an entry in the table; a renamed
    // or removed one makes this compile fail.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GnomeMovementReach"), GnomeMovementReach));
    // The wishes are read, not written: scripts go through the setters (which tell the server).
    const FScriptReachEntry Refused[] = {{Gnome, "Self.WantsToSprint = true;"}};
    // Reading WantsToSprint compiles in the table above, so the assignment is what gets refused
    // here, not an unknown name. The entry has a module to itself because one refused statement is
    // enough to fail the whole compile.
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("GnomeMovementRefused"), Refused));
}

namespace
{
// A world with a gnome whose movement component scripts reach through the library.
class FGnomeScriptWorld : public ::testing::Test
{
protected:
    // The order matters: the loop makes the world, the movement class is chosen, and only then is
    // the gnome spawned, because a character gets its movement component when it is created.
    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = AGnomeScriptTestGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        // Set only after Init has succeeded. A failed ASSERT leaves SetUp early but TearDown still
        // runs, and this flag tells it whether there is a loop to exit.
        bLoopRunning = true;
        // This choice is static state of ACharacter that outlives the fixture, so TearDown has to
        // take it back or later tests would spawn their gnomes with it.
        ACharacter::SetMovementComponentClass(ARZ_CharacterBase::StaticClass(), URZ_DarerOroriCharacterMovementComponent::StaticClass());
        Character =
            Loop.GetWorld()->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator);
        ASSERT_NE(Character, nullptr);
        // The cast gives null if the character was built with another movement class, so the
        // assert below also proves that the choice above took effect.
        Movement = Cast<URZ_DarerOroriCharacterMovementComponent>(Character->GetCharacterMovement());
        ASSERT_NE(Movement, nullptr);
        UGnomeScriptTestLibrary::Movement = Movement;
    }

    // Drops the static references first and ends the world last, so the library does not point at
    // a component of a world that is gone.
    void TearDown() override
    {
        UGnomeScriptTestLibrary::Movement = nullptr;
        ACharacter::SetMovementComponentClass(ARZ_CharacterBase::StaticClass(), nullptr);
        if (bLoopRunning) Loop.Exit();
    }

    FEngineLoop Loop;
    bool bLoopRunning = false;
    ARZ_CharacterBase* Character = nullptr;
    URZ_DarerOroriCharacterMovementComponent* Movement = nullptr;
};
}

// A script drives a gnome: its speeds and wishes, and a custom mode entered and left.
TEST_F(FGnomeScriptWorld, AScriptSetsTheGnomesModeSpeedsAndWishes)
{
    {
        // The host lives only in this inner block, so the checks after it read what the script
        // left in the component once the script engine has been destroyed.
        FScriptHost Host;
        // The script reports its own checks through the flight speed: it sets 1234 first, and
        // overwrites it with -1 if the slide did not start, the external mode did not follow or
        // the climb wish was lost. The slide is tested before StartExternalMovement because that
        // call replaces the mode.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Glide"), TEXT("Glide.as"), R"(
            bool bWasSliding = false;
            void main()
            {
                URZ_DarerOroriCharacterMovementComponent@ M = GnomeScriptTestLibrary::GetMovement();
                M.SetMaxFlightSpeed(1234.0f);
                M.SetMaxClimbingSpeedAndAcceleration(77.0f, 88.0f);
                M.SetWantToClimb(true);
                M.SetWantToSprint(true);
                FVector Up;
                Up.Z = 1.0;
                M.WaterNormal = Up;
                M.StartSlide();
                bWasSliding = M.IsSliding() && !M.IsInFlight();
                M.StartExternalMovement();
                if (!bWasSliding || !M.IsExternalMovement() || !M.WantsToClimb) M.SetMaxFlightSpeed(-1.0f);
            }
        )"));
        // True here means only that main ran to its end; a failed check inside the script shows up
        // in the flight speed below.
        EXPECT_TRUE(Host.CallFunction(TEXT("Glide"), TEXT("void main()")));
    }
    // Getting 1234 and not -1 also confirms the slide, the external mode and the climb wish as the
    // script saw them.
    EXPECT_FLOAT_EQ(Movement->GetMaxFlightSpeed(), 1234.0f);
    EXPECT_FLOAT_EQ(Movement->GetMaxClimbingSpeed(), 77.0f);
    EXPECT_TRUE(Movement->WantsToClimb);
    EXPECT_TRUE(Movement->WantsToSprint);
    // The script wrote a whole vector to the property, so this checks that a struct crosses from
    // script to component with its parts in the right places.
    EXPECT_EQ(Movement->WaterNormal, FVector(0.0, 0.0, 1.0));
    EXPECT_TRUE(Movement->IsExternalMovement());
}

// A script supplies the climbing mode: its method, bound to the climbing physics event, moves the
// gnome up at the climbing speed while the gnome is in the climbing mode.
TEST_F(FGnomeScriptWorld, AScriptClimbs)
{
    // Both results are declared outside the block because the script class and its instance are
    // finished with by the time they are checked.
    double Climbed = 0.0;
    int32 Steps = 0;
    {
        FScriptHost Host;
        // Climb takes the step time and iteration count that the climbing event passes, and is
        // bound by name, so the FName in main must match the method. One step at 120 per second
        // and 1/30 s moves the body up by 120 / 30 = 4 units.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Climbing"), TEXT("Climbing.as"), R"(
            class UClimbingMode : UObject
            {
                UPROPERTY() int Steps = 0;
                void Climb(float DeltaTime, int Iterations)
                {
                    URZ_DarerOroriCharacterMovementComponent@ M = GnomeScriptTestLibrary::GetMovement();
                    FVector Up;
                    Up.Z = M.GetMaxClimbingSpeed() * DeltaTime;
                    FRotator Facing;
                    M.DoMoveComponent(GnomeScriptTestLibrary::GetBody(), Up, Facing, true);
                    Steps += 1;
                }
            }
            void main()
            {
                URZ_DarerOroriCharacterMovementComponent@ M = GnomeScriptTestLibrary::GetMovement();
                M.SetMaxClimbingSpeedAndAcceleration(120.0f, 1000.0f);
                M.PhysClimbingDelegate.AddUFunction(GnomeScriptTestLibrary::GetClimber(), FName("Climb"));
                M.SetWantToClimb(true);
                M.SetMovementMode(MOVE_Custom, 0);
            }
        )"));
        // The class exists only once the module has compiled, so it is looked up by its script
        // name and instances are made through the UClass, with UObject as the C++ type.
        UClass* ModeClass = Host.FindScriptClass(TEXT("UClimbingMode"));
        ASSERT_NE(ModeClass, nullptr);
        UObject* Climber = NewObject<UObject>(GetTransientPackage(), ModeClass);
        // Only raw pointers hold the climber on the C++ side; rooting it keeps garbage collection
        // from taking it while the loop ticks.
        Climber->AddToRoot();
        // Must come before main is called, because main asks GetClimber() for the object to bind
        // and would otherwise get null.
        UGnomeScriptTestLibrary::Climber = Climber;
        // Taken before main enters the climbing mode, so the difference later covers the whole
        // climb.
        const double Start = Character->GetActorLocation().Z;
        EXPECT_TRUE(Host.CallFunction(TEXT("Climbing"), TEXT("void main()")));
        EXPECT_TRUE(Movement->IsClimbing());
        // Thirty frames of 1/30 s make one second, during which the engine's own tick calls the
        // script's Climb; the test does not call it directly.
        for (int32 Frame = 0; Frame < 30; ++Frame) Loop.Tick(1.0f / 30.0f);
        Climbed = Character->GetActorLocation().Z - Start;
        // Steps is declared in the script, so C++ has no member for it. The property is found by
        // name and gives the place of the value inside the instance.
        const FIntProperty* StepsProperty = CastField<FIntProperty>(ModeClass->FindPropertyByName(TEXT("Steps")));
        ASSERT_NE(StepsProperty, nullptr);
        Steps = *StepsProperty->ContainerPtrToValuePtr<int32>(Climber);
        // Cleared while the climber is still rooted, so GetClimber() cannot hand out an object
        // that garbage collection may take.
        UGnomeScriptTestLibrary::Climber = nullptr;
        Climber->RemoveFromRoot();
    }
    // About a second at 120 per second; gravity does not pull in the custom mode.
    EXPECT_GE(Steps, 25);
    // With 4 units a step, a tolerance of 15 leaves room for three steps more or fewer than
    // thirty.
    EXPECT_NEAR(Climbed, 120.0, 15.0);
}

// A script's movement class places the gnome on a rope and steers along it: its overrides of the
// zipline events run when the gnome gets on the rope and at every step of the ride.
TEST(GnomeMovementScripts, AScriptRidesAZipline)
{
    // Declared before the loop, so it is destroyed after it: the gnome's movement is an instance
    // of a class that belongs to this host.
    FScriptHost Host;
    // Each override counts its calls in a UPROPERTY so that the test can read the count by name.
    // Returning false from TryGetNextZipline says there is no further rope, which ends the ride at
    // the end of this one.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Zipline"), TEXT("Zipline.as"), R"(
        class UScriptZiplineMovement : URZ_DarerOroriCharacterMovementComponent
        {
            UPROPERTY() int Snaps = 0;
            UPROPERTY() int Turns = 0;
            UPROPERTY() int Steps = 0;
            UPROPERTY() int NextAsked = 0;
            void SnapToZiplineLocation() override { Snaps += 1; }
            void SnapToZiplineRotation() override { Turns += 1; }
            void UpdateZiplineInputDirection() override
            {
                FVector Forward;
                Forward.X = 1.0;
                ZiplineInputDirection = Forward;
                Steps += 1;
            }
            bool TryGetNextZipline() override
            {
                NextAsked += 1;
                return false;
            }
        }
    )"));
    UClass* MovementClass = Host.FindScriptClass(TEXT("UScriptZiplineMovement"));
    ASSERT_NE(MovementClass, nullptr);
    // Checked in both directions: a method the script overrides is reported, and
    // RedirectVelocityToZipline, which it leaves alone, is not.
    EXPECT_TRUE(Host.DoesScriptOverride(MovementClass, TEXT("TryGetNextZipline")));
    EXPECT_FALSE(Host.DoesScriptOverride(MovementClass, TEXT("RedirectVelocityToZipline")));

    FEngineLoop Loop;
    FEngineLoop::FInitParams Params;
    Params.GameModeClass = AGnomeScriptTestGameMode::StaticClass();
    ASSERT_TRUE(Loop.Init(Params));
    // The script's class takes the place of the native component for characters spawned from here
    // on, so this has to precede the spawn.
    ACharacter::SetMovementComponentClass(ARZ_CharacterBase::StaticClass(), MovementClass);
    ARZ_CharacterBase* Character =
        Loop.GetWorld()->SpawnActor<ARZ_CharacterBase>(ARZ_CharacterBase::StaticClass(), FVector(0.0, 0.0, 500.0), FRotator::ZeroRotator);
    auto* Movement = Character ? Cast<URZ_DarerOroriCharacterMovementComponent>(Character->GetCharacterMovement()) : nullptr;
    // Reads one of the script's counters from the live component. A missing property or component
    // gives -1, which matches none of the expected counts and so fails the check instead of
    // crashing.
    const auto Count = [&](const TCHAR* Name) {
        const FIntProperty* Property = CastField<FIntProperty>(MovementClass->FindPropertyByName(Name));
        return Property && Movement ? *Property->ContainerPtrToValuePtr<int32>(Movement) : -1;
    };
    // Compares the exact class, since the cast above would accept the native component too. A
    // branch is used and not an ASSERT, so that the clean-up at the end runs in either case.
    if (Movement && Movement->GetClass() == MovementClass)
    {
        // A short rope going down along X from where the gnome hangs.
        const FVector Hang = Character->GetActorLocation() + FVector(0.0, 0.0, -50.0);
        // The rope is about 41 units long and drops by 10, so gravity alone carries the gnome from
        // rest to the far end.
        Movement->StartZiplining(Hang, Hang + FVector(40.0, 0.0, -10.0));
        EXPECT_TRUE(Movement->IsZiplining());
        // Getting on the rope snaps location and rotation once each, before any frame has been
        // ticked.
        EXPECT_EQ(Count(TEXT("Snaps")), 1);
        EXPECT_EQ(Count(TEXT("Turns")), 1);
        // At most two seconds; the loop stops as soon as the gnome is off the rope, so the checks
        // below see the state right after the ride.
        for (int32 Frame = 0; Frame < 60 && Movement->IsZiplining(); ++Frame) Loop.Tick(1.0f / 30.0f);
        EXPECT_GE(Count(TEXT("Steps")), 1);
        // The script's direction is still there after the ride, so leaving the rope does not reset
        // the input direction.
        EXPECT_EQ(Movement->ZiplineInputDirection, FVector(1.0, 0.0, 0.0));
        // At the end the script has no next rope, so the gnome falls off.
        EXPECT_EQ(Count(TEXT("NextAsked")), 1);
        EXPECT_FALSE(Movement->IsZiplining());
    }
    else
    {
        ADD_FAILURE() << "the gnome does not move with the script's class";
    }
    // Taken back before the host is destroyed, or the static setting would keep pointing at a
    // class whose script is gone.
    ACharacter::SetMovementComponentClass(ARZ_CharacterBase::StaticClass(), nullptr);
    Loop.Exit();
}
