/*
 * Checks how several prototype environment actors share one world, and when a customization pawn
 * hands its input component to scripts. The environment tests set each actor's active flag before
 * play begins, then read the visibility of its four components through one helper, which also
 * checks that the actor's own flags agree. The input test lets a local player's controller
 * possess, release and possess again a handler that records each component it is given, and
 * follows those components in and out of the input stack.
 */
#include "Customization/RZ_CharacterCustomizationInputHandler.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/LocalPlayer.h"
#include "Environment/RZ_PrototypeEnvironmentActor.h"
#include "GameFramework/PlayerController.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

// An input handler whose script side records the components it was given.
class APrototypeTestInputHandler : public ARZ_CharacterCustomizationInputHandler
{
    DECLARE_CLASS(APrototypeTestInputHandler, ARZ_CharacterCustomizationInputHandler)

public:
    void ReceiveSetupPlayerInputComponent_Implementation(UEnhancedInputComponent* PlayerInputComponent) override
    {
        // Appends on each call, so the length of the array counts the set-ups and its last entry
        // is the newest component.
        SetUpWith.Add(PlayerInputComponent);
    }
    TArray<UEnhancedInputComponent*> SetUpWith;
};
IMPLEMENT_CLASS(APrototypeTestInputHandler);

namespace
{
class FPrototypeEnvironment : public FWorldGenerationFixture
{
protected:
    // The flag has to be written between the deferred spawn and FinishSpawning, because the world
    // is already playing and the actor begins play as its spawn finishes. Set any later, it would
    // miss the choice made at begin play.
    ARZ_PrototypeEnvironmentActor* SpawnEnvironment(bool bActive)
    {
        ARZ_PrototypeEnvironmentActor* Environment =
            World->SpawnActorDeferred<ARZ_PrototypeEnvironmentActor>(ARZ_PrototypeEnvironmentActor::StaticClass(), FTransform());
        Environment->ActiveEnvironment = bActive;
        Environment->FinishSpawning(FTransform());
        return Environment;
    }

    // Returns the common state of the four components. A mixed state fails the first expectation
    // and then counts as off, so a half-switched actor is reported instead of passing for either
    // state.
    static bool IsSwitchedOn(const ARZ_PrototypeEnvironmentActor* Environment)
    {
        const USceneComponent* const Components[] = {Environment->DirectionalLightComponent, Environment->ExponentialHeightFogComponent,
                                                     Environment->SkyAtmosphereComponent, Environment->SkyLightComponent};
        int32 Visible = 0;
        for (const USceneComponent* Component : Components) Visible += Component->IsVisible() ? 1 : 0;
        // All four agree with the flag and the volume.
        EXPECT_TRUE(Visible == 0 || Visible == 4) << Visible;
        EXPECT_EQ(Environment->bEnabled, Visible == 4);
        EXPECT_EQ(Environment->ActiveEnvironment, Visible == 4);
        return Visible == 4;
    }
};
}

TEST_F(FPrototypeEnvironment, TheSetupHasItsFourComponentsAndCoversTheWholeWorld)
{
    ARZ_PrototypeEnvironmentActor* Environment = SpawnEnvironment(false);
    ASSERT_NE(Environment->DirectionalLightComponent, nullptr);
    EXPECT_EQ(Environment->DirectionalLightComponent->GetFName(), FName(TEXT("DirectionalLight")));
    EXPECT_EQ(Environment->ExponentialHeightFogComponent->GetFName(), FName(TEXT("ExponentialHeightFog")));
    EXPECT_EQ(Environment->SkyAtmosphereComponent->GetFName(), FName(TEXT("SkyAtmosphere")));
    EXPECT_EQ(Environment->SkyLightComponent->GetFName(), FName(TEXT("SkyLight")));
    EXPECT_TRUE(Environment->bUnbound);
}

