/*
 * Drives the input system end to end through a real engine loop and checks which trigger events
 * and values reach bound callbacks. Most cases follow one path: an action is mapped to a key in a
 * context, the context is added to the player's subsystem, key state or injected values are fed
 * in, and a tick evaluates the triggers and calls the bindings of the pushed component. Callbacks
 * append to local records, which are compared with the expected sequence. Nothing reaches a
 * binding between ticks, so input must be fed before the tick meant to see it. The two plain tests
 * need no engine.
 */
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "InputModifiers.h"
#include "InputTriggers.h"
#include "Logging/LogCapture.h"
#include "Misc/OutputDevice.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <vector>

// A handler object whose member functions are bound.
class UInputTestListener : public UObject
{
    DECLARE_CLASS(UInputTestListener, UObject)

public:
    int32 Calls = 0;
    FVector2D Last;
    void OnMove(const FInputActionValue& Value)
    {
        ++Calls;
        Last = Value.Get<FVector2D>();
    }
};
IMPLEMENT_CLASS(UInputTestListener);

namespace
{
// Records what each binding saw, one entry per call.
struct FSeen
{
    // Events and Values grow together, so the same index in both describes one call.
    std::vector<ETriggerEvent> Events;
    std::vector<FVector> Values;
};

// Each test gets its own engine loop, player and input component, so contexts, held keys and
// bindings do not carry over from one test to the next. A failed ASSERT in SetUp skips the test
// body, while TearDown still runs.
struct FEnhancedInputFixture : ::testing::Test
{
    FEngineLoop Loop;
    UWorld* World = nullptr;
    ULocalPlayer* Player = nullptr;
    UEnhancedInputLocalPlayerSubsystem* Input = nullptr;
    UEnhancedInputComponent* Component = nullptr;

    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.Map = TEXT("EnhancedInputTestMap");
        // The world, the game instance and the player below come from the loop, so it must be up
        // first.
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        FString Error;
        Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
        ASSERT_NE(Input, nullptr);
        Component = NewObject<UEnhancedInputComponent>(Player->PlayerController, TEXT("TestInput"));
        // Bindings run only while their component is pushed; a binding on a popped component stays
        // silent.
        Input->PushInputComponent(Component);
    }
    void TearDown() override { Loop.Exit(); }

    UInputAction* MakeAction(EInputActionValueType Type, const TCHAR* Name)
    {
        UInputAction* Action = NewObject<UInputAction>(Loop.GetGameInstance(), Name);
        Action->ValueType = Type;
        return Action;
    }
    UInputMappingContext* MakeContext(const TCHAR* Name) { return NewObject<UInputMappingContext>(Loop.GetGameInstance(), Name); }
    // Binds one recorder per event, leaving out None, so idle frames add no entries. Seen is
    // captured by reference and has to outlive every later Frame, while Event is captured by value
    // because the loop variable ends with its iteration. An evaluation that yields two flags, such
    // as Started with Triggered, makes two entries in one frame.
    void BindAll(UInputAction* Action, FSeen& Seen)
    {
        for (ETriggerEvent Event : {ETriggerEvent::Started, ETriggerEvent::Ongoing, ETriggerEvent::Triggered, ETriggerEvent::Canceled,
                                    ETriggerEvent::Completed})
        {
            Component->BindActionLambda(Action, Event, [&Seen, Event](const FInputActionValue& Value) {
                Seen.Events.push_back(Event);
                Seen.Values.push_back(Value.Get<FVector>());
            });
        }
    }
    // The fixed step of 0.1 s is what the hold times in the tests are counted in; changing it
    // changes how many passes fit under a threshold.
    void Frame() { Loop.Tick(0.1f); }
};
}

