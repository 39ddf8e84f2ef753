#include "AbilitySystemComponent.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GAS/TarnwickAbilitySystemComponent.h"
#include "GAS/TarnwickInputComponent.h"
#include "GameFramework/GameModeBase.h"
#include "GameplayAbility.h"
#include "Player/TarnwickPlayerController.h"
#include "Player/TarnwickPlayerGnome.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Every player plays the game's player gnome (its data asset from the content) with the game's controller.
class ATwGnomeAbilityGameMode : public AGameModeBase
{
    DECLARE_CLASS(ATwGnomeAbilityGameMode, AGameModeBase)

public:
    ATwGnomeAbilityGameMode()
    {
        PlayerControllerClass = ATarnwickPlayerController::StaticClass();
        DefaultPawnClass = ATarnwickPlayerGnome::StaticClass();
    }
};
IMPLEMENT_CLASS(ATwGnomeAbilityGameMode);

namespace
{
const TCHAR* const WaveAbilityClass = TEXT("/Game/GAS/Abilities/GA_Wave.GA_Wave_C");
const TCHAR* const WaveInput = TEXT("/Game/Characters/Input/IA_Wave.IA_Wave");

UTarnwickAbilitySystemComponent* AbilitiesOf(const APlayerController* Controller)
{
    const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
    return Pawn ? Pawn->FindComponentByClass<UTarnwickAbilitySystemComponent>() : nullptr;
}

// The active instance of the granted ability of that class, or null.
UGameplayAbility* ActiveInstance(UTarnwickAbilitySystemComponent* Abilities, const UClass* Class)
{
    for (const FGameplayAbilitySpec& Spec : Abilities->GetActivatableAbilities())
    {
        for (UGameplayAbility* Instance : Spec.GetAbilityInstances())
        {
            if (Instance && Instance->GetClass() == Class && Instance->IsActive()) return Instance;
        }
    }
    return nullptr;
}
}

// The road of a player's input: the gnome's data grants its ability sets, the client's pressed input
// action reaches the ability through the gnome's input component and the controller's input pass,
// the client predicts the activation and the host, over the network, runs and confirms it.
TEST(TwPlayerGnomeAbilitiesNet, APressedInputActivatesTheGnomesAbilityPredictedAndConfirmed)
{
    FNetTestSession Session({.NumClients = 1, .GameModeClass = ATwGnomeAbilityGameMode::StaticClass()});
    ASSERT_TRUE(Session.IsReady());
    UClass* Wave = LoadClass<UGameplayAbility>(nullptr, WaveAbilityClass);
    const URZ_AbilityInputAction* WaveAction = LoadObject<URZ_AbilityInputAction>(nullptr, WaveInput);
    ASSERT_NE(Wave, nullptr);
    ASSERT_NE(WaveAction, nullptr);
    APlayerController* OnClient = Session.ClientController(0);
    APlayerController* OnServer = Session.ServerControllerOf(0);

    // Granted from the gnome's data on the server, with its input tag, and replicated to its owner.
    ASSERT_TRUE(Session.TickUntil([&] {
        UTarnwickAbilitySystemComponent* Client = AbilitiesOf(OnClient);
        return Client && Client->FindAbilitySpecFromClass(Wave) && Cast<UTarnwickInputComponent>(Client->InputComponent.Get());
    }));
    UTarnwickAbilitySystemComponent* Server = AbilitiesOf(OnServer);
    UTarnwickAbilitySystemComponent* Client = AbilitiesOf(OnClient);
    ASSERT_NE(Server, nullptr);
    EXPECT_TRUE(Server->IsAbilitySystemInitialized());
    const FGameplayAbilitySpec* Granted = Server->FindAbilitySpecFromClass(Wave);
    ASSERT_NE(Granted, nullptr);
    // The set's input tag is the one the gnome's input action carries.
    EXPECT_FALSE(WaveAction->InputTag.GetTagName().IsNone());
    EXPECT_TRUE(Granted->DynamicAbilityTags.HasTagExact(WaveAction->InputTag));

    // Nothing pressed: nothing runs.
    Session.Tick(10);
    EXPECT_EQ(ActiveInstance(Client, Wave), nullptr);
    EXPECT_EQ(ActiveInstance(Server, Wave), nullptr);

    TArray<EGameplayAbilityActivationMode> ClientModes;
    Client->AbilityActivatedCallbacks.AddLambda(
        [&](UGameplayAbility* Ability) { ClientModes.Add(Ability->GetCurrentActivationInfo().ActivationMode); });
    UEnhancedInputLocalPlayerSubsystem* Input = UEnhancedInputLocalPlayerSubsystem::FindForController(OnClient);
    ASSERT_NE(Input, nullptr);
    Input->InjectInputForAction(WaveAction, FInputActionValue(true));
    ASSERT_TRUE(Session.TickUntil([&] { return ActiveInstance(Server, Wave) != nullptr; }, 120));
    EXPECT_EQ(ClientModes, (TArray<EGameplayAbilityActivationMode>{EGameplayAbilityActivationMode::Predicting}));
    EXPECT_EQ(ActiveInstance(Server, Wave)->GetCurrentActivationInfo().ActivationMode, EGameplayAbilityActivationMode::Authority);
    ASSERT_TRUE(Session.TickUntil(
        [&] {
            const UGameplayAbility* Predicted = ActiveInstance(Client, Wave);
            return Predicted && Predicted->GetCurrentActivationInfo().ActivationMode == EGameplayAbilityActivationMode::Confirmed;
        },
        120));
}
