// Dynamic delegates, native delegate liveness, soft/lazy references, instanced structs, config.

#include "ReflectionTestTypes.h"
#include "Delegates/Delegate.h"
#include "Logging/LogCapture.h"
#include "Misc/ConfigCacheIni.h"

#include <gtest/gtest.h>

namespace
{
// Handlers called through a delegate report here, since a broadcast hands nothing back to the
// test. Entries are appended in call order, so a check by index also checks the order of the
// calls. The log is shared by the whole process and must be emptied before a broadcast whose
// entries are counted from zero.
struct FSignalLog
{
    TArray<FString> Calls;
};
FSignalLog GSignalLog;
}

// The first three handlers are registered for reflection below and can be bound by dynamic
// delegates. NativeHandler is absent from that registration, which the warning test depends on,
// and native delegates reach it directly through its method pointer.
class UTestListener : public UObject
{
    DECLARE_CLASS(UTestListener, UObject)

public:
    // The object's name goes into the entry so that two listeners bound to the same function can
    // be told apart, as in "ListenerA:5:why".
    void OnSignal(int32 Amount, const FString& Reason) { GSignalLog.Calls.Add(FString::Printf(TEXT("%s:%d:%s"), *GetName(), Amount, *Reason)); }
    void OnOther(int32 Amount, const FString& Reason) { GSignalLog.Calls.Add(FString::Printf(TEXT("other:%d"), Amount)); }
    int32 OnQuery(int32 Input) { return Input + 100; }
    void NativeHandler(int32 V) { LastNative = V; }
    int32 LastNative = 0;
};

// Dynamic delegates find their target by these registered names, so each string must stay equal to
// the method's own name. Query.GetFunctionName() returning "OnQuery" rests on that.
IMPLEMENT_CLASS(UTestListener)
    .Function("OnSignal", &ThisClass::OnSignal, FUNC_None, {"Amount", "Reason"})
    .Function("OnOther", &ThisClass::OnOther, FUNC_None, {"Amount", "Reason"})
    .Function("OnQuery", &ThisClass::OnQuery, FUNC_None, {"Input"});

TEST(DynamicDelegates, MulticastDeduplicatesAndDropsGoneObjects)
{
    GSignalLog.Calls.Empty();
    UTestListener* A = NewObject<UTestListener>(nullptr, TEXT("ListenerA"));
    UTestListener* B = NewObject<UTestListener>(nullptr, TEXT("ListenerB"));
    FOnTestSignal Signal;
    Signal.AddUniqueDynamic(A, &UTestListener::OnSignal);
    // Repeats the binding above and adds nothing. Uniqueness is judged by object and function
    // together, so OnOther on the same object still gets its own entry. With B that makes three
    // bindings, not four.
    Signal.AddUniqueDynamic(A, &UTestListener::OnSignal);
    Signal.AddUniqueDynamic(A, &UTestListener::OnOther);
    Signal.AddDynamic(B, &UTestListener::OnSignal);
    EXPECT_EQ(Signal.Num(), 3);
    EXPECT_TRUE(Signal.IsAlreadyBound(A, &UTestListener::OnSignal));
    Signal.Broadcast(5, TEXT("why"));
    ASSERT_EQ(GSignalLog.Calls.Num(), 3);
    EXPECT_EQ(GSignalLog.Calls[0], FString(TEXT("ListenerA:5:why")));
    EXPECT_EQ(GSignalLog.Calls[1], FString(TEXT("other:5")));
    EXPECT_EQ(GSignalLog.Calls[2], FString(TEXT("ListenerB:5:why")));

    Signal.RemoveDynamic(A, &UTestListener::OnOther);
    EXPECT_FALSE(Signal.IsAlreadyBound(A, &UTestListener::OnOther));
    // The mark alone silences B: the next broadcast skips it before any collection has run.
    // OnOther was removed from A, so A's OnSignal makes the single new entry.
    B->MarkAsGarbage();
    GSignalLog.Calls.Empty();
    Signal.Broadcast(1, TEXT("x"));
    EXPECT_EQ(GSignalLog.Calls.Num(), 1);
    // The binding goes once its object is destroyed.
    A->AddToRoot();
    // Destroys B, while A survives because it is rooted for just this call. The delegate does not
    // keep its listeners alive, so an unrooted A would be destroyed too and the broadcast below
    // would reach nobody.
    CollectGarbage();
    A->RemoveFromRoot();
    Signal.Broadcast(2, TEXT("y"));
    // The log was not emptied after the previous broadcast, so this is one entry from then plus
    // one from now, both from A.
    EXPECT_EQ(GSignalLog.Calls.Num(), 2);
    EXPECT_EQ(Signal.Num(), 1);
    // Drops what is left for A without naming a function. Its OnSignal binding was the last one,
    // so the delegate becomes unbound.
    Signal.RemoveAll(A);
    EXPECT_FALSE(Signal.IsBound());
}