TEST(EnhancedInputEvents, StateTransitionsGiveTheEngineEvents)
{
    struct FCase
    {
        ETriggerState From, To;
        ETriggerEvent Expected;
    };
    // The nine rows are all pairs of the three states. Started is added only when leaving None. A
    // return to None depends on where it came from: Ongoing gives Canceled, because the action
    // never got to trigger, and Triggered gives Completed. Falling from Triggered back to Ongoing
    // gives a plain Ongoing, with no second Started.
    const FCase Cases[] = {
        {ETriggerState::None, ETriggerState::None, ETriggerEvent::None},
        {ETriggerState::None, ETriggerState::Ongoing, ETriggerEvent::Started | ETriggerEvent::Ongoing},
        {ETriggerState::None, ETriggerState::Triggered, ETriggerEvent::Started | ETriggerEvent::Triggered},
        {ETriggerState::Ongoing, ETriggerState::None, ETriggerEvent::Canceled},
        {ETriggerState::Ongoing, ETriggerState::Ongoing, ETriggerEvent::Ongoing},
        {ETriggerState::Ongoing, ETriggerState::Triggered, ETriggerEvent::Triggered},
        {ETriggerState::Triggered, ETriggerState::Triggered, ETriggerEvent::Triggered},
        {ETriggerState::Triggered, ETriggerState::Ongoing, ETriggerEvent::Ongoing},
        {ETriggerState::Triggered, ETriggerState::None, ETriggerEvent::Completed},
    };
    for (const FCase& Case : Cases)
    {
        // The states are cast to int so that a failing row prints its pair as numbers.
        EXPECT_EQ(GetTriggerEventFromStates(Case.From, Case.To), Case.Expected) << int(Case.From) << " -> " << int(Case.To);
    }
}

TEST(EnhancedInputValues, ValueTypesKeepTheirAxes)
{
    // The components are all non-zero and all different, so an axis that is lost or swapped shows
    // in the result.
    const FVector Raw(0.25, -2.0, 3.0);
    // Any value that counts as true is stored as exactly 1 on X; the 0.25 is not kept.
    EXPECT_EQ(FInputActionValue(EInputActionValueType::Boolean, Raw).Get<FVector>(), FVector(1, 0, 0));
    EXPECT_EQ(FInputActionValue(EInputActionValueType::Boolean, FVector::ZeroVector).Get<bool>(), false);
    EXPECT_EQ(FInputActionValue(EInputActionValueType::Axis1D, Raw).Get<FVector>(), FVector(0.25, 0, 0));
    EXPECT_EQ(FInputActionValue(EInputActionValueType::Axis2D, Raw).Get<FVector2D>(), FVector2D(0.25, -2.0));
    EXPECT_EQ(FInputActionValue(EInputActionValueType::Axis3D, Raw).Get<FVector>(), Raw);
}

// A key without triggers counts as triggered for as long as it is down. The first held frame
// yields Started and Triggered, the second only Triggered, and the release yields Completed.
TEST_F(FEnhancedInputFixture, HeldKeyStartsTriggersEveryFrameThenCompletes)
{
    UInputAction* Jump = MakeAction(EInputActionValueType::Boolean, TEXT("IA_Jump"));
    UInputMappingContext* Context = MakeContext(TEXT("IMC_Walk"));
    Context->MapKey(Jump, EKeys::SpaceBar);
    Input->AddMappingContext(Context, 0);
    FSeen Seen;
    BindAll(Jump, Seen);

    // With the key up the state goes from None to None, and none of the five recorded events
    // fires.
    Frame();
    EXPECT_TRUE(Seen.Events.empty());
    Input->InputKey(EKeys::SpaceBar, FVector(1, 0, 0));
    Frame();
    // No new key input is given for this frame: a key stays down until a zero value is fed for it.
    Frame();
    Input->InputKey(EKeys::SpaceBar, FVector::ZeroVector);
    Frame();
    // One more frame after the release shows that Completed comes once and is not repeated.
    Frame();
    const std::vector<ETriggerEvent> Expected = {ETriggerEvent::Started, ETriggerEvent::Triggered, ETriggerEvent::Triggered,
                                                 ETriggerEvent::Completed};
    EXPECT_EQ(Seen.Events, Expected);
    // The completing call already carries the released value, not the last held one.
    EXPECT_EQ(Seen.Values.back(), FVector::ZeroVector);
}

