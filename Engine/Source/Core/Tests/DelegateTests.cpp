/*
 * Checks single and multicast delegates by binding them to small recording objects, lambdas and a
 * free function, then comparing what was recorded with what should have run. Weak bindings get
 * special attention: a listener can disappear because its last shared reference goes or because
 * its liveness flag turns false, and in both cases the delegate must report itself unbound. The
 * multicast tests rely on one fixed order, newest listener first, and they change the listener
 * list while a broadcast is running. Lambdas capture local counters and lists by reference, so
 * copies of a binding write to the same place.
 */
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// An object with its own liveness hook, standing in for engine objects: alive until Kill().
class FTrackedObject
{
public:
    void Kill() { *Alive = false; }
    void Record(int32 Value) { Seen.push_back(Value); }
    void RecordWithTag(int32 Value, std::string Tag) { Seen.push_back(Value); Tags.push_back(Tag); }
    int32 Doubled(int32 Value) const { return Value * 2; }

    // The flag lives on the heap, apart from the object, so a liveness check can hold a weak
    // pointer to it and still be asked after the object itself is destroyed.
    std::shared_ptr<bool> Alive = std::make_shared<bool>(true);
    std::vector<int32> Seen;
    std::vector<std::string> Tags;
};

FDelegateLiveness MakeDelegateLiveness(const FTrackedObject* Object)
{
    // Only the weak pointer goes into the closure. Capturing Object would leave a dangling pointer
    // once the object is destroyed, and a shared pointer would keep the flag alive.
    std::weak_ptr<bool> Weak = Object->Alive;
    return [Weak] {
        const std::shared_ptr<bool> Flag = Weak.lock();
        // There are two ways to be dead: the lock yields null once the object is destroyed, and
        // the flag reads false after Kill() while the object still exists.
        return Flag && *Flag;
    };
}

// The base class lets a raw pointer to a listener be turned back into a shared reference, which
// the BindSP test with a plain pointer depends on.
class FSharedListener : public TSharedFromThis<FSharedListener>
{
public:
    void OnValue(int32 Value) { Values.push_back(Value); }
    std::vector<int32> Values;
};

int32 AddPayload(int32 Value, int32 Payload) { return Value + Payload; }

DECLARE_DELEGATE_RetVal_OneParam(int32, FIntTransform, int32);
DECLARE_DELEGATE_TwoParams(FOnTwo, int32, const FString&);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnValue, int32);
DECLARE_TS_MULTICAST_DELEGATE_OneParam(FOnValueThreadSafe, int32);
}

TEST(TDelegate, BindsEachKindAndAppendsPayloadAfterArguments)
{
    FIntTransform Static = FIntTransform::CreateStatic(&AddPayload, 10);
    EXPECT_EQ(Static.Execute(5), 15);

    // The digits make the argument order visible: 1 * 100 + 2 * 10 + 3 = 123. If the payload came
    // before the call argument, the result would be 231. The addition above cannot show this,
    // since 5 + 10 and 10 + 5 are equal.
    FIntTransform Lambda = FIntTransform::CreateLambda([](int32 Value, int32 A, int32 B) { return Value * 100 + A * 10 + B; }, 2, 3);
    EXPECT_EQ(Lambda.Execute(1), 123);

    FTrackedObject Object;
    // The cast makes the object pointer const, so this covers binding a const method through a
    // pointer to const.
    FIntTransform Raw = FIntTransform::CreateRaw(static_cast<const FTrackedObject*>(&Object), &FTrackedObject::Doubled);
    EXPECT_EQ(Raw.Execute(21), 42);
    EXPECT_TRUE(Raw.IsBoundToObject(&Object));

    TDelegate<void(int32)> WithTag;
    WithTag.BindRaw(&Object, &FTrackedObject::RecordWithTag, std::string("payload"));
    WithTag.Execute(7);
    // Stops the test here when no tag was recorded, because the next line reads element 0.
    ASSERT_EQ(Object.Tags.size(), 1u);
    EXPECT_EQ(Object.Tags[0], "payload");

    // A move-only capture is accepted.
    auto Owned = std::make_unique<int32>(4);
    FIntTransform MoveOnly = FIntTransform::CreateLambda([Owned = std::move(Owned)](int32 Value) { return Value + *Owned; });
    // The closure holds a unique_ptr and so cannot be copied, yet the delegate can. The copy must
    // still reach the same owned value: 1 + 4 = 5.
    FIntTransform Copy = MoveOnly;
    EXPECT_EQ(Copy.Execute(1), 5);
}

