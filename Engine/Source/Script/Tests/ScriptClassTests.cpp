// Script classes deriving from native classes: overrides of native events, reflected properties
// declared in script, spawning, and the question whether a class overrides an event.

#include "ScriptHost.h"
#include "ScriptReach.h"
#include "ScriptTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

#include <angelscript.h>

#include <gtest/gtest.h>

namespace
{
const char* const CrateScript = R"(
class UScriptCrate : UScriptTestCounter
{
    default Limit = 12;
    UPROPERTY(SaveGame) int Bonus = 5;
    UPROPERTY(SaveGame, Replicated) FString Note = "fresh";
    UPROPERTY() float Scale;

    int ReceiveScore(int Base) override
    {
        Count += 1;                      // a native property of the parent
        Note = "scored " + Base;
        return Base + Bonus + Limit + Add(0, 1);
    }

    EScriptTestMood ReceiveMood(EScriptTestMood In) override
    {
        return In == EScriptTestMood::Calm ? EScriptTestMood::Sleepy : EScriptTestMood::Calm;
    }
}

void ScoreThroughHandle()
{
    UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
    C.Label = "got " + C.ReceiveScore(100);
}
)";

class ScriptClassTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(Host.LoadModuleSource(TEXT("Crates"), TEXT("Crates.as"), CrateScript)); }
    void TearDown() override
    {
        UScriptTestLibrary::Counter = nullptr;
        CollectGarbage();
    }

    FScriptHost Host;
};
}

TEST_F(ScriptClassTest, AScriptClassIsAReflectedClassOfItsNativeParent)
{
    UClass* Class = Host.FindScriptClass(TEXT("UScriptCrate"));
    ASSERT_NE(Class, nullptr);
    EXPECT_TRUE(Class->IsChildOf(UScriptTestCounter::StaticClass()));
    EXPECT_FALSE(Class->IsNative());
    EXPECT_EQ(Class->GetName(), FString(TEXT("ScriptCrate")));
    EXPECT_EQ(Class->GetStructCPPName(), FString(TEXT("UScriptCrate")));

    struct FCase
    {
        const TCHAR* Name;
        EPropertyFlags Flags;
    } Cases[] = {{TEXT("Bonus"), CPF_SaveGame}, {TEXT("Note"), CPF_SaveGame | CPF_Net}, {TEXT("Scale"), CPF_None}};
    for (const FCase& Case : Cases)
    {
        const FProperty* Property = Class->FindPropertyByName(FName(Case.Name));
        ASSERT_NE(Property, nullptr) << Case.Name;
        EXPECT_EQ(Property->GetOwnerStruct(), Class) << Case.Name;
        EXPECT_EQ(Property->GetPropertyFlags() & (CPF_SaveGame | CPF_Net), Case.Flags) << Case.Name;
    }

    // Spawned like any class: the defaults come from the script's initialisers.
    UScriptTestCounter* Crate = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    ASSERT_NE(Crate, nullptr);
    EXPECT_EQ(*Class->FindPropertyByName(TEXT("Bonus"))->ContainerPtrToValuePtr<int32>(Crate), 5);
    EXPECT_EQ(*Class->FindPropertyByName(TEXT("Note"))->ContainerPtrToValuePtr<FString>(Crate), FString(TEXT("fresh")));
    EXPECT_EQ(Crate->Limit, 12);
}

