// Multicast delegates that scripts bind to: a method of a script class (or a reflected function)
// added to a script-assignable delegate runs on the native broadcast; removal, the listener's
// collection and the host's end leave the delegate safe to broadcast.

#include "ScriptHost.h"
#include "ScriptTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <angelscript.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Compiled anew for each test as the module "Listeners". The tests call its functions by their
// full declaration, so a renamed function or changed signature here must be changed in the
// CallFunction strings too. WrongShape takes only the int, one parameter short of what OnSignal
// passes, so that binding it can be refused.
const char* const ListenerScript = R"(
class UScriptListener : UScriptTestCounter
{
    void HandleSignal(int Amount, const FString&in Reason)
    {
        Count += Amount;
        Label = Reason;
    }
    void WrongShape(int Amount) {}
}

void Listen()
{
    ScriptTestSignal::GetSignal().OnSignal.AddUFunction(ScriptTestLibrary::GetCounter(), FName("HandleSignal"));
}

void ListenTwice()
{
    Listen();
    Listen();
}

void StopListening()
{
    FMulticastDelegate@ Delegate = ScriptTestSignal::GetSignal().OnSignal;
    Delegate.Remove(ScriptTestLibrary::GetCounter(), FName("HandleSignal"));
    if (Delegate.Contains(ScriptTestLibrary::GetCounter(), FName("HandleSignal"))) Error("still bound");
    if (Delegate.IsBound()) Error("still bound");
}

void ListenNatively()
{
    // A reflected function of the delegate's parameters, on a native object.
    ScriptTestSignal::GetRelay().OnSignal.AddUFunction(ScriptTestSignal::GetSignal(), FName("Fire"));
}

void BindWrongShape()
{
    ScriptTestSignal::GetSignal().OnSignal.AddUFunction(ScriptTestLibrary::GetCounter(), FName("WrongShape"));
}

void BindMissing()
{
    ScriptTestSignal::GetSignal().OnSignal.AddUFunction(ScriptTestLibrary::GetCounter(), FName("NoSuchMethod"));
}

void BindNull()
{
    UScriptTestCounter@ Nobody = null;
    ScriptTestSignal::GetSignal().OnSignal.AddUFunction(Nobody, FName("HandleSignal"));
}

// A single-cast delegate handed to a native request.
void RequestDone()
{
    FScriptTestOnDone OnDone;
    if (OnDone.IsBound()) Error("bound before binding");
    OnDone.BindUFunction(ScriptTestLibrary::GetCounter(), FName("HandleSignal"));
    if (!OnDone.IsBound() || OnDone.GetFunctionName() != FName("HandleSignal") || OnDone.GetUObject() !is ScriptTestLibrary::GetCounter()) Error("not bound");
    ScriptTestRequests::Request(OnDone, 9);
}

void RequestWrongShape()
{
    FScriptTestOnDone OnDone;
    OnDone.BindUFunction(ScriptTestLibrary::GetCounter(), FName("WrongShape"));
    ScriptTestRequests::Request(OnDone, 1);
}

void RequestCleared()
{
    FScriptTestOnDone OnDone;
    OnDone.BindUFunction(ScriptTestLibrary::GetCounter(), FName("HandleSignal"));
    FScriptTestOnDone Copy = OnDone;
    Copy.Clear();
    ScriptTestRequests::Request(Copy, 2);
}

FMulticastDelegate@ Kept;
void KeepDelegate()
{
    @Kept = ScriptTestSignal::GetSignal().OnSignal;
}
void UseKeptDelegate()
{
    Kept.AddUFunction(ScriptTestLibrary::GetCounter(), FName("HandleSignal"));
}
)";

// Not a script-assignable delegate: scripts cannot reach it.
const char* const HiddenScript = R"(
void Reach() { ScriptTestSignal::GetSignal().OnHiddenSignal.IsBound(); }
)";