TEST(TDelegate, UnbindAndExecuteIfBound)
{
    FOnTwo Delegate;
    EXPECT_FALSE(Delegate.IsBound());
    EXPECT_FALSE(Delegate.GetHandle().IsValid());
    EXPECT_FALSE(Delegate.ExecuteIfBound(1, FString("x")));

    FString Received;
    Delegate.BindLambda([&Received](int32, const FString& Text) { Received = Text; });
    // The handle is kept by value, so it can still be compared after the delegate is bound to
    // something else.
    const FDelegateHandle First = Delegate.GetHandle();
    EXPECT_TRUE(First.IsValid());
    EXPECT_TRUE(Delegate.ExecuteIfBound(1, FString("hello")));
    EXPECT_STREQ(*Received, "hello");

    // Binding again without Unbind() replaces the earlier lambda.
    Delegate.BindLambda([](int32, const FString&) {});
    EXPECT_NE(Delegate.GetHandle(), First) << "every binding gets a new handle";

    Delegate.Unbind();
    EXPECT_FALSE(Delegate.IsBound());
    EXPECT_FALSE(Delegate.ExecuteIfBound(1, FString("again")));
}

TEST(TDelegate, WeakBindingsUnbindWhenTheirObjectIsGone)
{
    // Shared object: alive while a shared reference exists.
    TDelegate<void(int32)> SP;
    {
        // This is the only strong reference, and it ends with the inner block. If the delegate
        // held a strong reference of its own, the listener would survive and the checks after the
        // block would fail.
        TSharedPtr<FSharedListener> Listener = std::make_shared<FSharedListener>();
        SP.BindSP(Listener, &FSharedListener::OnValue);
        EXPECT_TRUE(SP.ExecuteIfBound(1));
        EXPECT_EQ(Listener->Values.size(), 1u);
    }
    EXPECT_FALSE(SP.IsBound());
    EXPECT_FALSE(SP.ExecuteIfBound(2));

    // Objects with a liveness hook: method and weak lambda bindings.
    FTrackedObject Object;
    TDelegate<void(int32)> Method = TDelegate<void(int32)>::CreateUObject(&Object, &FTrackedObject::Record);
    int32 LambdaCalls = 0;
    TDelegate<void(int32)> Weak = TDelegate<void(int32)>::CreateWeakLambda(&Object, [&LambdaCalls](int32) { ++LambdaCalls; });
    EXPECT_TRUE(Method.ExecuteIfBound(3));
    EXPECT_TRUE(Weak.ExecuteIfBound(3));
    // Kill() only flips the flag. The object stays in memory, so its recorded values can still be
    // read below to show that 4 never arrived.
    Object.Kill();
    EXPECT_FALSE(Method.IsBound());
    EXPECT_FALSE(Weak.IsBound());
    EXPECT_FALSE(Method.ExecuteIfBound(4));
    EXPECT_FALSE(Weak.ExecuteIfBound(4));
    EXPECT_EQ(Object.Seen, std::vector<int32>({3}));
    EXPECT_EQ(LambdaCalls, 1);
}