TEST_F(ScriptClassTest, EventsRunTheScriptOverrideOrTheNativeDefault)
{
    UClass* Class = Host.FindScriptClass(TEXT("UScriptCrate"));
    ASSERT_NE(Class, nullptr);
    EXPECT_TRUE(Host.DoesScriptOverride(Class, TEXT("ReceiveScore")));
    EXPECT_FALSE(Host.DoesScriptOverride(Class, TEXT("ReceiveTitle")));
    EXPECT_FALSE(Host.DoesScriptOverride(UScriptTestCounter::StaticClass(), TEXT("ReceiveScore")));

    UScriptTestCounter* Crate = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    UScriptTestCounter* Plain = NewObject<UScriptTestCounter>(GetTransientPackage());
    *Class->FindPropertyByName(TEXT("Bonus"))->ContainerPtrToValuePtr<int32>(Crate) = 7;

    // From C++: the override for the script class (10 + 7 + 12 + 1), the native body otherwise.
    EXPECT_EQ(Crate->ReceiveScore(10), 30);
    EXPECT_EQ(Crate->Count, 1);
    EXPECT_EQ(*Class->FindPropertyByName(TEXT("Note"))->ContainerPtrToValuePtr<FString>(Crate), FString(TEXT("scored 10")));
    EXPECT_EQ(Plain->ReceiveScore(10), 20);
    // An enumeration in and out of an override.
    EXPECT_TRUE(Host.DoesScriptOverride(Class, TEXT("ReceiveMood")));
    EXPECT_EQ(Crate->ReceiveMood(EScriptTestMood::Calm), EScriptTestMood::Sleepy);
    EXPECT_EQ(Crate->ReceiveMood(EScriptTestMood::Angry), EScriptTestMood::Calm);
    EXPECT_EQ(Plain->ReceiveMood(EScriptTestMood::Angry), EScriptTestMood::Angry);
    EXPECT_EQ(Crate->ReceiveTitle(), FString(TEXT("native title")));

    // From a script, through a handle of the native class.
    UScriptTestLibrary::Counter = Crate;
    ASSERT_TRUE(Host.CallFunction(TEXT("Crates"), TEXT("void ScoreThroughHandle()")));
    EXPECT_EQ(Crate->Label, FString(TEXT("got 120")));
    EXPECT_EQ(Crate->Count, 2);

    // Each instance has its own script part.
    UScriptTestCounter* Second = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    EXPECT_EQ(Second->ReceiveScore(0), 18);
    EXPECT_EQ(Second->Count, 1);
    EXPECT_EQ(Crate->Count, 2);

    // Without its module the class keeps its instances, and its events run the native body.
    Host.DiscardModule(TEXT("Crates"));
    EXPECT_FALSE(Host.DoesScriptOverride(Class, TEXT("ReceiveScore")));
    EXPECT_EQ(Crate->ReceiveScore(10), 20);
}

TEST_F(ScriptClassTest, BadScriptClassDeclarationsAreReportedWithFileAndLine)
{
    struct FCase
    {
        const char* Source;
        const char* Expected;
    } Cases[] = {
        {"class UBad : UScriptTestCounter\n{\n    UPROPERTY() array<int> Values;\n}\n", "Bad.as(3): error: a reflected property"},
        {"class UBad : UScriptTestCounter\n{\n    UPROPERTY(Sometimes) int X;\n}\n", "Bad.as(3): error: unknown property flag 'Sometimes'"},
        {"class UBad : UScriptTestCounter\n{\n    int ReceiveScore(FString Base) override { return 0; }\n}\n", "marked as override but does not replace"},
        {"class UBad : UScriptTestCounter\n{\n    default NoSuch = 1;\n}\n", "Bad.as(1): error: default NoSuch = 1: no reflected property"},
        {"class UBad : UScriptTestCounter\n{\n    default Count = many;\n}\n", "Bad.as(1): error: default Count = many: no value of the property's type"},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Host.LoadModuleSource(TEXT("Bad"), TEXT("Bad.as"), Case.Source)) << Case.Source;
        EXPECT_TRUE(Capture.Contains(Case.Expected, ELogVerbosity::Error)) << Case.Source;
        EXPECT_EQ(Host.FindScriptClass(TEXT("UBad")), nullptr);
    }
}

// The collector keeps what a script class's events run on: the class keeps its functions, so an
// event called after a collection still runs the script override.
TEST_F(ScriptClassTest, OverridesOutliveCollections)
{
    UClass* Class = Host.FindScriptClass(TEXT("UScriptCrate"));
    ASSERT_NE(Class, nullptr);
    UFunction* Override = Class->FindFunctionByName(TEXT("ReceiveScore"), EIncludeSuperFlag::ExcludeSuper);
    ASSERT_NE(Override, nullptr);
    const FWeakObjectPtr WeakOverride(Override);
    UScriptTestCounter* Crate = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    Crate->AddToRoot();
    EXPECT_EQ(Crate->ReceiveScore(10), 28);
    CollectGarbage();
    CollectGarbage();
    EXPECT_TRUE(WeakOverride.IsValid());
    EXPECT_EQ(Class->FindFunctionByName(TEXT("ReceiveScore"), EIncludeSuperFlag::ExcludeSuper), Override);
    EXPECT_EQ(Crate->ReceiveScore(10), 28);
    EXPECT_EQ(Crate->Count, 2);
    Crate->RemoveFromRoot();
}