// Each test has its own host, a listener of the script class and a signal object. Script and test
// meet through two statics: the functions in ListenerScript take no arguments and find the
// listener and the signal through UScriptTestLibrary::Counter and UScriptTestSignal::Current, so a
// test changes what a script binds by changing those.
class ScriptDelegateTest : public ::testing::Test
{
protected:
    // The module must load before its class can be looked up, and the class must exist before the
    // listener is made. A failed assertion here skips the test body but not TearDown, which
    // therefore has to cope with null objects.
    void SetUp() override
    {
        Host = std::make_unique<FScriptHost>();
        ASSERT_TRUE(Host->LoadModuleSource(TEXT("Listeners"), TEXT("Listeners.as"), ListenerScript));
        UClass* Class = Host->FindScriptClass(TEXT("UScriptListener"));
        ASSERT_NE(Class, nullptr);
        // An instance of the script class held by its native parent type, so the tests read Count
        // and Label directly while the handler that changes them is script.
        Listener = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
        // The fixture's raw pointers do not keep an object from the collector; the root does,
        // through the collections that tests run midway.
        Listener->AddToRoot();
        Signal = NewObject<UScriptTestSignal>(GetTransientPackage());
        Signal->AddToRoot();
        UScriptTestLibrary::Counter = Listener;
        UScriptTestSignal::Current = Signal;
    }
    void TearDown() override
    {
        // The statics outlive the fixture, so they are cleared before the objects they point to
        // lose their root.
        UScriptTestLibrary::Counter = nullptr;
        UScriptTestSignal::Current = nullptr;
        if (Listener) Listener->RemoveFromRoot();
        // Null when SetUp ended early, or when a test has already given the signal up to the
        // collector.
        if (Signal) Signal->RemoveFromRoot();
        Host.reset();
        CollectGarbage();
    }

    std::unique_ptr<FScriptHost> Host;
    UScriptTestCounter* Listener = nullptr;
    UScriptTestSignal* Signal = nullptr;
};
}

TEST_F(ScriptDelegateTest, ABroadcastRunsTheScriptMethodBound)
{
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void Listen()")));
    EXPECT_TRUE(Signal->OnSignal.IsBound());
    Signal->OnSignal.Broadcast(3, TEXT("first"));
    Signal->OnSignal.Broadcast(4, TEXT("second"));
    // 3 + 4 from the two broadcasts, while Label is overwritten and keeps only the last reason.
    EXPECT_EQ(Listener->Count, 7);
    EXPECT_EQ(Listener->Label, FString(TEXT("second")));

    // The handler outlives collections, as the class's other functions do.
    CollectGarbage();
    Signal->OnSignal.Broadcast(1, TEXT("after collection"));
    EXPECT_EQ(Listener->Count, 8);
}

TEST_F(ScriptDelegateTest, BindingTwiceCallsOnce)
{
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void ListenTwice()")));
    // The same object and function name make one entry, so the broadcast of 5 below adds 5 and not
    // 10.
    EXPECT_EQ(Signal->OnSignal.Num(), 1);
    Signal->OnSignal.Broadcast(5, TEXT("once"));
    EXPECT_EQ(Listener->Count, 5);
}

TEST_F(ScriptDelegateTest, ARemovedMethodIsNotCalled)
{
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void Listen()")));
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void StopListening()")));
    // StopListening has already asked the delegate from the script; this asks the same of the
    // native side.
    EXPECT_FALSE(Signal->OnSignal.IsBound());
    Signal->OnSignal.Broadcast(3, TEXT("unheard"));
    EXPECT_EQ(Listener->Count, 0);
    EXPECT_TRUE(Listener->Label.IsEmpty());
}

TEST_F(ScriptDelegateTest, ACollectedListenerIsDroppedAndNeverCalled)
{
    UClass* Class = Host->FindScriptClass(TEXT("UScriptListener"));
    // A second instance, deliberately left out of the root so that the collection below can take
    // it while the fixture's listener lives on.
    UScriptTestCounter* Passing = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    // Tells after the collection whether the object is gone, without touching the raw pointer,
    // which dangles by then.
    const FWeakObjectPtr WeakPassing(Passing);
    UScriptTestLibrary::Counter = Passing;
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void Listen()")));
    Signal->OnSignal.Broadcast(2, TEXT("alive"));
    EXPECT_EQ(Passing->Count, 2);
    // Drops the static's pointer before collecting, which leaves the delegate's binding as the
    // thing under test: it must not keep the listener alive.
    UScriptTestLibrary::Counter = nullptr;

    CollectGarbage();
    // Were the object still alive, the broadcast below would prove nothing, so the test stops
    // here.
    ASSERT_FALSE(WeakPassing.IsValid());
    Signal->OnSignal.Broadcast(2, TEXT("gone"));
    // Counted after a broadcast, so this holds whether the dead entry is dropped by the collection
    // or by the broadcast that meets it.
    EXPECT_EQ(Signal->OnSignal.Num(), 0);
}