TEST(TDelegate, BindSPAcceptsAnObjectThatSharesItself)
{
    TSharedRef<FSharedListener> Listener = MakeShared<FSharedListener>();
    TDelegate<void(int32)> FromThis;
    // Passes a plain pointer, not the shared reference, so the binding has to find the owner
    // through TSharedFromThis.
    FromThis.BindSP(&Listener.Get(), &FSharedListener::OnValue);
    EXPECT_TRUE(FromThis.ExecuteIfBound(9));
    EXPECT_EQ(Listener->Values, std::vector<int32>({9}));

    // An object not owned by a shared pointer cannot be bound weakly.
    FSharedListener Unowned;
    TDelegate<void(int32)> NotShared;
    NotShared.BindSP(&Unowned, &FSharedListener::OnValue);
    EXPECT_FALSE(NotShared.IsBound());
}

TEST(TMulticastDelegate, BroadcastCallsListenersInReverseOrderOfAddition)
{
    FOnValue Event;
    std::vector<std::string> Calls;
    Event.AddLambda([&Calls](int32) { Calls.push_back("first"); });
    Event.AddLambda([&Calls](int32) { Calls.push_back("second"); });
    Event.AddLambda([&Calls](int32) { Calls.push_back("third"); });
    Event.Broadcast(1);
    EXPECT_EQ(Calls, std::vector<std::string>({"third", "second", "first"}));
}

TEST(TMulticastDelegate, RemoveByHandleAndByObject)
{
    FOnValue Event;
    FTrackedObject A;
    FTrackedObject B;
    const FDelegateHandle HandleA1 = Event.AddRaw(&A, &FTrackedObject::Record);
    // The payload fills the second parameter, which lets a method with two parameters listen to an
    // event that sends one.
    Event.AddRaw(&A, &FTrackedObject::RecordWithTag, std::string("tagged"));
    Event.AddUObject(&B, &FTrackedObject::Record);
    int32 LambdaCalls = 0;
    const FDelegateHandle LambdaHandle = Event.AddLambda([&LambdaCalls](int32) { ++LambdaCalls; });
    EXPECT_EQ(Event.Num(), 4);

    EXPECT_TRUE(Event.Remove(HandleA1));
    EXPECT_FALSE(Event.Remove(HandleA1)) << "a handle removes once";
    EXPECT_FALSE(Event.Remove(FDelegateHandle()));
    // Two bindings were added for A, but one already went by its handle, so a single one is left
    // to count.
    EXPECT_EQ(Event.RemoveAll(&A), 1);
    EXPECT_FALSE(Event.IsBoundToObject(&A));
    EXPECT_TRUE(Event.IsBoundToObject(&B));

    Event.Broadcast(5);
    EXPECT_TRUE(A.Seen.empty());
    EXPECT_EQ(B.Seen, std::vector<int32>({5}));
    EXPECT_EQ(LambdaCalls, 1);

    EXPECT_TRUE(Event.Remove(LambdaHandle));
    Event.Clear();
    EXPECT_FALSE(Event.IsBound());
    Event.Broadcast(6);
    EXPECT_EQ(B.Seen.size(), 1u);
}

TEST(TMulticastDelegate, ListenersWhoseObjectIsGoneAreSkippedAndDropped)
{
    FOnValue Event;
    FTrackedObject Gone;
    FTrackedObject Kept;
    TSharedPtr<FSharedListener> Shared = std::make_shared<FSharedListener>();
    Event.AddUObject(&Gone, &FTrackedObject::Record);
    // The factor of ten tells the bindings apart: if a dead one ran, Gone.Seen would hold 1 from
    // the method or 10 from this lambda.
    Event.AddWeakLambda(&Gone, [&Gone](int32 Value) { Gone.Record(Value * 10); });
    Event.AddSP(Shared, &FSharedListener::OnValue);
    Event.AddUObject(&Kept, &FTrackedObject::Record);
    EXPECT_EQ(Event.Num(), 4);

    Gone.Kill();
    Shared.reset();
    Event.Broadcast(1);
    EXPECT_TRUE(Gone.Seen.empty());
    EXPECT_EQ(Kept.Seen, std::vector<int32>({1}));
    // Three of the four bindings are dead by now, two through Kill() and one through the released
    // shared pointer.
    EXPECT_EQ(Event.Num(), 1) << "dead bindings are dropped by the broadcast";
    EXPECT_TRUE(Event.IsBound());
}