// Methods a script class marks UFUNCTION are reflected functions of the class: native code finds
// them by name and calls them through the reflection (numbers, strings, handles, structs, out
// values, results); unmarked methods are not; a module loaded again answers with its new body.
TEST_F(ScriptClassTest, MarkedMethodsAreReflectedFunctionsOfTheClass)
{
    const char* const Source = R"(
class UScriptScorer : UScriptTestCounter
{
    UFUNCTION() int Score(int Base, const FString&in Why) { Count += Base; Label = Why; return Base * 3; }
    UFUNCTION(BlueprintCallable)
    void Remember(UScriptTestCounter@ Other, const FScriptTestPoint&in At, int&out Sum) { @Other.Other = Other; Other.Point = At; Sum = At.X + At.Y; }
    UFUNCTION() FString Describe() const { return "scorer " + Count; }
    void Plain() {}
}
)";
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Scorers"), TEXT("Scorers.as"), Source));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptScorer"));
    ASSERT_NE(Class, nullptr);
    UFunction* Score = Class->FindFunctionByName(TEXT("Score"));
    ASSERT_NE(Score, nullptr);
    EXPECT_TRUE(Score->HasAnyFunctionFlags(FUNC_BlueprintCallable));
    EXPECT_EQ(Class->FindFunctionByName(TEXT("Plain")), nullptr);
    EXPECT_FALSE(Score->HasAnyFunctionFlags(FUNC_Const));
    EXPECT_TRUE(Class->FindFunctionByName(TEXT("Describe"))->HasAnyFunctionFlags(FUNC_Const));

    UScriptTestCounter* Scorer = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    const TReflectedCallResult<int32> Scored = ProcessEventWithArgs<int32>(Scorer, TEXT("Score"), 4, FString(TEXT("why")));
    ASSERT_TRUE(Scored.WasCalled());
    EXPECT_EQ(Scored.GetValue(), 12);
    EXPECT_EQ(Scorer->Count, 4);
    EXPECT_EQ(Scorer->Label, FString(TEXT("why")));
    EXPECT_EQ(ProcessEventWithArgs<FString>(Scorer, TEXT("Describe")).GetValue(), FString(TEXT("scorer 4")));

    UScriptTestCounter* Other = NewObject<UScriptTestCounter>(GetTransientPackage());
    FScriptTestPoint At;
    At.X = 2;
    At.Y = 5;
    At.Tags.Add(FName(TEXT("here")));
    int32 Sum = 0;
    ASSERT_TRUE(ProcessEventWithArgs(Scorer, TEXT("Remember"), Other, At, Sum).WasCalled());
    EXPECT_EQ(Sum, 7);
    EXPECT_EQ(Other->Other, Other);
    EXPECT_EQ(Other->Point.Tags, (TArray<FName>{FName(TEXT("here"))}));

    // Loaded again: the same function runs the new body.
    std::string Again = Source;
    Again.replace(Again.find("return Base * 3;"), 16, "return Base * 5;");
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Scorers"), TEXT("Scorers.as"), FString(Again.c_str())));
    EXPECT_EQ(Class->FindFunctionByName(TEXT("Score")), Score);
    EXPECT_EQ(ProcessEventWithArgs<int32>(Scorer, TEXT("Score"), 1, FString(TEXT("again"))).GetValue(), 5);
}

// Marked methods take and give arrays and maps of the kinds native code declares (numbers, names,
// strings, handles, structs), called by name from native code.
TEST_F(ScriptClassTest, MarkedMethodsTakeArraysAndMaps)
{
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Tallies"), TEXT("Tallies.as"), R"(
class UScriptTally : UScriptTestCounter
{
    UFUNCTION() int Sum(const array<int>&in Values) { int Total = 0; for (uint I = 0; I < Values.length(); ++I) Total += Values[I]; return Total; }
    UFUNCTION() int Total(const map<FName, int>&in Scores) { int Total = 0; for (uint I = 0; I < Scores.Num(); ++I) Total += Scores.GetValue(I); return Total; }
    UFUNCTION() void Labels(int Num, array<FString>&out Out) { for (int I = 0; I < Num; ++I) Out.insertLast("label " + I); }
    UFUNCTION() array<int>@ Doubled(const array<int>&in Values) { array<int> Out; for (uint I = 0; I < Values.length(); ++I) Out.insertLast(2 * Values[I]); return Out; }
}
)"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptTally"));
    ASSERT_NE(Class, nullptr);
    UScriptTestCounter* Tally = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    EXPECT_EQ(ProcessEventWithArgs<int32>(Tally, TEXT("Sum"), TArray<int32>({1, 2, 3})).GetValue(), 6);
    TMap<FName, int32> Scores;
    Scores.Add(FName(TEXT("a")), 4);
    Scores.Add(FName(TEXT("b")), 5);
    EXPECT_EQ(ProcessEventWithArgs<int32>(Tally, TEXT("Total"), Scores).GetValue(), 9);
    TArray<FString> Labels;
    ASSERT_TRUE(ProcessEventWithArgs(Tally, TEXT("Labels"), 2, Labels).WasCalled());
    EXPECT_EQ(Labels, (TArray<FString>{TEXT("label 0"), TEXT("label 1")}));
    EXPECT_EQ(ProcessEventWithArgs<TArray<int32>>(Tally, TEXT("Doubled"), TArray<int32>({1, 5})).GetValue(), (TArray<int32>{2, 10}));
}