TEST_F(ScriptDelegateTest, ABroadcastAfterTheHostEndedCallsNoScript)
{
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void Listen()")));
    Signal->OnSignal.Broadcast(1, TEXT("with host"));
    // Only the host ends here. The listener is still rooted and the binding was never removed, so
    // the next broadcast meets a live object whose script method can no longer run: Count stays 1
    // and does not become 11.
    Host.reset();
    CollectGarbage();
    Signal->OnSignal.Broadcast(10, TEXT("without host"));
    EXPECT_EQ(Listener->Count, 1);
    EXPECT_EQ(Listener->Label, FString(TEXT("with host")));
}

// Two delegates in a chain: Relay's OnSignal calls the native Fire on Signal, whose own OnSignal
// calls the script's HandleSignal. The 6 and "relayed" must pass through both to reach the
// listener.
TEST_F(ScriptDelegateTest, ANativeFunctionOfTheSameParametersCanBeBound)
{
    UScriptTestSignal* Relay = NewObject<UScriptTestSignal>(GetTransientPackage());
    Relay->AddToRoot();
    UScriptTestSignal::Relay = Relay;
    // Kept in a variable and checked only after the static is cleared, so that a failure does not
    // leave Relay set for later tests.
    const bool bRelayed = Host->CallFunction(TEXT("Listeners"), TEXT("void ListenNatively()"));
    UScriptTestSignal::Relay = nullptr;
    EXPECT_TRUE(bRelayed);
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void Listen()")));
    Relay->OnSignal.Broadcast(6, TEXT("relayed"));
    EXPECT_EQ(Listener->Count, 6);
    EXPECT_EQ(Listener->Label, FString(TEXT("relayed")));
    Relay->RemoveFromRoot();
}

TEST_F(ScriptDelegateTest, BindingsThatCannotBeCalledAreRefused)
{
    struct FCase
    {
        const TCHAR* Function;
        const TCHAR* Expected;
    } Cases[] = {
        {TEXT("void BindWrongShape()"), TEXT("has no function WrongShape taking the delegate's parameters")},
        {TEXT("void BindMissing()"), TEXT("has no function NoSuchMethod")},
        {TEXT("void BindNull()"), TEXT("Null handle")},
    };
    for (const FCase& Case : Cases)
    {
        // A new capture for each case, so a message logged by an earlier case cannot satisfy this
        // one.
        FLogCapture Capture;
        EXPECT_FALSE(Host->CallFunction(TEXT("Listeners"), Case.Function)) << Case.Function;
        EXPECT_TRUE(Capture.Contains(Case.Expected)) << Case.Function;
        // A refusal must leave no half-made entry behind; this also means each case starts from an
        // empty delegate.
        EXPECT_FALSE(Signal->OnSignal.IsBound()) << Case.Function;
    }
    // The control: the right method binds.
    EXPECT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void Listen()")));
    // Shows that the refusals came from the bindings themselves and that three failed calls leave
    // the delegate and the host usable.
    EXPECT_TRUE(Signal->OnSignal.IsBound());
}

TEST_F(ScriptDelegateTest, ADelegateKeptByAScriptDoesNotOutliveItsObject)
{
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void KeepDelegate()")));
    // The root, the static and the fixture's pointer are all given up, so the script's global Kept
    // is what remains, and it must not hold the object.
    Signal->RemoveFromRoot();
    UScriptTestSignal::Current = nullptr;
    // Also keeps TearDown from calling RemoveFromRoot on a collected object.
    Signal = nullptr;
    CollectGarbage();
    FLogCapture Capture;
    // The listener is still valid here, so the call can fail only on the kept delegate, and the
    // error names its class and property.
    EXPECT_FALSE(Host->CallFunction(TEXT("Listeners"), TEXT("void UseKeptDelegate()")));
    EXPECT_TRUE(Capture.Contains(TEXT("the delegate UScriptTestSignal.OnSignal of an object that does not exist")));
}

TEST_F(ScriptDelegateTest, ADelegateThatIsNotScriptAssignableIsNotReachable)
{
    FLogCapture Capture;
    // Refused when the module is compiled, so no function of it needs to be called.
    EXPECT_FALSE(Host->LoadModuleSource(TEXT("Hidden"), TEXT("Hidden.as"), HiddenScript));
    EXPECT_TRUE(Capture.Contains(TEXT("'OnHiddenSignal' is not a member of 'UScriptTestSignal'")));
}