TEST_F(FEnhancedInputFixture, HoldTriggerIsOngoingThenTriggersAndAnEarlyReleaseCancels)
{
    UInputAction* Interact = MakeAction(EInputActionValueType::Boolean, TEXT("IA_Interact"));
    UInputTriggerHold* Hold = NewObject<UInputTriggerHold>(Interact);
    // With steps of 0.1 s the held time is 0.1, 0.2 and 0.3 s after the three frames, so the third
    // is the first to pass 0.25 s.
    Hold->HoldTimeThreshold = 0.25f;
    Interact->Triggers.Add(Hold);
    UInputMappingContext* Context = MakeContext(TEXT("IMC_Hold"));
    Context->MapKey(Interact, EKeys::E);
    Input->AddMappingContext(Context, 0);
    FSeen Seen;
    // Seen is emptied further down by assigning to it. The object stays where it is, so these
    // bindings go on recording into it.
    BindAll(Interact, Seen);

    // Held for three frames of 0.1 s: ongoing twice, then past the threshold.
    Input->InputKey(EKeys::E, FVector(1, 0, 0));
    Frame();
    Frame();
    Frame();
    Input->InputKey(EKeys::E, FVector::ZeroVector);
    Frame();
    // The first frame gives both Started and Ongoing, the second Ongoing and the third Triggered.
    // The release then completes, since the action had triggered.
    std::vector<ETriggerEvent> Expected = {ETriggerEvent::Started, ETriggerEvent::Ongoing, ETriggerEvent::Ongoing, ETriggerEvent::Triggered,
                                           ETriggerEvent::Completed};
    EXPECT_EQ(Seen.Events, Expected);

    // Let go before the threshold: canceled, never triggered.
    Seen = FSeen();
    // The held time starts again with the new press: 0.1 s is short of 0.25 s, so time left over
    // from the first hold would show here as a Triggered.
    Input->InputKey(EKeys::E, FVector(1, 0, 0));
    Frame();
    Input->InputKey(EKeys::E, FVector::ZeroVector);
    Frame();
    Expected = {ETriggerEvent::Started, ETriggerEvent::Ongoing, ETriggerEvent::Canceled};
    EXPECT_EQ(Seen.Events, Expected);
}

// Two actions share one key and differ only in their trigger, so a single press and release shows
// both edges.
TEST_F(FEnhancedInputFixture, PressedAndReleasedTriggersFireOnTheirEdgeOnly)
{
    UInputAction* Press = MakeAction(EInputActionValueType::Boolean, TEXT("IA_Press"));
    Press->Triggers.Add(NewObject<UInputTriggerPressed>(Press));
    UInputAction* Release = MakeAction(EInputActionValueType::Boolean, TEXT("IA_Release"));
    Release->Triggers.Add(NewObject<UInputTriggerReleased>(Release));
    UInputMappingContext* Context = MakeContext(TEXT("IMC_Edges"));
    Context->MapKey(Press, EKeys::F);
    // Mappings of the same context do not take the key from each other; both actions see F.
    Context->MapKey(Release, EKeys::F);
    Input->AddMappingContext(Context, 0);
    int32 PressTriggered = 0, ReleaseTriggered = 0;
    Component->BindActionLambda(Press, ETriggerEvent::Triggered, [&] { ++PressTriggered; });
    Component->BindActionLambda(Release, ETriggerEvent::Triggered, [&] { ++ReleaseTriggered; });

    Input->InputKey(EKeys::F, FVector(1, 0, 0));
    Frame();
    Frame();
    // Three held frames in a row: a trigger that fired for the whole hold would count 3 here
    // instead of 1.
    Frame();
    EXPECT_EQ(PressTriggered, 1);
    EXPECT_EQ(ReleaseTriggered, 0);
    Input->InputKey(EKeys::F, FVector::ZeroVector);
    Frame();
    // The second frame with the key up shows that the release edge fires once as well.
    Frame();
    EXPECT_EQ(PressTriggered, 1);
    EXPECT_EQ(ReleaseTriggered, 1);
}

