// Array, set and map properties are changed in place by scripts: on an object, inside a struct
// property, inside a struct scripts hold; native code sees the changes before it runs and scripts
// see native changes after it; read-only ones are refused; a gone object stops the script.

#include "ScriptHost.h"
#include "ScriptTestTypes.h"

#include "Logging/LogCapture.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <angelscript.h>

#include <gtest/gtest.h>

namespace
{
class ScriptContainerPropertyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Counter = NewObject<UScriptTestCounter>(GetTransientPackage());
        Counter->AddToRoot();
        UScriptTestLibrary::Counter = Counter;
        Host.SetTimeLimitSeconds(1.0);
    }
    void TearDown() override
    {
        UScriptTestLibrary::Counter = nullptr;
        Counter->RemoveFromRoot();
        CollectGarbage();
    }

    bool Run(const char* Source)
    {
        if (!Host.LoadModuleSource(TEXT("Containers"), TEXT("Containers.as"), Source)) return false;
        return Host.CallFunction(TEXT("Containers"), TEXT("void main()"));
    }

    FScriptHost Host;
    UScriptTestCounter* Counter = nullptr;
};

TArray<FName> Names(std::initializer_list<const TCHAR*> Texts)
{
    TArray<FName> Out;
    for (const TCHAR* Text : Texts) Out.Add(FName(Text));
    return Out;
}
}

TEST_F(ScriptContainerPropertyTest, ContainerPropertiesAreChangedInPlace)
{
    Counter->Values = {1, 2, 3};
    Counter->Scores.Add(FName(TEXT("a")), 1);
    Counter->Points.Add(7, FScriptTestPoint{});
    Counter->Segment.From.Tags.Add(FName(TEXT("start")));
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            C.Values.insertLast(4);
            C.Values[0] = 10;
            C.Scores[FName("a")] += 5;
            C.Scores[FName("n")] = 1;
            C.TagSet.insertLast(FName("b"));
            C.Point.Tags.insertLast(FName("p"));
            C.Segment.From.Tags.insertLast(FName("s"));
            C.Bag.Items.insertLast(C.Bag.Items.length() + 8);
            C.Bag.Counts[FName("k")] = 2;
            C.Points[7].X = 3;
            C.Count = C.CountValues();                  // native code sees the appended value
            FScriptTestPoint Whole = C.Point;           // a struct read whole is a copy
            Whole.Tags.insertLast(FName("copy"));
            C.Label = "" + Whole.Tags.length();
        }
    )"));
    EXPECT_EQ(Counter->Values, (TArray<int32>{10, 2, 3, 4}));
    EXPECT_EQ(Counter->Count, 4);
    EXPECT_EQ(Counter->Scores.FindRef(FName(TEXT("a"))), 6);
    EXPECT_EQ(Counter->Scores.FindRef(FName(TEXT("n"))), 1);
    EXPECT_TRUE(Counter->TagSet.Contains(FName(TEXT("b"))));
    EXPECT_EQ(Counter->Point.Tags, Names({TEXT("p")}));
    EXPECT_EQ(Counter->Segment.From.Tags, Names({TEXT("start"), TEXT("s")}));
    EXPECT_EQ(Counter->Bag.Items, (TArray<int32>{8}));
    EXPECT_EQ(Counter->Bag.Counts.FindRef(FName(TEXT("k"))), 2);
    EXPECT_EQ(Counter->Points[7].X, 3);
    EXPECT_EQ(Counter->Label, FString(TEXT("2")));
}

// A script holding a property's array sees what native calls do to it, native calls see what the
// script did; writing the property whole, or the struct holding it, is what the held array shows.
TEST_F(ScriptContainerPropertyTest, AHeldContainerStaysTheProperty)
{
    Counter->Values = {1};
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            array<int>@ Held = C.Values;
            C.AppendValue(2);                   // native: 1 2
            Held.insertLast(3);                 // 1 2 3
            int Seen = C.CountValues();         // 3
            array<int> Other = {7, 8};
            C.Values = Other;                   // the held array is the property: 7 8
            int AfterSet = Held.length();
            array<FName>@ Tags = C.Point.Tags;
            Tags.insertLast(FName("t"));
            FScriptTestPoint Fresh;
            Fresh.Tags.insertLast(FName("f1"));
            Fresh.Tags.insertLast(FName("f2"));
            FScriptTestPoint Copied = Fresh;    // a struct the script holds: its array was changed
            C.Point = Fresh;                    // the held tags are now the new point's
            C.Label = "" + Seen + " " + AfterSet + " " + Tags.length() + " " + Copied.Tags.length() + " " + C.Offset(Fresh, 1).Tags.length();
            Held.insertLast(9);
        }
    )"));
    EXPECT_EQ(Counter->Label, FString(TEXT("3 2 2 2 3")));
    EXPECT_EQ(Counter->Values, (TArray<int32>{7, 8, 9}));
    EXPECT_EQ(Counter->Point.Tags, Names({TEXT("f1"), TEXT("f2")}));
}