// A marked method native code could not call as declared is refused with the reason.
TEST_F(ScriptClassTest, MarkedMethodsNativeCodeCannotCallAreRefused)
{
    struct FCase
    {
        const char* Member;
        const TCHAR* Reason;
    };
    const FCase Cases[] = {
        {"UFUNCTION() void Take(FString S) {}", TEXT("declare it as 'void Take(const FString&in)'")},
        {"UFUNCTION() void Take(const array<array<int>>&in S) {}", TEXT("the parameter S is of no reflected kind")},
        {"UFUNCTION() void Bump() {}", TEXT("the native class has a function of that name")},
        {"UFUNCTION(Sometimes) void Take() {}", TEXT("unknown function flag 'Sometimes'")},
        {"UFUNCTION() void Take() {} void Take(int A) {}", TEXT("more than one method of that name")},
    };
    for (const FCase& Case : Cases)
    {
        const std::string Source = std::string("class UScriptRefused : UScriptTestCounter { ") + Case.Member + " }";
        FLogCapture Capture;
        EXPECT_FALSE(Host.LoadModuleSource(TEXT("Refused"), TEXT("Refused.as"), FString(Source.c_str()))) << Case.Member;
        EXPECT_TRUE(Capture.Contains(Case.Reason, ELogVerbosity::Error)) << Case.Member;
    }
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Accepted"), TEXT("Accepted.as"), "class UScriptAccepted : UScriptTestCounter { UFUNCTION() void Take(const FString&in S) {} }"));
    EXPECT_NE(Host.FindScriptClass(TEXT("UScriptAccepted"))->FindFunctionByName(TEXT("Take")), nullptr);
}

// An event runs on an object already marked as garbage (as "OnDestroyed" does): its override reads
// and writes its own properties; other garbage objects stay out of reach, and so does the object
// once the event returned.
TEST_F(ScriptClassTest, AnOverrideReachesItsOwnObjectWhileItIsGarbage)
{
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Mourners"), TEXT("Mourners.as"), R"(
class UScriptMourner : UScriptTestCounter
{
    UPROPERTY() int Bonus = 5;
    int ReceiveScore(int Base) override
    {
        Label = "gone " + Count + " other " + ScriptTestLibrary::GetCounter().IsValid();
        Bonus += 1;
        return Base + Bonus + Count + Add(0, 1);
    }
}
)"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptMourner"));
    ASSERT_NE(Class, nullptr);
    UScriptTestCounter* Mourner = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    UScriptTestCounter* Other = NewObject<UScriptTestCounter>(GetTransientPackage());
    Mourner->Count = 3;
    Mourner->MarkAsGarbage();
    Other->MarkAsGarbage();
    UScriptTestLibrary::Counter = Other;
    EXPECT_EQ(Mourner->ReceiveScore(1), 11);
    EXPECT_EQ(Mourner->Label, FString(TEXT("gone 3 other false")));
    EXPECT_EQ(*Class->FindPropertyByName(TEXT("Bonus"))->ContainerPtrToValuePtr<int32>(Mourner), 6);
    UScriptTestLibrary::Counter = Mourner;
    const int32 NapsBefore = UScriptTestLibrary::Naps;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Check"), TEXT("Check.as"), "void main() { if (ScriptTestLibrary::GetCounter().IsValid()) ScriptTestLibrary::Nap(0); }"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Check"), TEXT("void main()")));
    EXPECT_EQ(UScriptTestLibrary::Naps, NapsBefore);
}