TEST(TMulticastDelegate, ChangesDuringBroadcastAreSafe)
{
    FOnValue Event;
    std::vector<std::string> Calls;
    FDelegateHandle Oldest;
    // Declared before the lambda that uses it and captured by reference, because the handle is
    // only known once AddLambda returns. The lambda reads it later, during the broadcast.
    FDelegateHandle Self;

    Oldest = Event.AddLambda([&Calls](int32) { Calls.push_back("oldest"); });
    Event.AddLambda([&Calls](int32) { Calls.push_back("middle"); });
    // The newest listener runs first: it removes the oldest and itself, and adds a new one.
    Self = Event.AddLambda([&](int32) {
        Calls.push_back("newest");
        EXPECT_TRUE(Event.Remove(Oldest));
        EXPECT_TRUE(Event.Remove(Self));
        // Runs after the listener has removed itself but still uses its captures, so the callable
        // must outlive its own removal until it returns.
        Event.AddLambda([&Calls](int32) { Calls.push_back("added"); });
    });

    Event.Broadcast(1);
    EXPECT_EQ(Calls, std::vector<std::string>({"newest", "middle"}))
        << "removed listeners are not called; added ones wait for the next broadcast";

    Calls.clear();
    // The list now holds "middle" and then "added", and runs in reverse. The listener that adds is
    // gone, so nothing more joins.
    Event.Broadcast(2);
    EXPECT_EQ(Calls, std::vector<std::string>({"added", "middle"}));
}

TEST(TMulticastDelegate, ClearAndNestedBroadcastFromAListener)
{
    FOnValue Event;
    std::vector<int32> Values;
    Event.AddLambda([&Values](int32 Value) { Values.push_back(Value); });
    Event.AddLambda([&](int32 Value) {
        // Ends the recursion: the nested call passes 2, which does not enter this branch again.
        if (Value == 1)
        {
            Event.Broadcast(2);
            Event.Clear();
        }
    });
    Event.Broadcast(1);
    // The nested broadcast ran both listeners (the second did nothing for 2); the outer one then
    // skipped the first listener, cleared away.
    EXPECT_EQ(Values, std::vector<int32>({2}));
    EXPECT_FALSE(Event.IsBound());
    EXPECT_EQ(Event.Num(), 0);
}

TEST(TMulticastDelegate, CopiesHaveTheirOwnListeners)
{
    FOnValue Event;
    int32 Calls = 0;
    Event.AddLambda([&Calls](int32) { ++Calls; });
    // Copied before the clear. The one call counted below comes from the copy; a shared list would
    // give 0, and an event that kept its listener would give 2.
    FOnValue Copy = Event;
    Event.Clear();
    Copy.Broadcast(1);
    Event.Broadcast(1);
    EXPECT_EQ(Calls, 1);
}

namespace
{
class FEventOwner
{
public:
    DECLARE_EVENT_OneParam(FEventOwner, FOnChanged, int32);
    // Returns a reference so that listeners join the member itself. Listeners added to a returned
    // copy would never hear Change().
    FOnChanged& OnChanged() { return Changed; }
    void Change(int32 Value) { Changed.Broadcast(Value); }

private:
    FOnChanged Changed;
};
}

TEST(TMulticastDelegate, EventsBroadcastLikeMulticastDelegates)
{
    FEventOwner Owner;
    int32 Received = 0;
    Owner.OnChanged().AddLambda([&Received](int32 Value) { Received = Value; });
    Owner.Change(12);
    EXPECT_EQ(Received, 12);
}