// Containers that are read-only to scripts, or reached through a read-only struct, take no change;
// a copy of them does.
TEST_F(ScriptContainerPropertyTest, ReadOnlyContainersAreRefused)
{
    const char* Refused[] = {
        "C.FixedValues.insertLast(1);",
        "C.FixedValues[0] = 1;",
        "C.FixedPoint.Tags.insertLast(FName(\"x\"));",
        "const UScriptTestCounter@ K = C; K.Values.insertLast(1);",
    };
    for (const char* Statement : Refused)
    {
        const std::string Source = std::string("void main() { UScriptTestCounter@ C = ScriptTestLibrary::GetCounter(); ") + Statement + " }";
        FLogCapture Capture;
        EXPECT_FALSE(Host.LoadModuleSource(TEXT("Refused"), TEXT("Refused.as"), FString(Source.c_str()))) << Statement;
    }
    Counter->FixedValues = {5};
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            array<int> Copy = C.FixedValues;
            Copy.insertLast(6);
            C.Count = Copy.length() + C.FixedValues.length();
        }
    )"));
    EXPECT_EQ(Counter->Count, 3);
    EXPECT_EQ(Counter->FixedValues, (TArray<int32>{5}));
}

// A container of an object collected while a script holds it stops the script once the script
// changed it; unchanged, it stops nothing; kept past the call, it is the script's own copy.
TEST_F(ScriptContainerPropertyTest, AContainerOfAGoneObjectStopsTheScript)
{
    struct FCase
    {
        const char* Body;
        bool bRuns;
    };
    const FCase Cases[] = {
        {"array<int>@ A = L.Values; ScriptTestLibrary::Collect(); A.insertLast(1); ScriptTestLibrary::Twice(1);", false},
        {"array<FName>@ T = L.Point.Tags; ScriptTestLibrary::Collect(); T.insertLast(FName(\"x\"));", false},
        {"array<int>@ A = L.Values; ScriptTestLibrary::Collect(); int N = A.length();", true},
    };
    for (const FCase& Case : Cases)
    {
        const std::string Source = std::string("void main() { UScriptTestCounter@ L = ScriptTestLibrary::MakeLooseCounter(); ") + Case.Body + " }";
        FLogCapture Capture;
        EXPECT_EQ(Run(Source.c_str()), Case.bRuns) << Case.Body;
        EXPECT_EQ(Capture.Contains(TEXT("written on an object that does not exist"), ELogVerbosity::Error), !Case.bRuns) << Case.Body;
    }
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Kept"), TEXT("Kept.as"), R"(
        array<int>@ Kept;
        void Keep() { @Kept = ScriptTestLibrary::MakeLooseCounter().Values; }
        void Later() { Kept.insertLast(3); ScriptTestLibrary::Twice(1); }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Kept"), TEXT("void Keep()")));
    CollectGarbage();
    EXPECT_TRUE(Host.CallFunction(TEXT("Kept"), TEXT("void Later()")));
}

// A script class changes the containers it inherits from its native class in place, as a script
// holding the object does (a struct it inherits is changed through Self).
TEST_F(ScriptContainerPropertyTest, AScriptClassChangesItsInheritedContainersInPlace)
{
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Filler"), TEXT("Filler.as"), R"(
        class UFiller : UScriptTestCounter
        {
            int ReceiveScore(int Base) override
            {
                Values.insertLast(Base);
                Scores[FName("f")] = 2;
                Self.Bag.Items.insertLast(1);
                Self.Point.X = 4;
                Self.Segment.From.Tags.insertLast(FName("s"));
                return CountValues();
            }
        }
    )"));
    UClass* Class = Host.FindScriptClass(TEXT("UFiller"));
    ASSERT_NE(Class, nullptr);
    UScriptTestCounter* Filler = NewObject<UScriptTestCounter>(GetTransientPackage(), Class);
    EXPECT_EQ(Filler->ReceiveScore(5), 1);
    EXPECT_EQ(Filler->Values, (TArray<int32>{5}));
    EXPECT_EQ(Filler->Scores.FindRef(FName(TEXT("f"))), 2);
    EXPECT_EQ(Filler->Bag.Items, (TArray<int32>{1}));
    EXPECT_EQ(Filler->Point.X, 4);
    EXPECT_EQ(Filler->Segment.From.Tags, Names({TEXT("s")}));
}

// A script run raised by native code inside another run binds a container of an argument native
// code lent it (an out struct): written back when that run ends, then let go, so the outer run's
// later calls write nothing into the argument's freed memory (asan) and the kept array is a copy.
TEST_F(ScriptContainerPropertyTest, AContainerOfALentArgumentGoesWithItsRun)
{
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Lent"), TEXT("Lent.as"), R"(
        array<FName>@ Kept;
        class UScriptFiller : UScriptTestCounter
        {
            UFUNCTION() void Fill(FScriptTestPoint&out Point)
            {
                Point.Tags.insertLast(FName("in"));
                @Kept = Point.Tags;
            }
        }
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            int Filled = ScriptTestLibrary::CallFill(C.Other);
            Kept.insertLast(FName("late"));
            ScriptTestLibrary::Twice(1);
            C.Count = Filled * 10 + Kept.length();
        }
    )"));
    UClass* Class = Host.FindScriptClass(TEXT("UScriptFiller"));
    ASSERT_NE(Class, nullptr);
    Counter->Other = NewObject<UScriptTestCounter>(Counter, Class);
    ASSERT_TRUE(Host.CallFunction(TEXT("Lent"), TEXT("void main()")));
    EXPECT_EQ(Counter->Count, 12);
    EXPECT_EQ(UScriptTestLibrary::LastFilled.Tags, Names({TEXT("in")}));
}