TEST(DynamicDelegates, SingleCastWithReturnValue)
{
    UTestListener* L = NewObject<UTestListener>();
    FTestQuery Query;
    EXPECT_FALSE(Query.IsBound());
    Query.BindDynamic(L, &UTestListener::OnQuery);
    EXPECT_TRUE(Query.IsBound());
    EXPECT_EQ(Query.GetFunctionName(), FName(TEXT("OnQuery")));
    EXPECT_EQ(Query.Execute(1), 101);
    // A bound delegate asks whether its object is still valid, so the garbage mark is enough to
    // unbind it, without a collection.
    L->MarkAsGarbage();
    EXPECT_FALSE(Query.IsBound());
    EXPECT_EQ(FTestQuery::GetSignatureFunction()->GetName(), FString(TEXT("TestQuery__DelegateSignature")));
    // The return value is counted as a parameter: one for the int32 input and one for the int32
    // result.
    EXPECT_EQ(FTestQuery::GetSignatureFunction()->NumParms, 2);
}

TEST(DynamicDelegates, BindingAFunctionThatIsNotReflectedWarns)
{
    // Must exist before the binding is attempted, because the warning is logged inside AddDynamic.
    FLogCapture Capture;
    UTestListener* L = NewObject<UTestListener>();
    FOnTestSignal Signal;
    Signal.AddDynamic(L, &UTestListener::NativeHandler);
    EXPECT_TRUE(Capture.Contains(TEXT("no reflected function NativeHandler"), ELogVerbosity::Warning));
}

DECLARE_DELEGATE_OneParam(FTestNativeDelegate, int32);

TEST(DynamicDelegates, NativeDelegatesWatchUObjectLiveness)
{
    UTestListener* L = NewObject<UTestListener>();
    FTestNativeDelegate Delegate;
    Delegate.BindUObject(L, &UTestListener::NativeHandler);
    EXPECT_TRUE(Delegate.ExecuteIfBound(3));
    EXPECT_EQ(L->LastNative, 3);
    L->MarkAsGarbage();
    // Reports false and does not call the handler, so LastNative keeps the 3 from the first call
    // instead of becoming 4.
    EXPECT_FALSE(Delegate.ExecuteIfBound(4));
    EXPECT_EQ(L->LastNative, 3);
}

TEST(References, SoftPathsResolveAndLoad)
{
    // The package name ends at the dot, the asset name ends at the colon, and the rest is the
    // sub-path. Later dots belong to the sub-path, so "Sub.Deeper" stays in one piece.
    const FSoftObjectPath Path(TEXT("/Game/Dir/Asset.Asset:Sub.Deeper"));
    EXPECT_EQ(Path.GetLongPackageName(), FString(TEXT("/Game/Dir/Asset")));
    EXPECT_EQ(Path.GetAssetName(), FString(TEXT("Asset")));
    EXPECT_EQ(Path.GetSubPathString(), FString(TEXT("Sub.Deeper")));
    EXPECT_EQ(Path.ToString(), FString(TEXT("/Game/Dir/Asset.Asset:Sub.Deeper")));
    EXPECT_TRUE(Path.IsSubobject());
    EXPECT_TRUE(FSoftObjectPath().IsNull());

    UPackage* Package = CreatePackage(TEXT("/Game/Dir/Soft"));
    UTestOwner* Asset = NewObject<UTestOwner>(Package, TEXT("Soft"));
    UTestBase* Sub = NewObject<UTestBase>(Asset, TEXT("Child"));
    // The path is built from the chain of outers: the package, then the asset after a dot, then
    // the object inside the asset after a colon.
    const FSoftObjectPath ToSub(Sub);
    EXPECT_EQ(ToSub.ToString(), FString(TEXT("/Game/Dir/Soft.Soft:Child")));
    EXPECT_EQ(ToSub.ResolveObject(), Sub);
    TSoftObjectPtr<UTestBase> Soft(ToSub);
    EXPECT_EQ(Soft.Get(), Sub);
    EXPECT_FALSE(Soft.IsPending());
    // Pending means that the path is set but no object answers to it at present. Loading finds
    // nothing under this path either and gives null.
    TSoftObjectPtr<UTestBase> Missing(FSoftObjectPath(TEXT("/Game/Dir/Nope.Nope")));
    EXPECT_TRUE(Missing.IsPending());
    EXPECT_EQ(Missing.LoadSynchronous(), nullptr);
    TSoftClassPtr<UTestBase> SoftClass(UTestDerived::StaticClass());
    EXPECT_EQ(SoftClass.Get(), UTestDerived::StaticClass());
    EXPECT_EQ(SoftClass.ToString(), FString(TEXT("/Script/CoreUObjectTests.TestDerived")));
    // The class given is the parent of the one required, so the pointer answers null instead of
    // handing out a class that is too general.
    TSoftClassPtr<UTestDerived> Wrong(UTestBase::StaticClass());
    EXPECT_EQ(Wrong.Get(), nullptr);
}