// A script class names itself in its namespace, as native classes do, so its module can make
// objects of it; the class is the one made for the module as loaded now.
TEST_F(ScriptClassTest, AScriptClassIsReachedThroughItsStaticClassInItsModule)
{
    const FString Maker = FString(CrateScript) + TEXT(R"(
void MakeCrate()
{
    UScriptTestCounter@ Holder = ScriptTestLibrary::GetCounter();
    UScriptTestCounter@ Made = cast<UScriptTestCounter>(NewObject(Holder, ScriptCrate::StaticClass()));
    Holder.Label = "made " + Made.ReceiveScore(1) + " of " + ScriptCrate::StaticClass().GetName();
}
)");
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Crates"), TEXT("Crates.as"), Maker));
    UScriptTestCounter* Holder = NewObject<UScriptTestCounter>(GetTransientPackage());
    UScriptTestLibrary::Counter = Holder;
    ASSERT_TRUE(Host.CallFunction(TEXT("Crates"), TEXT("void MakeCrate()")));
    // The script override ran on the new object (1 + Bonus 5 + Limit 12 + 1), made of the script class.
    EXPECT_EQ(Holder->Label, FString(TEXT("made 19 of ScriptCrate")));
    TArray<UObject*> Made;
    GetObjectsWithOuter(Holder, Made);
    ASSERT_EQ(Made.Num(), 1);
    EXPECT_EQ(Made[0]->GetClass(), Host.FindScriptClass(TEXT("UScriptCrate")));

    // Loaded again, it is still its own class; a class of another module is not in reach.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Crates"), TEXT("Crates.as"), Maker));
    Holder->Label.Empty();
    ASSERT_TRUE(Host.CallFunction(TEXT("Crates"), TEXT("void MakeCrate()")));
    EXPECT_EQ(Holder->Label, FString(TEXT("made 19 of ScriptCrate")));
    const FLogCapture Capture;
    EXPECT_FALSE(Host.LoadModuleSource(TEXT("Other"), TEXT("Other.as"), "void Name() { UClass@ C = ScriptCrate::StaticClass(); }"));
}

// A handle of a native class casts to the script class of its object ("cast<UScriptCrate>(Counter)"):
// the object's own script part (its script members kept between casts) or a script interface its
// class implements; null for a native object, another script class, a null or gone handle.
TEST_F(ScriptClassTest, AHandleCastsToTheScriptClassOfItsObject)
{
    const FString Casts = FString(CrateScript) + TEXT(R"(
interface IStackable { int Height(); }
class UScriptStack : UScriptTestCounter, IStackable
{
    int Stacked = 0;
    int Height() { return ++Stacked; }
}

int Cast(UObject@ Object)
{
    UScriptCrate@ Crate = cast<UScriptCrate>(Object);
    UScriptStack@ Stack = cast<UScriptStack>(Object);
    IStackable@ Stackable = cast<IStackable>(Object);
    int Kind = (Crate is null ? 0 : 1) + (Stack is null ? 0 : 2) + (Stackable is null ? 0 : 4);
    // The script part reached is the object's own: a reflected property through it, and a script
    // member that keeps its value from one cast to the next.
    if (Stackable !is null) { Stackable.Height(); Kind += 100 * cast<IStackable>(Object).Height(); }
    if (Crate !is null) Kind += 1000 * Crate.Bonus;
    if (Stack !is null) Kind += 10000 * Stack.Limit;
    return Kind;
}
)");
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Crates"), TEXT("Crates.as"), Casts));
    UObject* Crate = NewObject<UObject>(GetTransientPackage(), Host.FindScriptClass(TEXT("UScriptCrate")));
    UScriptTestCounter* Stack = Cast<UScriptTestCounter>(NewObject<UObject>(GetTransientPackage(), Host.FindScriptClass(TEXT("UScriptStack"))));
    UObject* Native = NewObject<UScriptTestCounter>(GetTransientPackage());
    ASSERT_NE(Stack, nullptr);
    *Crate->GetClass()->FindPropertyByName(TEXT("Bonus"))->ContainerPtrToValuePtr<int32>(Crate) = 7;
    Stack->Limit = 3;
    struct FCase
    {
        UObject* Object;
        int32 Expected;
    };
    const FCase Cases[] = {{Crate, 7001}, {Stack, 30206}, {Native, 0}, {nullptr, 0}};
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Crates"), "int Cast(UObject@)", {Case.Object}), TOptional<int32>(Case.Expected))
            << (Case.Object ? *Case.Object->GetName() : TEXT("null"));
    }
    // Cast again: the same script part, its member counted on.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Crates"), "int Cast(UObject@)", {Stack}), TOptional<int32>(30406));
    Stack->MarkAsGarbage();
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Crates"), "int Cast(UObject@)", {Stack}), TOptional<int32>(0));
}

