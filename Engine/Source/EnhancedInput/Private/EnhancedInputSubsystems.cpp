/*
 * Carries one local player's input from keys, injected values and held values to the input
 * components that handle it. A pre-physics tick, registered with the level of the player's
 * controller, runs ProcessInput, which drops dead components, injects the held values and hands
 * the stack, newest first, to PlayerInput. PlayerInput also keeps the mapping contexts; it is made
 * in Initialize, and the calls that pass through to it do nothing before that. Two console
 * commands feed the same path for the first local player.
 */
#include "EnhancedInputSubsystems.h"

#include "EnhancedInputComponent.h"
#include "InputMappingContext.h"
#include "EnhancedInputLog.h"
#include "EnhancedPlayerInput.h"
#include "UserSettings/EnhancedInputUserSettings.h"
#include "Engine/Level.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LexicalConversion.h"
#include "UObject/GCObject.h"

#include <cmath>

IMPLEMENT_STRUCT(FModifyContextOptions)
    .Property("bIgnoreAllPressedKeysUntilRelease", &ThisStruct::bIgnoreAllPressedKeysUntilRelease, CPF_None)
    .Property("bForceImmediately", &ThisStruct::bForceImmediately, CPF_None)
    .Property("bNotifyUserSettings", &ThisStruct::bNotifyUserSettings, CPF_None);

// Both objects are made at run time, so they are marked transient and stay out of saved data.
IMPLEMENT_CLASS(UEnhancedInputLocalPlayerSubsystem)
    .Property("PlayerInput", &ThisClass::PlayerInput, CPF_Transient)
    .Property("UserSettings", &ThisClass::UserSettings, CPF_Transient);

UEnhancedInputLocalPlayerSubsystem::UEnhancedInputLocalPlayerSubsystem()
{
    InputTick.Target = this;
    InputTick.bCanEverTick = true;
    // Starting and ending in the pre-physics group means that handlers have run before physics is
    // simulated in the same frame.
    InputTick.TickGroup = TG_PrePhysics;
    InputTick.EndTickGroup = TG_PrePhysics;
    InputTick.bAllowTickOnDedicatedServer = false;
}

UEnhancedInputLocalPlayerSubsystem::~UEnhancedInputLocalPlayerSubsystem()
{
    // InputTick is a member, so its registration must not outlast this object. Deinitialize does
    // the same; this covers a subsystem destroyed without it.
    InputTick.UnRegisterTickFunction();
}

void UEnhancedInputLocalPlayerSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    PlayerInput = NewObject<UEnhancedPlayerInput>(this, TEXT("EnhancedPlayerInput"));
    if (ULocalPlayer* Player = GetLocalPlayer())
    {
        // A controller that is already there may not be announced again, so it is taken up here;
        // otherwise no input pass would run until the next change.
        if (Player->PlayerController)
        {
            PlayerControllerChanged(Player->PlayerController);
        }
    }
}

// Loads the settings on first use and returns the kept object afterwards. A class named in the
// game ini is passed on; with no such entry SettingsClass stays null. Without a local player, or
// when loading gives null, nothing is kept and the next call tries again.
UEnhancedInputUserSettings* UEnhancedInputLocalPlayerSubsystem::GetUserSettings() const
{
    if (UserSettings) return UserSettings;
    ULocalPlayer* Player = GetLocalPlayer();
    if (!Player) return nullptr;
    FString ClassPath;
    UClass* SettingsClass = nullptr;
    if (GConfig->GetString(TEXT("/Script/EnhancedInput.EnhancedInputDeveloperSettings"), TEXT("UserSettingsClass"), ClassPath, GGameIni))
    {
        SettingsClass = StaticLoadClass(UEnhancedInputUserSettings::StaticClass(), nullptr, *ClassPath);
    }
    UserSettings = UEnhancedInputUserSettings::LoadOrCreateSettings(Player, SettingsClass);
    // UserSettings is assigned before the broadcast, so a listener that calls GetUserSettings gets
    // the object instead of starting another load. The early return above keeps later calls from
    // announcing it again. The cast is needed because this getter is const.
    if (UserSettings) const_cast<UEnhancedInputLocalPlayerSubsystem*>(this)->OnPostUserSettingsInitialized.Broadcast(UserSettings);
    return UserSettings;
}