TEST_F(FPrototypeEnvironment, TheLastActiveSetupToBeginPlayWins)
{
    ARZ_PrototypeEnvironmentActor* Inactive = SpawnEnvironment(false);
    ARZ_PrototypeEnvironmentActor* First = SpawnEnvironment(true);
    EXPECT_TRUE(IsSwitchedOn(First));
    EXPECT_FALSE(IsSwitchedOn(Inactive));
    // A second active actor takes over from the first, whose own active flag must drop too, since
    // IsSwitchedOn compares it with the visibility.
    ARZ_PrototypeEnvironmentActor* Second = SpawnEnvironment(true);
    EXPECT_TRUE(IsSwitchedOn(Second));
    EXPECT_FALSE(IsSwitchedOn(First));
    EXPECT_FALSE(IsSwitchedOn(Inactive));
}

TEST_F(FPrototypeEnvironment, SwitchingOnOneSetupSwitchesOffTheOthersAndTheirChildren)
{
    ARZ_PrototypeEnvironmentActor* Sunny = SpawnEnvironment(true);
    ARZ_PrototypeEnvironmentActor* Foggy = SpawnEnvironment(false);
    // Lamp hangs below the sky light instead of being one of the actor's own four components, so
    // it shows whether a switch reaches attached children.
    USceneComponent* Lamp = NewObject<USceneComponent>(Sunny, TEXT("Lamp"));
    Lamp->SetupAttachment(Sunny->SkyLightComponent);
    Lamp->RegisterComponent();

    Foggy->SetThisAsOnlyActiveEnvironment();
    EXPECT_TRUE(IsSwitchedOn(Foggy));
    EXPECT_FALSE(IsSwitchedOn(Sunny));
    EXPECT_FALSE(Lamp->IsVisible());

    Sunny->SetThisAsOnlyActiveEnvironment();
    EXPECT_TRUE(IsSwitchedOn(Sunny));
    // The child has to come back as well: hiding it must not be a one-way step.
    EXPECT_TRUE(Lamp->IsVisible());
    EXPECT_FALSE(IsSwitchedOn(Foggy));
}

TEST_F(FPrototypeEnvironment, TheCustomizationPawnGivesScriptsItsInputWhileALocalPlayerHoldsIt)
{
    FString Error;
    // The last argument asks for a player controller to be spawned along with the local player;
    // the possession below needs it.
    ULocalPlayer* Local = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
    ASSERT_NE(Local, nullptr) << *Error;
    APlayerController* Controller = Local->PlayerController;
    ASSERT_NE(Controller, nullptr);
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::FindForController(Controller);
    ASSERT_NE(Input, nullptr);
    APrototypeTestInputHandler* Handler = World->SpawnActor<APrototypeTestInputHandler>(APrototypeTestInputHandler::StaticClass(),
                                                                                      FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Handler, nullptr);
    // Spawning alone sets up no input, so the entry counted after Possess comes from the
    // possession.
    EXPECT_TRUE(Handler->SetUpWith.IsEmpty());

    Controller->Possess(Handler);
    ASSERT_EQ(Handler->SetUpWith.Num(), 1);
    UEnhancedInputComponent* Component = Handler->SetUpWith[0];
    ASSERT_NE(Component, nullptr);
    EXPECT_EQ(Handler->GetPlayerInputComponent(), Component);
    EXPECT_TRUE(Input->IsInInputStack(Component));

    // Component is kept in a local because the handler's own getter is null after release, while
    // the stack still has to be asked about that same component.
    Controller->UnPossess();
    EXPECT_FALSE(Input->IsInInputStack(Component));
    EXPECT_EQ(Handler->GetPlayerInputComponent(), nullptr);

    Controller->Possess(Handler);
    // Possessing again runs the script side a second time, so the new component sits at index 1.
    ASSERT_EQ(Handler->SetUpWith.Num(), 2);
    UEnhancedInputComponent* Again = Handler->SetUpWith[1];
    EXPECT_TRUE(Input->IsInInputStack(Again));
    // Destroyed while still possessed: the component must leave the stack without an UnPossess
    // call from the test.
    Handler->Destroy();
    EXPECT_FALSE(Input->IsInInputStack(Again));
}