TEST_F(ScriptDelegateTest, AModuleLoadedAgainAnswersWithItsNewMethod)
{
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void Listen()")));
    const char* const Louder = R"(
class UScriptListener : UScriptTestCounter
{
    void HandleSignal(int Amount, const FString&in Reason)
    {
        Count += Amount * 10;
        Label = "again: " + Reason;
    }
}
)";
    // Loaded under the same module name while the listener made from the earlier class stays
    // bound. Nothing binds again: the existing entry must reach the new body, which gives 2 * 10 =
    // 20 where the old one would give 2.
    ASSERT_TRUE(Host->LoadModuleSource(TEXT("Listeners"), TEXT("Listeners.as"), Louder));
    Signal->OnSignal.Broadcast(2, TEXT("reloaded"));
    EXPECT_EQ(Listener->Count, 20);
    EXPECT_EQ(Listener->Label, FString(TEXT("again: reloaded")));
}

// A script method takes the delegate's array: each broadcast hands it the values.
TEST_F(ScriptDelegateTest, AScriptMethodTakesAnArrayParameter)
{
    ASSERT_TRUE(Host->LoadModuleSource(TEXT("Values"), TEXT("Values.as"), R"(
        class UValuesListener : UScriptTestCounter
        {
            void HandleValues(const array<int>&in Values)
            {
                for (uint I = 0; I < Values.length(); ++I) Count += Values[I];
                if (Values.length() == 0) Label = "empty";
            }
        }
        void ListenToValues(UObject@ Listener)
        {
            ScriptTestSignal::GetSignal().OnValues.AddUFunction(Listener, FName("HandleValues"));
        }
    )"));
    UClass* Class = Host->FindScriptClass(TEXT("UValuesListener"));
    ASSERT_NE(Class, nullptr);
    auto* Values = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    Values->AddToRoot();
    UScriptTestLibrary::Counter = Values;
    // With this flag GetModule gives null for an unknown name instead of creating an empty module,
    // hence the check on the next line.
    AngelScript::asIScriptModule* Module = Host->GetEngine()->GetModule("Values", AngelScript::asGM_ONLY_IF_EXISTS);
    AngelScript::asIScriptFunction* Listen = Module ? Module->GetFunctionByDecl("void ListenToValues(UObject@)") : nullptr;
    ASSERT_NE(Listen, nullptr);
    // The function takes an argument, so the test fills a context itself: Prepare must come before
    // SetArgObject, and the context goes back to the host after the run.
    AngelScript::asIScriptContext* Context = Host->AcquireContext();
    Context->Prepare(Listen);
    Context->SetArgObject(0, FScriptHost::HandleOfObject(Values));
    // An expectation and not an assertion, so the context is released even when the run fails.
    EXPECT_TRUE(Host->Execute(Context));
    Host->ReleaseContext(Context);

    Signal->OnValues.Broadcast(TArray<int32>{1, 2, 3});
    // An empty array adds nothing to Count, so the handler's "empty" label is what proves that
    // this call arrived.
    Signal->OnValues.Broadcast(TArray<int32>{});
    EXPECT_EQ(Values->Count, 6);
    EXPECT_EQ(Values->Label, FString(TEXT("empty")));
    // Points the static back at the fixture's listener before Values loses its root.
    UScriptTestLibrary::Counter = Listener;
    Values->RemoveFromRoot();
}

// A single-cast delegate is a value of its own type: a script binds one of its methods and hands it
// to a native request, which calls it once answered; a method of the wrong parameters is refused.
TEST_F(ScriptDelegateTest, ASingleCastDelegateHandedToANativeRequestCallsTheScriptMethod)
{
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void RequestDone()")));
    EXPECT_TRUE(UScriptTestRequests::Answer(TEXT("answered")));
    // The 9 was given by the script with its request and the text by the answer; the handler
    // receives both.
    EXPECT_EQ(Listener->Count, 9);
    EXPECT_EQ(Listener->Label, FString(TEXT("answered")));

    // Pending is static and may still hold the first binding. Without this, an answer after the
    // refused request could reach the old handler.
    UScriptTestRequests::Pending.Unbind();
    FLogCapture Capture;
    EXPECT_FALSE(Host->CallFunction(TEXT("Listeners"), TEXT("void RequestWrongShape()")));
    EXPECT_TRUE(Capture.Contains(TEXT("FScriptTestOnDone.BindUFunction")));
    EXPECT_FALSE(UScriptTestRequests::Answer(TEXT("never")));

    // A cleared copy is unbound; the original it was copied from is not touched.
    ASSERT_TRUE(Host->CallFunction(TEXT("Listeners"), TEXT("void RequestCleared()")));
    // The request was handed the cleared copy, so there is nothing to call and Count stays 9
    // instead of growing by 2.
    EXPECT_FALSE(UScriptTestRequests::Answer(TEXT("cleared")));
    EXPECT_EQ(Listener->Count, 9);
    UScriptTestRequests::Pending.Unbind();
}