// Rebuilds nothing itself: it counts the request, keeps its options and type, and tells the
// listeners at once. The values are stored before the broadcast so that listeners read those of
// this request; the next request overwrites them.
void UEnhancedInputLocalPlayerSubsystem::RequestRebuildControlMappings(const FModifyContextOptions& Options, EInputMappingRebuildType Type)
{
    ++NumRebuildRequests;
    LastRebuildOptions = Options;
    LastRebuildType = Type;
    ControlMappingsRebuiltDelegate.Broadcast();
}

// Reads the contexts applied at this moment, so the answer can change with each context added or
// removed. A key mapped to the action more than once is listed once.
TArray<FKey> UEnhancedInputLocalPlayerSubsystem::QueryKeysMappedToAction(const UInputAction* Action) const
{
    TArray<FKey> Keys;
    if (!Action || !PlayerInput) return Keys;
    for (const UInputMappingContext* Context : PlayerInput->GetAppliedMappingContexts())
    {
        for (const FEnhancedActionKeyMapping& Mapping : Context->GetMappings())
        {
            if (Mapping.Action.Get() == Action && Mapping.Key.IsValid()) Keys.AddUnique(Mapping.Key);
        }
    }
    return Keys;
}

void UEnhancedInputLocalPlayerSubsystem::Deinitialize()
{
    // The tick stops first, so that no input pass can run on a subsystem that is being taken down.
    InputTick.UnRegisterTickFunction();
    InputStack.Reset();
    Super::Deinitialize();
}

// Without a controller there is no level to tick in, so input passes stop until a new one arrives.
void UEnhancedInputLocalPlayerSubsystem::PlayerControllerChanged(APlayerController* NewPlayerController)
{
    RegisterInputPass(NewPlayerController ? NewPlayerController->GetLevel() : nullptr);
}

void UEnhancedInputLocalPlayerSubsystem::RegisterInputPass(ULevel* Level)
{
    // A new controller in the same level needs no change. For another level the old registration
    // is dropped first, so the tick belongs to one level at a time.
    if (InputTick.GetRegisteredLevel() == Level)
    {
        return;
    }
    InputTick.UnRegisterTickFunction();
    if (Level)
    {
        InputTick.RegisterTickFunction(Level);
    }
}

void UEnhancedInputLocalPlayerSubsystem::FInputTickFunction::ExecuteTick(float DeltaTime, ELevelTick)
{
    if (Target)
    {
        Target->ProcessInput(DeltaTime);
    }
}

void UEnhancedInputLocalPlayerSubsystem::AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority, const FModifyContextOptions&)
{
    // Adding null is reported as a caller's mistake, whereas RemoveMappingContext ignores it
    // without a word.
    if (!MappingContext)
    {
        UE_LOG(LogEnhancedInput, Warning, TEXT("AddMappingContext: no mapping context was given; nothing is added."));
        return;
    }
    if (PlayerInput)
    {
        PlayerInput->SetMappingContext(MappingContext, Priority);
    }
}

void UEnhancedInputLocalPlayerSubsystem::RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions&)
{
    if (MappingContext && PlayerInput)
    {
        PlayerInput->RemoveMappingContext(MappingContext);
    }
}

void UEnhancedInputLocalPlayerSubsystem::ClearAllMappings()
{
    if (PlayerInput)
    {
        PlayerInput->ClearMappingContexts();
    }
}

bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext) const
{
    int32 Ignored = 0;
    return HasMappingContext(MappingContext, Ignored);
}

// OutFoundPriority is written only when the context is found; otherwise the caller's value stays
// as it was.
bool UEnhancedInputLocalPlayerSubsystem::HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const
{
    const TOptional<int32> Priority = PlayerInput ? PlayerInput->GetMappingContextPriority(MappingContext) : TOptional<int32>();
    if (!Priority.IsSet())
    {
        return false;
    }
    OutFoundPriority = Priority.GetValue();
    return true;
}

void UEnhancedInputLocalPlayerSubsystem::InjectInputForAction(const UInputAction* Action, FInputActionValue RawValue,
                                                              const TArray<UInputModifier*>& Modifiers, const TArray<UInputTrigger*>& Triggers)
{
    if (PlayerInput)
    {
        PlayerInput->InjectInputForAction(Action, RawValue, Modifiers, Triggers);
    }
}