// Inside a script class's methods an inherited struct property is the object's own member: members
// written through it, a struct inside it, its containers and a compound assignment change the object;
// a read-only one cannot be written (the module is refused), and a struct read whole is a copy.
TEST_F(ScriptClassTest, InheritedStructPropertiesAreTheObjectsOwnInMethods)
{
    const FString Methods = FString(CrateScript) + TEXT(R"(
class UScriptMover : UScriptTestCounter
{
    int Move()
    {
        Point.X = 4;
        Point.Y += 2;
        Point.Tags.insertLast(FName("Moved"));
        Segment.From.X = 9;
        Size.Width = 3;
        Bag.Items.insertLast(5);
        FScriptTestPoint Copy = Point;
        Copy.X = 100;
        return FixedPoint.X + Point.X;
    }
}
)");
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Crates"), TEXT("Crates.as"), Methods));
    UScriptTestCounter* Mover = Cast<UScriptTestCounter>(NewObject<UObject>(GetTransientPackage(), Host.FindScriptClass(TEXT("UScriptMover"))));
    ASSERT_NE(Mover, nullptr);
    Mover->Point.Y = 1;
    Mover->FixedPoint.X = 10;
    AngelScript::asIScriptObject* Script = Host.FindOrCreateScriptObject(Mover);
    ASSERT_NE(Script, nullptr);
    AngelScript::asIScriptFunction* Move = Script->GetObjectType()->GetMethodByDecl("int Move()");
    ASSERT_NE(Move, nullptr);
    AngelScript::asIScriptContext* Context = Host.AcquireContext();
    ASSERT_GE(Context->Prepare(Move), 0);
    Context->SetObject(Script);
    const bool bRan = Host.Execute(Context);
    const int32 Result = bRan ? static_cast<int32>(Context->GetReturnDWord()) : -1;
    Host.ReleaseContext(Context);
    ASSERT_TRUE(bRan);
    EXPECT_EQ(Result, 14);
    EXPECT_EQ(Mover->Point.X, 4);
    EXPECT_EQ(Mover->Point.Y, 3);
    EXPECT_EQ(Mover->Point.Tags, TArray<FName>({FName(TEXT("Moved"))}));
    EXPECT_EQ(Mover->Segment.From.X, 9);
    EXPECT_EQ(Mover->Size.Width, 3);
    EXPECT_EQ(Mover->Bag.Items, TArray<int32>({5}));

    const FLogCapture Capture;
    EXPECT_FALSE(Host.LoadModuleSource(TEXT("Fixed"), TEXT("Fixed.as"), "class UScriptFixed : UScriptTestCounter { void Write() { FixedPoint.X = 1; } }"));
}