// Both contexts map the same key to different actions, so the counters tell which context received
// it. They count Started, which comes once per press, and therefore each press has to be preceded
// by a release frame.
TEST_F(FEnhancedInputFixture, HigherPriorityContextTakesTheKeyUntilItIsRemoved)
{
    UInputAction* Jump = MakeAction(EInputActionValueType::Boolean, TEXT("IA_Jump"));
    UInputAction* Release = MakeAction(EInputActionValueType::Boolean, TEXT("IA_ReleaseRope"));
    UInputMappingContext* Walk = MakeContext(TEXT("IMC_Walk"));
    Walk->MapKey(Jump, EKeys::SpaceBar);
    UInputMappingContext* Zipline = MakeContext(TEXT("IMC_Zipline"));
    Zipline->MapKey(Release, EKeys::SpaceBar);
    int32 Jumps = 0, Releases = 0;
    Component->BindActionLambda(Jump, ETriggerEvent::Started, [&] { ++Jumps; });
    Component->BindActionLambda(Release, ETriggerEvent::Started, [&] { ++Releases; });

    Input->AddMappingContext(Walk, 0);
    Input->AddMappingContext(Zipline, 10);
    // Starts at a value that was never registered, so the 10 checked below must have been written
    // by the call.
    int32 Priority = -1;
    ASSERT_TRUE(Input->HasMappingContext(Zipline, Priority));
    EXPECT_EQ(Priority, 10);

    Input->InputKey(EKeys::SpaceBar, FVector(1, 0, 0));
    Frame();
    EXPECT_EQ(Releases, 1);
    EXPECT_EQ(Jumps, 0);
    Input->InputKey(EKeys::SpaceBar, FVector::ZeroVector);
    // This frame lets the release be evaluated; without it the next press would continue the old
    // one and give no new Started.
    Frame();

    // Without the zipline context the walk context sees the key again.
    Input->RemoveMappingContext(Zipline);
    EXPECT_FALSE(Input->HasMappingContext(Zipline));
    Input->InputKey(EKeys::SpaceBar, FVector(1, 0, 0));
    Frame();
    EXPECT_EQ(Jumps, 1);
    EXPECT_EQ(Releases, 1);

    // Raising the walk context above a re-added zipline context gives it the key first.
    Input->InputKey(EKeys::SpaceBar, FVector::ZeroVector);
    Frame();
    Input->AddMappingContext(Zipline, 10);
    // Walk is still registered with priority 0. Adding it again with 20 moves it above the 10 of
    // the other context, as the counters below show: Jumps goes to 2 while Releases stays at 1.
    Input->AddMappingContext(Walk, 20);
    Input->InputKey(EKeys::SpaceBar, FVector(1, 0, 0));
    Frame();
    EXPECT_EQ(Jumps, 2);
    EXPECT_EQ(Releases, 1);
}

TEST_F(FEnhancedInputFixture, NullContextIsSkippedWithAWarning)
{
    // The capture has to exist before the call whose warning it looks for.
    FLogCapture Capture;
    Input->AddMappingContext(nullptr, 5);
    EXPECT_EQ(Input->GetPlayerInput()->NumMappingContexts(), 0);
    EXPECT_TRUE(Capture.Contains(TEXT("no mapping context")));
    Input->RemoveMappingContext(nullptr);
    // A frame after both null calls shows that evaluation still runs with nothing registered.
    Frame();
}

// Every key delivers (1, 0, 0); only the modifiers of its mapping turn that into a direction. For
// S the swizzle gives (0, 1, 0) and the negate then gives (0, -1, 0).
TEST_F(FEnhancedInputFixture, KeysBuildATwoAxisMoveThroughModifiers)
{
    UInputAction* Move = MakeAction(EInputActionValueType::Axis2D, TEXT("IA_Move"));
    UInputMappingContext* Context = MakeContext(TEXT("IMC_Move"));
    // W forward (+Y), S back (-Y), D right (+X), A left (-X).
    UInputModifierSwizzleAxis* ToY = NewObject<UInputModifierSwizzleAxis>(Context);
    // One modifier object can serve several mappings: ToY is used by W and S, Negate by S and A.
    UInputModifierNegate* Negate = NewObject<UInputModifierNegate>(Context);
    Context->MapKey(Move, EKeys::W).Modifiers.Add(ToY);
    FEnhancedActionKeyMapping& S = Context->MapKey(Move, EKeys::S);
    S.Modifiers.Add(ToY);
    S.Modifiers.Add(Negate);
    Context->MapKey(Move, EKeys::D);
    Context->MapKey(Move, EKeys::A).Modifiers.Add(Negate);
    Input->AddMappingContext(Context, 0);
    FSeen Seen;
    // Only Triggered is recorded, so the release frame in the loop below adds no entry and each
    // key leaves exactly one value.
    Component->BindActionLambda(Move, ETriggerEvent::Triggered, [&](const FInputActionValue& V) { Seen.Values.push_back(V.Get<FVector>()); });

    struct FCase
    {
        FKey Key;
        FVector2D Expected;
    };
    const FCase Cases[] = {{EKeys::W, {0, 1}}, {EKeys::S, {0, -1}}, {EKeys::D, {1, 0}}, {EKeys::A, {-1, 0}}};
    for (const FCase& Case : Cases)
    {
        Seen = FSeen();
        Input->InputKey(Case.Key, FVector(1, 0, 0));
        Frame();
        Input->InputKey(Case.Key, FVector::ZeroVector);
        // The release must be evaluated before the next case, or two keys would be down together
        // and their values would add up.
        Frame();
        ASSERT_EQ(Seen.Values.size(), 1u) << *Case.Key.ToString();
        EXPECT_EQ(FVector2D(Seen.Values[0].X, Seen.Values[0].Y), Case.Expected) << *Case.Key.ToString();
    }
    // W and D at once: both axes.
    Seen = FSeen();
    Input->InputKey(EKeys::W, FVector(1, 0, 0));
    Input->InputKey(EKeys::D, FVector(1, 0, 0));
    Frame();
    ASSERT_EQ(Seen.Values.size(), 1u);
    // The mappings of one action are summed into a single call: (0, 1, 0) from W plus (1, 0, 0)
    // from D. The sum is not scaled back to length 1.
    EXPECT_EQ(Seen.Values[0], FVector(1, 1, 0));
}