// A new hold replaces the one on the same action, so times do not add up: 2 seconds followed by
// 0.5 leaves 0.5. A time of 0 or less just ends the hold.
void UEnhancedInputLocalPlayerSubsystem::HoldInputForAction(const UInputAction* Action, FInputActionValue RawValue, float Seconds)
{
    if (!Action)
    {
        return;
    }
    HeldInputs.RemoveAll([Action](const FHeldInput& Held) { return Held.Action.Get() == Action; });
    if (Seconds > 0.0f)
    {
        // The weak pointer does not keep the action loaded; once the action is gone,
        // InjectHeldInputs drops the entry.
        HeldInputs.Add({TWeakObjectPtr<const UInputAction>(Action), RawValue, Seconds});
    }
}

void UEnhancedInputLocalPlayerSubsystem::InjectHeldInputs(float DeltaTime)
{
    for (FHeldInput& Held : HeldInputs)
    {
        if (const UInputAction* Action = Held.Action.Get())
        {
            PlayerInput->InjectInputForAction(Action, Held.Value);
        }
        Held.SecondsLeft -= DeltaTime;
    }
    // Ended holds are removed after the loop, since removing them inside it would shift the array
    // being walked.
    HeldInputs.RemoveAll([](const FHeldInput& Held) { return Held.SecondsLeft <= 0.0f || !Held.Action.IsValid(); });
}

namespace
{
// "EnhancedInput.InjectAction <action path>": the action is pressed for the next input pass of the
// world's first local player, as if a key mapped to it were pressed for one frame.
void InjectActionCommand(const TArray<FString>& Args, UWorld* World)
{
    if (Args.Num() != 1)
    {
        UE_LOG(LogEnhancedInput, Error, TEXT("EnhancedInput.InjectAction takes the path of one input action"));
        return;
    }
    const UInputAction* Action = LoadObject<UInputAction>(nullptr, *Args[0]);
    if (!Action)
    {
        UE_LOG(LogEnhancedInput, Error, TEXT("EnhancedInput.InjectAction: no input action %s"), *Args[0]);
        return;
    }
    // Both a missing world and a world without a local player end up as null here and share one
    // error message.
    UEnhancedInputLocalPlayerSubsystem* Input = World ? UEnhancedInputLocalPlayerSubsystem::FindForController(World->GetFirstPlayerController()) : nullptr;
    if (!Input)
    {
        UE_LOG(LogEnhancedInput, Error, TEXT("EnhancedInput.InjectAction: no local player takes input here"));
        return;
    }
    Input->InjectInputForAction(Action, FInputActionValue(true));
}

// Constructing this static object registers the command, so no other call is needed to make it
// available.
FAutoConsoleCommand GInjectActionCommand(TEXT("EnhancedInput.InjectAction"),
                                         TEXT("EnhancedInput.InjectAction <action path>: presses an input action for one input pass of the first local player."),
                                         FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&InjectActionCommand));

// "EnhancedInput.HoldAction <action path> <seconds> [<x> [<y> [<z>]]]": the action takes the value
// (1 0 0 when none is given) in every input pass of the first local player for that many seconds,
// as if a key or stick mapped to it were held.
void HoldActionCommand(const TArray<FString>& Args, UWorld* World)
{
    double Seconds = 0.0;
    // With no axis arguments the value is (1, 0, 0), a plain press. Once one is given, those left
    // out are 0: a time of 2 followed by 0.5 holds (0.5, 0, 0) for two seconds.
    double Axes[3] = {Args.Num() > 2 ? 0.0 : 1.0, 0.0, 0.0};
    // The count is tested first, so Args[1] is read only if it exists. An infinite time is refused
    // because counting down would not end it.
    bool bValid = Args.Num() >= 2 && Args.Num() <= 5 && LexTryParseString(Seconds, *Args[1]) && std::isfinite(Seconds) && Seconds > 0.0;
    // Stops at the first bad number. The limit of five arguments keeps Axis within the three
    // elements of Axes.
    for (int32 Axis = 0; bValid && Axis + 2 < Args.Num(); ++Axis)
    {
        bValid = LexTryParseString(Axes[Axis], *Args[Axis + 2]) && std::isfinite(Axes[Axis]);
    }
    if (!bValid)
    {
        UE_LOG(LogEnhancedInput, Error, TEXT("EnhancedInput.HoldAction takes the path of one input action, the seconds to hold it (above 0) and up to three axis values"));
        return;
    }
    const UInputAction* Action = LoadObject<UInputAction>(nullptr, *Args[0]);
    if (!Action)
    {
        UE_LOG(LogEnhancedInput, Error, TEXT("EnhancedInput.HoldAction: no input action %s"), *Args[0]);
        return;
    }
    UEnhancedInputLocalPlayerSubsystem* Input = World ? UEnhancedInputLocalPlayerSubsystem::FindForController(World->GetFirstPlayerController()) : nullptr;
    if (!Input)
    {
        UE_LOG(LogEnhancedInput, Error, TEXT("EnhancedInput.HoldAction: no local player takes input here"));
        return;
    }
    Input->HoldInputForAction(Action, FInputActionValue(FVector(Axes[0], Axes[1], Axes[2])), static_cast<float>(Seconds));
}