// A script class's object is its native object: "this" cast to UObject, to the native parent or to a
// script interface the class implements gives the object itself (in const methods too); a cast to a
// native class or a script interface the object is not gives null. Each case is a method of the
// class that answers 1 for the object itself, 0 for null and 2 for anything else.
TEST_F(ScriptClassTest, ThisCastsToWhatTheObjectIs)
{
    struct FCase
    {
        const char* Cast;
        const char* Body;
        int32 Expected;
    };
    const char* const Same = " const UObject@ Seen = Got; return Seen is null ? 0 : (Seen is ScriptTestLibrary::GetCounter() ? 1 : 2); }";
    const FCase Cases[] = {
        {"to UObject", "int Case() { UObject@ Got = cast<UObject>(this);", 1},
        {"to the native parent", "int Case() { UScriptTestCounter@ Got = cast<UScriptTestCounter>(this);", 1},
        {"to UObject in a const method", "int Case() const { const UObject@ Got = cast<UObject>(this);", 1},
        {"to the native parent in a const method",
         "int Case() const { const UScriptTestCounter@ Got = cast<UScriptTestCounter>(this); return Got is null ? 0 : (Got is ScriptTestLibrary::GetCounter() ? 1 : 2); }",
         1},
        {"to an unrelated native class", "int Case() { UScriptTestLibrary@ Got = cast<UScriptTestLibrary>(this);", 0},
        {"to another native class in a const method", "int Case() const { const UScriptTestNamer@ Got = cast<UScriptTestNamer>(this); return Got is null ? 0 : 2; }", 0},
        {"to the script class itself", "int Case() { UScriptCaster@ Got = cast<UScriptCaster>(this);", 1},
    };
    for (const FCase& Case : Cases)
    {
        const FString Script = FString(R"(
interface IStackable { int Height(); }
class UScriptCaster : UScriptTestCounter, IStackable
{
    int Height() { return 3; }
    )") + Case.Body + (FString(Case.Body).EndsWith(TEXT("}")) ? "" : Same) + R"(
}
int Run(UObject@ Object) { return cast<UScriptCaster>(Object).Case(); }
)";
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Casts"), TEXT("Casts.as"), Script)) << Case.Cast;
        UScriptTestCounter* Caster = Cast<UScriptTestCounter>(NewObject<UObject>(GetTransientPackage(), Host.FindScriptClass(TEXT("UScriptCaster"))));
        ASSERT_NE(Caster, nullptr);
        UScriptTestLibrary::Counter = Caster;
        EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Casts"), "int Run(UObject@)", {Caster}), TOptional<int32>(Case.Expected)) << Case.Cast;
    }

    // Script interfaces: the one the class implements is the object's own script part, another is null.
    const FString Interfaces = TEXT(R"(
interface IStackable { int Height(); }
interface IUnstacked { int Depth(); }
class UScriptCaster : UScriptTestCounter, IStackable
{
    int Height() { return 3; }
    int Case()
    {
        IStackable@ Stackable = cast<IStackable>(this);
        IUnstacked@ Unstacked = cast<IUnstacked>(this);
        return (Stackable is null ? 0 : Stackable.Height()) + (cast<UScriptCaster>(Stackable) is this ? 10 : 0) + (Unstacked is null ? 0 : 100);
    }
}
int Run(UObject@ Object) { return cast<UScriptCaster>(Object).Case(); }
)");
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Casts"), TEXT("Casts.as"), Interfaces));
    UObject* Caster = NewObject<UObject>(GetTransientPackage(), Host.FindScriptClass(TEXT("UScriptCaster")));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Casts"), "int Run(UObject@)", {Caster}), TOptional<int32>(13));
}

// "this" (or a handle of a script class) goes where native code takes the native base: a UObject
// parameter, one of the native parent's class, a handle variable of either; native code gets the object.
TEST_F(ScriptClassTest, ThisIsPassedToNativeCodeAsTheObject)
{
    const FString Script = TEXT(R"(
class UScriptHanded : UScriptTestCounter
{
    FString Hand() { return ScriptTestLibrary::NameOfObject(this); }
    int Counted() { return ScriptTestLibrary::CountOf(this); }
    int Held() { UObject@ Object = this; UScriptTestCounter@ Counter = this; return Object is Counter ? Counter.Count : -2; }
}
int Run(UObject@ Object)
{
    UScriptHanded@ Handed = cast<UScriptHanded>(Object);
    if (Handed.Hand() != Object.GetName() || ScriptTestLibrary::NameOfObject(Handed) != Object.GetName()) return -1;
    return Handed.Counted() + 100 * Handed.Held() + 10000 * ScriptTestLibrary::CountOf(Handed);
}
)");
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Handed"), TEXT("Handed.as"), Script));
    UScriptTestCounter* Handed = Cast<UScriptTestCounter>(NewObject<UObject>(GetTransientPackage(), Host.FindScriptClass(TEXT("UScriptHanded"))));
    ASSERT_NE(Handed, nullptr);
    Handed->Count = 7;
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Handed"), "int Run(UObject@)", {Handed}), TOptional<int32>(70707));
}

// A script object that is no native object (a script interface's handle, a class without a native
// parent) cast to a native class is refused when the module compiles, naming the function, instead
// of stopping the program when it runs; the same casts of a script class deriving from a native class
// compile and run.
TEST_F(ScriptClassTest, CastsOfScriptObjectsThatAreNoNativeObjectsAreRefused)
{
    struct FCase
    {
        const char* Source;
        const char* Expected;
    } Cases[] = {
        {"interface IPlain {}\nclass UPlain : IPlain {}\nint Run() { IPlain@ P = UPlain(); return cast<UObject>(P) is null ? 0 : 1; }\n",
         "Bad.as: error: int Run(): a cast to the native class UObject"},
        {"class Plain { int Run() { return cast<UScriptTestCounter>(this) is null ? 0 : 1; } }\n",
         "Bad.as: error: int Plain::Run(): a cast to the native class UScriptTestCounter"},
        {"class Plain { Plain() { UObject@ O = cast<UObject>(this); } }\n", "Bad.as: error: Plain::Plain(): a cast to the native class UObject"},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Host.LoadModuleSource(TEXT("Bad"), TEXT("Bad.as"), Case.Source)) << Case.Source;
        EXPECT_TRUE(Capture.Contains(Case.Expected, ELogVerbosity::Error)) << Case.Source;
    }
    const char* const Native = "class UFine : UScriptTestCounter { int Run() { return cast<UObject>(this) is null ? 0 : 1; } }\n"
                               "int Run(UObject@ O) { UFine@ F = cast<UFine>(O); return F.Run() + (cast<UScriptTestLibrary>(F) is null ? 10 : 20); }\n";
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Fine"), TEXT("Fine.as"), Native));
    UObject* Fine = NewObject<UObject>(GetTransientPackage(), Host.FindScriptClass(TEXT("UFine")));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Fine"), "int Run(UObject@)", {Fine}), TOptional<int32>(11));
}