// An injected value stands for one evaluation and needs no release. The mapped mouse axis is never
// fed, so the injection is the only source of the action's value.
TEST_F(FEnhancedInputFixture, InjectedInputLastsOnePassAndNoneBindingsRunWhileIdle)
{
    UInputAction* Look = MakeAction(EInputActionValueType::Axis2D, TEXT("IA_Look"));
    UInputMappingContext* Context = MakeContext(TEXT("IMC_Look"));
    Context->MapKey(Look, EKeys::Mouse2D);
    Input->AddMappingContext(Context, 0);
    std::vector<FVector> Triggered;
    int32 Idle = 0;
    Component->BindActionLambda(Look, ETriggerEvent::Triggered, [&](const FInputActionValue& V) { Triggered.push_back(V.Get<FVector>()); });
    // A None binding runs in frames where the action neither is nor was active. The triggering
    // frame and the completing one do not count, which leaves two of the four frames.
    Component->BindActionLambda(Look, ETriggerEvent::None, [&] { ++Idle; });

    Input->InjectInputForAction(Look, FInputActionValue(FVector2D(0.0, 0.5)));
    Frame();
    ASSERT_EQ(Triggered.size(), 1u);
    EXPECT_EQ(Triggered[0], FVector(0.0, 0.5, 0.0));
    EXPECT_EQ(Idle, 0);
    Frame(); // completes
    Frame(); // idle
    Frame(); // idle
    EXPECT_EQ(Triggered.size(), 1u);
    EXPECT_EQ(Idle, 2);
    // The stored action value falls back to zero with the injection and does not keep the last
    // 0.5.
    EXPECT_EQ(Input->GetPlayerInput()->GetActionValue(Look).Get<FVector2D>(), FVector2D(0.0, 0.0));
}

// The key is never released here. Removing the mapping alone must end the action, or a sprint
// would go on after its context is gone.
TEST_F(FEnhancedInputFixture, RemovingTheContextOfAHeldKeyCompletesTheAction)
{
    UInputAction* Sprint = MakeAction(EInputActionValueType::Boolean, TEXT("IA_Sprint"));
    UInputMappingContext* Context = MakeContext(TEXT("IMC_Sprint"));
    Context->MapKey(Sprint, EKeys::LeftShift);
    Input->AddMappingContext(Context, 0);
    FSeen Seen;
    BindAll(Sprint, Seen);
    Input->InputKey(EKeys::LeftShift, FVector(1, 0, 0));
    Frame();
    Input->RemoveMappingContext(Context);
    Frame();
    // A further frame with the key still down shows that the action neither completes twice nor
    // starts again.
    Frame();
    const std::vector<ETriggerEvent> Expected = {ETriggerEvent::Started, ETriggerEvent::Triggered, ETriggerEvent::Completed};
    EXPECT_EQ(Seen.Events, Expected);
}

