#pragma once

#include "CoreMinimal.h"
#include "Delegates/DelegateCombinations.h"
#include "Engine/EngineBaseTypes.h"
#include "InputActionValue.h"
#include "InputCoreTypes.h"
#include "Subsystems/LocalPlayerSubsystem.h"

DECLARE_MULTICAST_DELEGATE(FOnControlMappingsRebuilt);

class UEnhancedInputComponent;
class UEnhancedPlayerInput;
class UInputAction;
class UInputMappingContext;
class UInputModifier;
class UInputTrigger;
class ULevel;
class UEnhancedInputLocalPlayerSubsystem;
class UEnhancedInputUserSettings;

// How a context change or a rebuild of the mappings is made (kept as asked: no option changes
// anything here).
struct FModifyContextOptions
{
    DECLARE_STRUCT(FModifyContextOptions)

    bool bIgnoreAllPressedKeysUntilRelease = true;
    bool bForceImmediately = false;
    bool bNotifyUserSettings = false;
};

enum class EInputMappingRebuildType : uint8
{
    None,
    Rebuild,
    RebuildWithFlush,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnEnhancedInputUserSettingsInitialized, UEnhancedInputUserSettings* /*Settings*/);

// The local player's enhanced input: its mapping contexts, its input stack and the input pass,
// which runs once a frame early in the pre-physics group of the player's world (before movement),
// or when ProcessInput is called.
class UEnhancedInputLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
    DECLARE_CLASS(UEnhancedInputLocalPlayerSubsystem, ULocalPlayerSubsystem)

public:
    UEnhancedInputLocalPlayerSubsystem();
    ~UEnhancedInputLocalPlayerSubsystem() override;

    void Initialize(FSubsystemCollectionBase& Collection) override;
    void Deinitialize() override;
    void PlayerControllerChanged(APlayerController* NewPlayerController) override;

    // Applies a context at a priority (a context applied already takes the new priority). A null
    // context is skipped with a warning.
    void AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority, const FModifyContextOptions& Options = {});
    void RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options = {});
    void ClearAllMappings();
    bool HasMappingContext(const UInputMappingContext* MappingContext) const;
    bool HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const;

    // Input for one action in the next pass only.
    void InjectInputForAction(const UInputAction* Action, FInputActionValue RawValue, const TArray<UInputModifier*>& Modifiers = {},
                              const TArray<UInputTrigger*>& Triggers = {});
    // Input for one action in every pass that starts within the next Seconds of the passes' time,
    // as if a key mapped to it were held that long (a hold given again for the action replaces it).
    void HoldInputForAction(const UInputAction* Action, FInputActionValue RawValue, float Seconds);
    // Actions held by HoldInputForAction that have passes left.
    int32 NumHeldInputs() const { return HeldInputs.Num(); }
    // A key pressed (or moved) until it is given zero.
    void InputKey(const FKey& Key, const FVector& RawValue);

    // Input components whose bindings the pass runs, the last pushed first.
    void PushInputComponent(UEnhancedInputComponent* InputComponent);
    bool PopInputComponent(UEnhancedInputComponent* InputComponent);
    bool IsInInputStack(const UEnhancedInputComponent* InputComponent) const;

    // One input pass now.
    void ProcessInput(float DeltaTime);

    UEnhancedPlayerInput* GetPlayerInput() const { return PlayerInput; }
    // The player's input user settings, read from the player's slot on first use (null without a
    // local player), of the class "UserSettingsClass" of the section
    // "/Script/EnhancedInput.EnhancedInputDeveloperSettings" in the game configuration names (the
    // engine's class when none or another is named). OnPostUserSettingsInitialized is told once they exist.
    UEnhancedInputUserSettings* GetUserSettings() const;
    FOnEnhancedInputUserSettingsInitialized OnPostUserSettingsInitialized;

    // The keys the applied contexts map to the action, highest-priority context first, each once.
    TArray<FKey> QueryKeysMappedToAction(const UInputAction* Action) const;
    // Told after every rebuild of the player's mappings (the mappings are read from the contexts
    // live, so a rebuild takes effect as it is asked for).
    FOnControlMappingsRebuilt ControlMappingsRebuiltDelegate;

    // Asks for the player's mappings to be built again from its contexts and user settings.
    void RequestRebuildControlMappings(const FModifyContextOptions& Options = {}, EInputMappingRebuildType Type = EInputMappingRebuildType::Rebuild);
    // Rebuilds asked for, and how the last one was asked.
    int32 GetNumRebuildRequests() const { return NumRebuildRequests; }
    const FModifyContextOptions& GetLastRebuildOptions() const { return LastRebuildOptions; }
    EInputMappingRebuildType GetLastRebuildType() const { return LastRebuildType; }

    // The subsystem of a controller's local player (null for other controllers).
    static UEnhancedInputLocalPlayerSubsystem* FindForController(const APlayerController* Controller);

private:
    struct FInputTickFunction : FTickFunction
    {
        UEnhancedInputLocalPlayerSubsystem* Target = nullptr;
        void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
        FString DiagnosticMessage() override { return TEXT("EnhancedInputPass"); }
    };
    void RegisterInputPass(ULevel* Level);
    // Gives this pass the held inputs and counts their time down.
    void InjectHeldInputs(float DeltaTime);

    TObjectPtr<UEnhancedPlayerInput> PlayerInput;
    mutable TObjectPtr<UEnhancedInputUserSettings> UserSettings;
    int32 NumRebuildRequests = 0;
    FModifyContextOptions LastRebuildOptions;
    EInputMappingRebuildType LastRebuildType = EInputMappingRebuildType::None;
    struct FHeldInput
    {
        TWeakObjectPtr<const UInputAction> Action;
        FInputActionValue Value;
        float SecondsLeft = 0.0f;
    };
    TArray<FHeldInput> HeldInputs;
    TArray<TWeakObjectPtr<UEnhancedInputComponent>> InputStack;
    FInputTickFunction InputTick;
};