// A script class declares an array of handles ("UPROPERTY() array<UScriptTestCounter@> Items;"): a
// reflected array of object references of that class, which its methods and native code change in
// place, and which keeps its objects from the collector.
TEST_F(ScriptClassTest, AnArrayOfHandlesIsAReflectedArrayOfObjectReferences)
{
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Shelves"), TEXT("Shelves.as"), R"(
class UScriptShelf : UScriptTestCounter
{
    UPROPERTY() array<UScriptTestCounter@> Items;
    UPROPERTY() array< UObject @ > Anything;

    UFUNCTION() void Stock(int Num)
    {
        for (int I = 0; I < Num; ++I)
        {
            UScriptTestCounter@ Item = cast<UScriptTestCounter>(NewObject(this, ScriptTestCounter::StaticClass()));
            Item.Count = I + 1;
            Items.insertLast(Item);
        }
        Anything.insertLast(Items[0]);
    }
    UFUNCTION() int Total() const
    {
        int Sum = 0;
        for (uint I = 0; I < Items.length(); ++I) Sum += Items[I] is null ? 100 : Items[I].Count;
        return Sum;
    }
}
)"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptShelf"));
    ASSERT_NE(Class, nullptr);
    const FArrayProperty* Items = CastField<FArrayProperty>(Class->FindPropertyByName(FName(TEXT("Items"))));
    ASSERT_NE(Items, nullptr);
    const FObjectProperty* Element = CastField<FObjectProperty>(Items->Inner);
    ASSERT_NE(Element, nullptr);
    EXPECT_EQ(Element->PropertyClass, UScriptTestCounter::StaticClass());
    const FArrayProperty* Anything = CastField<FArrayProperty>(Class->FindPropertyByName(FName(TEXT("Anything"))));
    ASSERT_NE(Anything, nullptr);
    EXPECT_EQ(CastField<FObjectProperty>(Anything->Inner)->PropertyClass, UObject::StaticClass());

    UScriptTestCounter* Shelf = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    Shelf->AddToRoot();
    ASSERT_TRUE(ProcessEventWithArgs(Shelf, TEXT("Stock"), 3).WasCalled());
    auto& Stocked = *Items->ContainerPtrToValuePtr<TArray<TObjectPtr<UObject>>>(Shelf);
    ASSERT_EQ(Stocked.Num(), 3);
    EXPECT_EQ(Cast<UScriptTestCounter>(Stocked[2].Get())->Count, 3);
    EXPECT_EQ(Anything->ContainerPtrToValuePtr<TArray<TObjectPtr<UObject>>>(Shelf)->Num(), 1);

    // The array holds its objects through a collection; a native change is what the script reads next.
    CollectGarbage();
    ASSERT_EQ(Stocked.Num(), 3);
    ASSERT_TRUE(IsValid(Stocked[0].Get()));
    Stocked[1] = nullptr;
    EXPECT_EQ(ProcessEventWithArgs<int32>(Shelf, TEXT("Total")).GetValue(), 1 + 100 + 3);
    Shelf->RemoveFromRoot();

    // An array of anything but handles of a native class is no property of a script class.
    const FLogCapture Capture;
    EXPECT_FALSE(Host.LoadModuleSource(TEXT("Bad"), TEXT("Bad.as"), "class UBad : UScriptTestCounter\n{\n    UPROPERTY() array<UNoSuchClass@> Values;\n}\n"));
    EXPECT_TRUE(Capture.Contains("Bad.as(3): error: a reflected property", ELogVerbosity::Error));
}