// Injection works without any mapping context, so only the binding and its component decide
// whether the counter moves. Each step takes one of them away and injects again.
TEST_F(FEnhancedInputFixture, BindingsOfAGoneObjectOrAPoppedComponentDoNotRun)
{
    UInputAction* Jump = MakeAction(EInputActionValueType::Boolean, TEXT("IA_Jump"));
    int32 Calls = 0;
    // The handle is kept because it is what a single binding is removed by later.
    const uint32 Handle = Component->BindActionLambda(Jump, ETriggerEvent::Triggered, [&] { ++Calls; }).GetHandle();
    Input->InjectInputForAction(Jump, FInputActionValue(true));
    Frame();
    EXPECT_EQ(Calls, 1);

    EXPECT_TRUE(Component->RemoveBindingByHandle(Handle));
    Input->InjectInputForAction(Jump, FInputActionValue(true));
    Frame();
    EXPECT_EQ(Calls, 1);

    // A fresh binding is needed here: with the first one removed, a silent frame would say nothing
    // about popping the component.
    Component->BindActionLambda(Jump, ETriggerEvent::Triggered, [&] { ++Calls; });
    EXPECT_TRUE(Input->PopInputComponent(Component));
    Input->InjectInputForAction(Jump, FInputActionValue(true));
    Frame();
    EXPECT_EQ(Calls, 1);
}

// A member binding must not keep its object alive, and must not call into it once it has been
// collected.
TEST_F(FEnhancedInputFixture, MemberBindingStopsWhenItsObjectIsGone)
{
    UInputAction* Move = MakeAction(EInputActionValueType::Axis2D, TEXT("IA_Move"));
    UInputTestListener* Listener = NewObject<UInputTestListener>();
    Component->BindAction(Move, ETriggerEvent::Triggered, Listener, &UInputTestListener::OnMove);
    Input->InjectInputForAction(Move, FInputActionValue(FVector2D(0.5, -1.0)));
    Frame();
    EXPECT_EQ(Listener->Calls, 1);
    EXPECT_EQ(Listener->Last, FVector2D(0.5, -1.0));

    // Only the listener goes: the action stays (content holds actions).
    Move->AddToRoot();
    // A weak pointer can be asked whether the object is gone without itself holding it.
    TWeakObjectPtr<UInputTestListener> Weak(Listener);
    Listener->MarkAsGarbage();
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS);
    // From here on Listener points at a collected object and may not be read, so Calls is not
    // checked again. What is tested is that the next frame runs through.
    ASSERT_FALSE(Weak.IsValid());
    Input->InjectInputForAction(Move, FInputActionValue(FVector2D(1.0, 0.0)));
    Frame();
    // Undoes the AddToRoot above, so the action does not stay rooted past this test.
    Move->RemoveFromRoot();
    Component->ClearActionEventBindings();
    EXPECT_FALSE(Component->HasBindings());
}

// A timed hold acts like a key held down for a while, and it needs neither a key nor a mapping
// context.
TEST_F(FEnhancedInputFixture, AHeldInputTriggersInEveryPassOfItsTimeThenCompletes)
{
    UInputAction* Move = MakeAction(EInputActionValueType::Axis2D, TEXT("IA_Move"));
    FSeen Seen;
    BindAll(Move, Seen);
    // Three passes of 0.1 s fall within 0.25 s.
    Input->HoldInputForAction(Move, FInputActionValue(FVector(0.0, 1.0, 0.0)), 0.25f);
    // The passes start at 0, 0.1 and 0.2 s within the hold; the fourth, at 0.3 s, completes the
    // action and the fifth adds nothing.
    for (int32 Pass = 0; Pass < 5; ++Pass) Frame();
    const std::vector<ETriggerEvent> Expected = {ETriggerEvent::Started, ETriggerEvent::Triggered, ETriggerEvent::Triggered, ETriggerEvent::Triggered,
                                                 ETriggerEvent::Completed};
    EXPECT_EQ(Seen.Events, Expected);
    ASSERT_EQ(Seen.Values.size(), Expected.size());
    // Index 0 is the Started call, so index 1 is the first Triggered one.
    EXPECT_EQ(Seen.Values[1], FVector(0.0, 1.0, 0.0));
    EXPECT_EQ(Input->NumHeldInputs(), 0);

    // A hold given again replaces the one running; none at all (zero seconds) lets go.
    Input->HoldInputForAction(Move, FInputActionValue(FVector(1.0, 0.0, 0.0)), 10.0f);
    Input->HoldInputForAction(Move, FInputActionValue(FVector(1.0, 0.0, 0.0)), 0.0f);
    EXPECT_EQ(Input->NumHeldInputs(), 0);
}