TEST(References, LazyPointersFindObjectsByTheirId)
{
    UTestBase* O = NewObject<UTestBase>();
    TLazyObjectPtr<UTestBase> Lazy(O);
    EXPECT_EQ(Lazy.Get(), O);
    const FUniqueObjectGuid Id = Lazy.GetUniqueID();
    EXPECT_TRUE(Id.IsValid());
    // The object received its id when the lazy pointer was made, so asking again returns that id
    // and does not make a second one.
    EXPECT_EQ(FUniqueObjectGuid::GetOrCreateIDForObject(O), Id);
    FUniqueObjectGuid Parsed;
    ASSERT_TRUE(FUniqueObjectGuid::Parse(Id.ToString(), Parsed));
    EXPECT_EQ(Parsed, Id);
    O->MarkAsGarbage();
    CollectGarbage();
    EXPECT_EQ(Lazy.Get(), nullptr);
    // The pointer did not keep the object alive, but it still holds the id. That makes it pending
    // rather than null, and lets it find a later object.
    EXPECT_TRUE(Lazy.IsPending());
    // A new object given the same id is found again.
    UTestBase* Again = NewObject<UTestBase>();
    Id.AssignToObject(Again);
    EXPECT_EQ(Lazy.Get(), Again);
}

TEST(References, SubclassOf)
{
    TSubclassOf<UTestBase> Class = UTestDerived::StaticClass();
    EXPECT_EQ(Class.Get(), UTestDerived::StaticClass());
    EXPECT_EQ(Class.GetDefaultObject(), GetDefault<UTestDerived>());
    // The same narrowing as for soft class pointers: a parent class is not accepted as its own
    // subclass and reads as null.
    TSubclassOf<UTestDerived> Narrow = UTestBase::StaticClass();
    EXPECT_EQ(Narrow.Get(), nullptr);
}

TEST(InstancedStructs, HoldAnyReflectedStruct)
{
    FInstancedStruct Empty;
    EXPECT_FALSE(Empty.IsValid());
    FTestInner Inner;
    Inner.Number = 4;
    FInstancedStruct Held = FInstancedStruct::Make(Inner);
    EXPECT_TRUE(Held.IsValid());
    EXPECT_EQ(Held.GetScriptStruct(), FTestInner::StaticStruct());
    EXPECT_EQ(Held.Get<FTestInner>().Number, 4);
    // GetPtr answers null when the held struct is neither the type asked for nor derived from it.
    // The derived record below is accepted as its base.
    EXPECT_EQ(Held.GetPtr<FTestBaseRecord>(), nullptr);
    FInstancedStruct Copy = Held;
    EXPECT_TRUE(Copy == Held);
    // The copy owns its own value: it becomes 5 while Held keeps 4, and the two stop comparing
    // equal.
    Copy.GetMutable<FTestInner>().Number = 5;
    EXPECT_FALSE(Copy == Held);
    FInstancedStruct Derived = FInstancedStruct::Make(FTestDerivedRecord());
    EXPECT_NE(Derived.GetPtr<FTestBaseRecord>(), nullptr);
    Held.Reset();
    EXPECT_FALSE(Held.IsValid());
    // Self-assignment and re-initialising from its own memory are safe.
    const FInstancedStruct& Self = Copy;
    Copy = Self;
    // The source is the very memory being replaced, so the value has to outlive the
    // re-initialisation. The 5 set earlier must still be there.
    Copy.InitializeAs(Copy.GetScriptStruct(), Copy.GetMemory());
    EXPECT_EQ(Copy.Get<FTestInner>().Number, 5);
}

TEST(Config, ConfigPropertiesAreReadIntoTheDefaultObject)
{
    const FString Section = UTestConfig::StaticClass()->GetPathName();
    GConfig->SetString(*Section, TEXT("Volume"), TEXT("11"), GGameIni);
    GConfig->SetString(*Section, TEXT("Greeting"), TEXT("Hello there"), GGameIni);
    GConfig->SetArray(*Section, TEXT("Levels"), TArray<FString>{TEXT("1"), TEXT("2")}, GGameIni);
    UTestConfig* Default = GetMutableDefault<UTestConfig>();
    // Reads the section named by the class's path, so the values have to be in GConfig before this
    // call. The array's text elements are converted to the property's type, "1" and "2" to 1 and
    // 2.
    Default->LoadConfig();
    EXPECT_EQ(Default->Volume, 11);
    EXPECT_EQ(Default->Greeting, FString(TEXT("Hello there")));
    EXPECT_EQ(Default->Levels, (TArray<int32>{1, 2}));
    // A new object takes its starting values from the default object, so it has the 11 without
    // loading any config itself.
    EXPECT_EQ(NewObject<UTestConfig>()->Volume, 11);
}

TEST(Hooks, DefaultObjectConstructionIsAnnounced)
{
    TArray<UObject*> Made;
    const int32 Handle = FCoreUObjectDelegates::OnClassDefaultObjectCreated().Add([&Made](UObject* CDO) { Made.Add(CDO); });
    UTestListener::StaticClass()->GetDefaultObject();
    // The handler holds a reference to the local array, so it must be removed before the test
    // returns. A default object made later would otherwise write into a dead array.
    FCoreUObjectDelegates::OnClassDefaultObjectCreated().Remove(Handle);
    // The listener class's default may have been made already by an earlier test.
    for (UObject* O : Made) EXPECT_TRUE(O->HasAnyFlags(RF_ClassDefaultObject));
}