FAutoConsoleCommand GHoldActionCommand(TEXT("EnhancedInput.HoldAction"),
                                       TEXT("EnhancedInput.HoldAction <action path> <seconds> [<x> [<y> [<z>]]]: holds an input action at a value for that long for the first local player."),
                                       FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&HoldActionCommand));
}

void UEnhancedInputLocalPlayerSubsystem::InputKey(const FKey& Key, const FVector& RawValue)
{
    if (PlayerInput)
    {
        PlayerInput->InputKey(Key, RawValue);
    }
}

void UEnhancedInputLocalPlayerSubsystem::PushInputComponent(UEnhancedInputComponent* InputComponent)
{
    if (!InputComponent)
    {
        return;
    }
    // Pushing a component that is already on the stack moves it to the top instead of listing it
    // twice.
    InputStack.RemoveAll([InputComponent](const TWeakObjectPtr<UEnhancedInputComponent>& C) { return C.Get() == InputComponent; });
    InputStack.Add(InputComponent);
}

bool UEnhancedInputLocalPlayerSubsystem::PopInputComponent(UEnhancedInputComponent* InputComponent)
{
    // Takes the component out wherever it sits, not just from the top, and returns false if it was
    // not there.
    return InputStack.RemoveAll([InputComponent](const TWeakObjectPtr<UEnhancedInputComponent>& C) { return C.Get() == InputComponent; }) > 0;
}

bool UEnhancedInputLocalPlayerSubsystem::IsInInputStack(const UEnhancedInputComponent* InputComponent) const
{
    for (const TWeakObjectPtr<UEnhancedInputComponent>& C : InputStack)
    {
        // The null test matters because an entry whose component has died also yields null and
        // would match a null argument.
        if (InputComponent && C.Get() == InputComponent) return true;
    }
    return false;
}

void UEnhancedInputLocalPlayerSubsystem::ProcessInput(float DeltaTime)
{
    if (!PlayerInput)
    {
        return;
    }
    // Dead entries go first, so that the raw pointers collected below are not null.
    InputStack.RemoveAll([](const TWeakObjectPtr<UEnhancedInputComponent>& C) { return !C.IsValid(); });
    // The pass works on this copy, so a handler that pushes or pops a component affects the next
    // pass, not the one under way.
    TArray<UEnhancedInputComponent*> Stack;
    // The latest push is at the end of InputStack, so the walk runs backwards to put it first.
    for (int32 Index = InputStack.Num() - 1; Index >= 0; --Index)
    {
        Stack.Add(InputStack[Index].Get());
    }
    // Must come before the stack is processed, or the held values would miss this pass.
    InjectHeldInputs(DeltaTime);
    PlayerInput->ProcessInputStack(Stack, DeltaTime);
}

// Gives null for a missing controller and for one without a local player, such as that of a remote
// player on a server.
UEnhancedInputLocalPlayerSubsystem* UEnhancedInputLocalPlayerSubsystem::FindForController(const APlayerController* Controller)
{
    const ULocalPlayer* Player = Controller ? Controller->GetLocalPlayer() : nullptr;
    return Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
}