TEST_F(FEnhancedInputFixture, TheHoldCommandHoldsAnActionAndRefusesWhatItCannotHold)
{
    UInputAction* Move = MakeAction(EInputActionValueType::Axis2D, TEXT("IA_Move"));
    const FString Command = FString(TEXT("EnhancedInput.HoldAction ")) + Move->GetPathName();
    // In order: no arguments, no time, zero, negative and not-a-number times, a value that is no
    // number, one number too many, and an action that does not exist. The nan case matters because
    // every ordered comparison with it is false, so a check for zero or less does not catch it.
    const FString Bad[] = {TEXT("EnhancedInput.HoldAction"), Command, Command + TEXT(" 0"), Command + TEXT(" -1"), Command + TEXT(" nan"),
                           Command + TEXT(" 1 x"), Command + TEXT(" 1 0 1 0 9"), TEXT("EnhancedInput.HoldAction /Game/NoSuch.NoSuch 1")};
    for (const FString& Text : Bad)
    {
        // A new capture for each command makes each refusal log its own message; a shared one
        // would be satisfied by the first.
        FLogCapture Log;
        FStringOutputDevice Out;
        IConsoleManager::Get().ProcessUserConsoleInput(*Text, Out, World);
        EXPECT_EQ(Input->NumHeldInputs(), 0) << *Text;
        EXPECT_TRUE(Log.Contains(TEXT("EnhancedInput.HoldAction"))) << *Text;
    }
    FSeen Seen;
    BindAll(Move, Seen);
    FStringOutputDevice Out;
    // Holds for 0.15 s with X 0 and Y 1. The passes at 0 and 0.1 s trigger, and the third
    // completes.
    IConsoleManager::Get().ProcessUserConsoleInput(*(Command + TEXT(" 0.15 0 1")), Out, World);
    // The hold is registered as soon as the command has run, before any frame.
    EXPECT_EQ(Input->NumHeldInputs(), 1);
    Frame();
    Frame();
    Frame();
    const std::vector<ETriggerEvent> Expected = {ETriggerEvent::Started, ETriggerEvent::Triggered, ETriggerEvent::Triggered, ETriggerEvent::Completed};
    EXPECT_EQ(Seen.Events, Expected);
    ASSERT_FALSE(Seen.Values.empty());
    EXPECT_EQ(Seen.Values[0], FVector(0.0, 1.0, 0.0));
}

TEST_F(FEnhancedInputFixture, MappedKeysComeHighestPriorityFirstOnceEachAndRebuildsAreTold)
{
    UInputAction* Jump = MakeAction(EInputActionValueType::Boolean, TEXT("QueryJump"));
    UInputAction* Other = MakeAction(EInputActionValueType::Boolean, TEXT("QueryOther"));
    UInputMappingContext* Low = MakeContext(TEXT("QueryLow"));
    Low->MapKey(Jump, EKeys::SpaceBar);
    Low->MapKey(Jump, EKeys::Gamepad_FaceButton_Bottom);
    Low->MapKey(Other, EKeys::E);
    UInputMappingContext* High = MakeContext(TEXT("QueryHigh"));
    High->MapKey(Jump, EKeys::F);
    High->MapKey(Jump, EKeys::SpaceBar);
    Input->AddMappingContext(Low, 0);
    Input->AddMappingContext(High, 5);

    // The context with priority 5 comes first with F and SpaceBar. The other one repeats SpaceBar,
    // which is not listed twice, and adds the gamepad button. E belongs to the other action and is
    // left out.
    EXPECT_EQ(Input->QueryKeysMappedToAction(Jump), (TArray<FKey>{EKeys::F, EKeys::SpaceBar, EKeys::Gamepad_FaceButton_Bottom}));
    EXPECT_TRUE(Input->QueryKeysMappedToAction(nullptr).IsEmpty());
    EXPECT_TRUE(EKeys::Gamepad_FaceButton_Bottom.IsGamepadKey());
    EXPECT_FALSE(EKeys::SpaceBar.IsGamepadKey());

    int32 Rebuilt = 0;
    // Added after both contexts, so only the explicit request below is counted. The count is read
    // without a frame in between: the rebuild is announced within the call.
    Input->ControlMappingsRebuiltDelegate.AddLambda([&Rebuilt] { ++Rebuilt; });
    Input->RequestRebuildControlMappings();
    EXPECT_EQ(Rebuilt, 1);
    // Hold has a phase before it triggers and so can be ongoing, whereas Pressed fires at once.
    EXPECT_TRUE(NewObject<UInputTriggerHold>()->SupportsOngoingEvents());
    EXPECT_FALSE(NewObject<UInputTriggerPressed>()->SupportsOngoingEvents());
}