namespace
{
// Natives a module registers itself that read and change an object's array natively.
void NativeValueCount(AngelScript::asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    void* Handle = Gen->GetArgObject(0);
    const auto* Counter = Cast<UScriptTestCounter>(FScriptHost::ObjectOfHandle(Handle));
    FScriptHost::ReleaseHandle(Handle);
    Gen->SetReturnDWord(Counter ? static_cast<AngelScript::asDWORD>(Counter->Values.Num()) : 0);
}

void NativeAppendValue(AngelScript::asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    void* Handle = Gen->GetArgObject(0);
    auto* Counter = Cast<UScriptTestCounter>(FScriptHost::ObjectOfHandle(Handle));
    FScriptHost::ReleaseHandle(Handle);
    if (Counter) Counter->Values.Add(static_cast<int32>(Gen->GetArgDWord(1)));
}

const FScriptBindRecord GContainerNatives(1000, [](FScriptHost& Host) {
    Host.GetEngine()->RegisterGlobalFunction("int NativeValueCount(UScriptTestCounter@ Counter)", asFUNCTION(NativeValueCount), AngelScript::asCALL_GENERIC);
    Host.GetEngine()->RegisterGlobalFunction("void NativeAppendValue(UScriptTestCounter@ Counter, int Value)", asFUNCTION(NativeAppendValue),
                                             AngelScript::asCALL_GENERIC);
});
}

// A module's own natives that open the call scope see what scripts changed in place, and scripts
// see what they changed.
TEST_F(ScriptContainerPropertyTest, ModuleNativesSeeContainersScriptsChanged)
{
    Counter->Values = {1, 2, 3};
    ASSERT_TRUE(Run(R"(
        void Check(bool bHolds) { array<int> None; if (!bHolds) None[0] = 1; }
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            C.Values.insertLast(4);
            Check(NativeValueCount(C) == 4);
            NativeAppendValue(C, 9);
            Check(C.Values.length() == 5 && C.Values[4] == 9);
            C.Values.removeAt(0);
            Check(NativeValueCount(C) == 4);
        }
    )"));
    EXPECT_EQ(Counter->Values, (TArray<int32>{2, 3, 4, 9}));
}
