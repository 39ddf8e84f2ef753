// The script host: reflected calls and properties, errors that name file and line, modules
// loaded from a folder, handles that read as invalid once their object is gone.

#include "ScriptHost.h"
#include "ScriptReach.h"
#include "ScriptTestTypes.h"

#include "Logging/LogCapture.h"
#include "Misc/FileHelper.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
class ScriptHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Counter = NewObject<UScriptTestCounter>(GetTransientPackage(), TEXT("TestCounter"));
        Counter->AddToRoot();
        UScriptTestLibrary::Counter = Counter;
        Host.SetTimeLimitSeconds(0.05);
    }
    void TearDown() override
    {
        UScriptTestLibrary::Counter = nullptr;
        Counter->RemoveFromRoot();
        CollectGarbage();
    }

    // Compiles Source as the module "Test" and runs its main.
    bool Run(const char* Source, const char* Section = "Test.as")
    {
        if (!Host.LoadModuleSource(TEXT("Test"), Section, Source)) return false;
        return Host.CallFunction(TEXT("Test"), TEXT("void main()"));
    }

    FScriptHost Host;
    UScriptTestCounter* Counter = nullptr;
};

// A folder of its own under this process's scratch folder, removed with the scratch folder once empty
// when the test is done with it (an assertion that ends the test early included).
class FScratchFolder
{
public:
    explicit FScratchFolder(const char* Name)
        : Root(std::filesystem::temp_directory_path() / ("tw_script_" + std::to_string(::getpid()))), Path(Root / Name)
    {
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~FScratchFolder()
    {
        std::error_code Error;
        std::filesystem::remove_all(Path, Error);
        std::filesystem::remove(Root, Error);
    }
    FScratchFolder(const FScratchFolder&) = delete;
    FScratchFolder& operator=(const FScratchFolder&) = delete;

    const std::filesystem::path Root;
    const std::filesystem::path Path;
};

void WriteFile(const std::filesystem::path& Path, const char* Text)
{
    std::filesystem::create_directories(Path.parent_path());
    std::ofstream(Path) << Text;
}
}

TEST_F(ScriptHostTest, ScriptsCallReflectedFunctionsAndUseProperties)
{
    Counter->Count = 3;
    Counter->Values = {1, 2, 3};
    Counter->TagSet.Add(FName(TEXT("a")));
    const bool bRan = Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            C.Count = C.Count + C.Add(2, 5);           // 3 + 7
            C.Bump();                                   // 11
            C.Label = ScriptTestLibrary::Greet("gnome") + " #" + ScriptTestLibrary::Twice(21);
            C.bFlag = C.Limit == 10;
            C.Mood = C.NextMood(EScriptTestMood::Angry);
            array<int> Values = C.Values;
            Values.insertLast(C.SumValues(C.Values));   // 1 2 3 6
            C.Values = Values;
            array<FName> Tags = C.TagSet;                // a set is an array of its elements
            Tags.insertLast(FName("b"));
            Tags.insertLast(FName("a"));
            C.TagSet = Tags;                             // equal elements once
            array<int> Distinct = C.Unique(Values);
            Distinct.insertLast(Distinct.length());
            array<FString>@ Labels = C.MakeLabels(2);
            int Half; int Rest;
            C.Split(7, Half, Rest);
            FScriptTestPoint P;
            P.X = Half; P.Y = Rest;
            FScriptTestPoint Moved = C.Offset(P, 10);
            C.Point = Moved;
            @C.Other = C;
            UObject@ Base = C;                                   // a handle converts to its parents
            UScriptTestCounter@ Back = cast<UScriptTestCounter>(Base);  // and back, checked
            UScriptTestLibrary@ Wrong = cast<UScriptTestLibrary>(Base);
            if (Labels[1] != "L1" || !Back.IsValid() || Back !is C || Wrong !is null || C.GetOther().Count != 11) C.Count = -1;
            C.Count += C.CountPlus(100) - 100;           // a mixin method: 11 + 11
            C.Count += Distinct[Distinct.length() - 1] - 4; // four distinct values: 22
        }
    )");
    ASSERT_TRUE(bRan);
    EXPECT_EQ(Counter->Count, 22);
    EXPECT_EQ(Counter->Label, FString(TEXT("Hello, gnome #42")));
    EXPECT_TRUE(Counter->bFlag);
    EXPECT_EQ(Counter->Mood, EScriptTestMood::Sleepy);
    EXPECT_EQ(Counter->Values, (TArray<int32>{1, 2, 3, 6}));
    EXPECT_EQ(Counter->Point.X, 13);
    EXPECT_EQ(Counter->Point.Y, 14);
    ASSERT_EQ(Counter->Point.Tags.Num(), 1);
    EXPECT_EQ(Counter->Point.Tags[0], FName(TEXT("Offset")));
    EXPECT_EQ(Counter->Other, Counter);
    EXPECT_EQ(Counter->TagSet.Num(), 2);
    EXPECT_TRUE(Counter->TagSet.Contains(FName(TEXT("a"))));
    EXPECT_TRUE(Counter->TagSet.Contains(FName(TEXT("b"))));
}

// A member of a struct property is changed in place: on an object (the struct held boxed or in
// place), through a struct inside a struct, and by compound assignment where the member is held in
// place; reading a struct property whole gives a copy a script may change freely.
TEST_F(ScriptHostTest, MembersOfStructPropertiesAreWrittenInPlace)
{
    Counter->Segment.From.Tags.Add(FName(TEXT("start")));
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            C.Point.X = 5;
            C.Size.Width = 7;
            C.Size.Width *= 3;
            C.Size.Height -= 4;
            C.Segment.From.Y = 9;
            C.Segment.Mood = EScriptTestMood::Angry;
            C.Segment.Weight = C.Segment.Weight + 2;
            FScriptTestSegment Local = C.Segment;
            Local.From.X = 1;
            Local.Weight = 100;
            Local.From.Y = Local.From.Y + C.Point.X;
            C.Label = "" + Local.From.X + "," + Local.From.Y + " " + C.Segment.From.X + "," + C.Segment.From.Y;
        }
    )"));
    EXPECT_EQ(Counter->Point.X, 5);
    EXPECT_EQ(Counter->Size.Width, 21);
    EXPECT_EQ(Counter->Size.Height, -4);
    EXPECT_EQ(Counter->Segment.From.Y, 9);
    EXPECT_EQ(Counter->Segment.From.Tags, (TArray<FName>{FName(TEXT("start"))}));
    EXPECT_EQ(Counter->Segment.Mood, EScriptTestMood::Angry);
    EXPECT_EQ(Counter->Segment.Weight, 2);
    EXPECT_EQ(Counter->Label, FString(TEXT("1,14 0,9")));
}

// Members of a struct scripts hold boxed take compound assignments, in a value of the script's own
// and through a struct property of an object (strings, held boxed themselves, take none).
TEST_F(ScriptHostTest, MembersOfBoxedStructsTakeCompoundAssignments)
{
    Counter->Segment.Weight = 10;
    Counter->Segment.Note = TEXT("n");
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            FScriptTestSegment Local;
            Local.Weight += 4;
            Local.Weight *= 3;
            Local.Length += 1.5;
            Local.Length /= 2;
            Local.Note = Local.Note + "ab";
            Local.From.X += 7;
            Local.From.X -= 2;
            C.Segment.Weight += Local.Weight;
            C.Segment.Weight++;
            C.Segment.Note = C.Segment.Note + "-" + Local.Note;
            C.Segment.Length -= 0.25;
            C.Point.Y += 3;
            C.Label = "" + Local.Weight + " " + Local.Length + " " + Local.From.X;
        }
    )"));
    EXPECT_EQ(Counter->Label, FString(TEXT("12 0.75 5")));
    EXPECT_EQ(Counter->Segment.Weight, 23);
    EXPECT_EQ(Counter->Segment.Note, FString(TEXT("n-ab")));
    EXPECT_DOUBLE_EQ(Counter->Segment.Length, -0.25);
    EXPECT_EQ(Counter->Point.Y, 3);
}

// A struct property of an object that is gone stops the script with the property's name, whether it
// is read whole or a member of it is written.
TEST_F(ScriptHostTest, AStructPropertyOfAGoneObjectStopsTheScript)
{
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Gone"), TEXT("Gone.as"), R"(
        UScriptTestCounter@ Kept;
        void Keep() { @Kept = ScriptTestLibrary::GetCounter(); }
        void WriteMember() { Kept.Segment.From.X = 3; }
        void ReadWhole() { FScriptTestSize S = Kept.Size; }
    )"));
    UScriptTestLibrary::Counter = NewObject<UScriptTestCounter>(GetTransientPackage(), TEXT("GoneCounter"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Gone"), TEXT("void Keep()")));
    UScriptTestLibrary::Counter = Counter;
    CollectGarbage();
    for (const TCHAR* Function : {TEXT("void WriteMember()"), TEXT("void ReadWhole()")})
    {
        FLogCapture Capture;
        EXPECT_FALSE(Host.CallFunction(TEXT("Gone"), Function)) << Function;
        EXPECT_TRUE(Capture.Contains(TEXT("read or written on an object that does not exist"), ELogVerbosity::Error)) << Function;
    }
}

// A soft reference is a handle to scripts: writing an object stores its path, reading gives the
// object while it is loaded and null for a path of nothing loaded; functions take soft arguments.
TEST_F(ScriptHostTest, SoftReferencesAreHandlesOfTheirLoadedObjects)
{
    UScriptTestCounter* Named = NewObject<UScriptTestCounter>(GetTransientPackage(), FName(TEXT("SoftTarget")));
    Named->AddToRoot();
    Counter->Other = Named;
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            bool bWasNull = C.SoftOther is null;
            @C.SoftOther = C.GetOther();
            @C.SoftClass = ScriptTestCounter::StaticClass();
            C.Label = (bWasNull ? "" : "was set ") + C.SoftPath(C.GetOther()) + (C.SoftOther is C.GetOther() ? " same" : " other");
        }
    )"));
    EXPECT_EQ(Counter->SoftOther.Get(), Named);
    EXPECT_EQ(Counter->SoftOther.ToSoftObjectPath(), FSoftObjectPath(Named));
    EXPECT_EQ(Counter->SoftClass.Get(), UScriptTestCounter::StaticClass());
    EXPECT_EQ(Counter->Label, FSoftObjectPath(Named).ToString() + TEXT(" same"));

    // A path of nothing loaded reads as null.
    Counter->SoftOther = TSoftObjectPtr<UScriptTestCounter>(FSoftObjectPath(TEXT("/Game/Nowhere/Nothing.Nothing")));
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            C.Label = C.SoftOther is null ? "null" : "object";
        }
    )"));
    EXPECT_EQ(Counter->Label, FString(TEXT("null")));
    Counter->Other = nullptr;
    Named->RemoveFromRoot();
}

// An optional result is a bool with the value as the last, out, argument: true and the value when the
// native result held one, false and the value type's default when it held none.
TEST_F(ScriptHostTest, OptionalResultsAreABoolAndALastOutArgument)
{
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            int Half = -1;
            bool bEven = C.HalfIfEven(8, Half);
            int Odd = -1;
            bool bOdd = C.HalfIfEven(7, Odd);
            FScriptTestPoint P;
            bool bPoint = C.PointIfPositive(3, P);
            FScriptTestPoint None;
            None.X = 42;
            bool bNone = C.PointIfPositive(0, None);
            C.Label = (bEven ? "even " : "odd ") + Half + " " + (bOdd ? "even " : "odd ") + Odd + " " +
                      (bPoint ? "point " : "none ") + P.X + "," + P.Y + " " + P.Tags.length() + " " + (bNone ? "point " : "none ") + None.X;
        }
    )"));
    EXPECT_EQ(Counter->Label, FString(TEXT("even 4 odd 0 point 3,3 1 none 0"))) << Counter->Label.ToStdString();
}

// An interface is the handle of the object implementing it: scripts pass one to a function and get
// one back; an object that does not implement the interface stops the script with a clear error.
TEST_F(ScriptHostTest, InterfacesAreHandlesOfTheObjectsImplementingThem)
{
    UScriptTestNamer* Namer = NewObject<UScriptTestNamer>(GetTransientPackage());
    Namer->AddToRoot();
    UScriptTestLibrary::Named = Namer;
    ASSERT_TRUE(Run(R"(
        void main()
        {
            UObject@ Named = ScriptTestLibrary::GetNamed();
            ScriptTestLibrary::GetCounter().Label = ScriptTestLibrary::NameOf(Named) + " " + ScriptTestLibrary::NameOf(null);
        }
    )"));
    EXPECT_EQ(Counter->Label, FString(TEXT("namer none")));

    FLogCapture Capture;
    EXPECT_FALSE(Run(R"(
        void main()
        {
            ScriptTestLibrary::GetCounter().Label = ScriptTestLibrary::NameOf(ScriptTestLibrary::GetCounter());
        }
    )"));
    EXPECT_EQ(Counter->Label, FString(TEXT("namer none")));
    EXPECT_TRUE(Capture.Contains(TEXT("does not implement ScriptTestNamed")));
    UScriptTestLibrary::Named = nullptr;
    Namer->RemoveFromRoot();
}

// A TMap property is a map<K, V>: scripts read it, change it, look keys up, remove, iterate, write
// it back and hand maps to reflected functions (by value, as out parameters, as results).
TEST_F(ScriptHostTest, ScriptsUseMapPropertiesAndPassMapsToFunctions)
{
    Counter->Scores.Add(FName(TEXT("a")), 1);
    Counter->Scores.Add(FName(TEXT("b")), 2);
    Counter->Points.Add(7, FScriptTestPoint{});
    const bool bRan = Run(R"(
        void main()
        {
            UScriptTestCounter@ C = ScriptTestLibrary::GetCounter();
            map<FName, int> S = C.Scores;
            int A = 0;
            bool bFoundA = S.Find(FName("a"), A);
            int Missing = 5;
            bool bFoundZ = S.Find(FName("z"), Missing);  // an out value: the default when missing
            S[FName("c")] = 30;                  // a new key is added
            S[FName("a")] += 10;                 // 11
            S.Add(FName("b"), 20);               // an existing key keeps its place, takes the value
            bool bRemovedNothing = S.Remove(FName("zz"));
            bool bRemovedB = S.Remove(FName("b"));
            int Total = 0;
            FString Order;
            for (uint I = 0; I < S.Num(); ++I)
            {
                Total += S.GetValue(I);
                Order += S.GetKey(I).ToString();
            }
            C.Scores = S;
            C.Count = C.SumScores(S);            // 41
            map<int, FString>@ Labels = C.LabelMap(3);
            map<FName, int> Doubled;
            C.DoubleScores(S, Doubled);
            C.Label = Labels[2] + ":" + Doubled[FName("c")] + ":" + Order;
            map<int, FScriptTestPoint> Points = C.Points;
            Points[7].X = 3;
            C.Points = Points;
            C.bFlag = bFoundA && A == 1 && !bFoundZ && Missing == 0 && !bRemovedNothing && bRemovedB && Total == 41 &&
                      S.Num() == 2 && !S.Contains(FName("b")) && S.GetValue(1) == 30 &&
                      Labels.Num() == 3 && Doubled.Num() == 2 && !S.IsEmpty();
        }
    )");
    ASSERT_TRUE(bRan);
    EXPECT_TRUE(Counter->bFlag);
    EXPECT_EQ(Counter->Count, 41);
    EXPECT_EQ(Counter->Label, FString(TEXT("L2:60:ac")));
    ASSERT_EQ(Counter->Scores.Num(), 2);
    EXPECT_EQ(Counter->Scores.FindRef(FName(TEXT("a"))), 11);
    EXPECT_EQ(Counter->Scores.FindRef(FName(TEXT("c"))), 30);
    EXPECT_FALSE(Counter->Scores.Contains(FName(TEXT("b"))));
    ASSERT_TRUE(Counter->Points.Contains(7));
    EXPECT_EQ(Counter->Points[7].X, 3);
}

// Keys compare by value (numbers, enums, strings, structs, script classes with opEquals) or by
// identity (handles); a copy of a map is its own.
TEST_F(ScriptHostTest, MapKeysOfEveryKind)
{
    struct FCase
    {
        const char* Name;
        const char* Source;
    } Cases[] = {
        {"handle", "UScriptTestCounter@ C = ScriptTestLibrary::GetCounter(); map<UScriptTestCounter@, int> M; M[C] = 4; UObject@ B = C;"
                   "M.Add(cast<UScriptTestCounter>(B), 5); return M.Num() == 1 && M[C] == 5 && M.Contains(C) && !M.Contains(null);"},
        {"string", "map<FString, int> M; M[\"x\"] = 1; M[\"x\"] += 1; M[\"y\"] = 0; return M[\"x\"] == 2 && M.Num() == 2;"},
        {"enum", "map<EScriptTestMood, FScriptTestPoint> M; M[EScriptTestMood::Angry].X = 3;"
                 "return M[EScriptTestMood::Angry].X == 3 && !M.Contains(EScriptTestMood::Calm);"},
        {"struct", "map<FScriptTestPoint, int> M; FScriptTestPoint P; P.X = 1; M[P] = 1; FScriptTestPoint Q; Q.X = 1;"
                   "FScriptTestPoint R; R.X = 2; return M.Contains(Q) && M[Q] == 1 && !M.Contains(R);"},
        {"script class", "map<Key, int> M; Key A; A.V = 3; M[A] = 8; Key B; B.V = 3; return M.Contains(B) && M[B] == 8 && M.Num() == 1;"},
        {"copy", "map<int, int> A; A[1] = 1; map<int, int> B = A; B[1] = 2; B[2] = 3; A = A; return A[1] == 1 && A.Num() == 1 && B.Num() == 2;"},
        {"empty", "map<int, FString> M; M[1] = \"a\"; M.Empty(); return M.IsEmpty() && !M.Contains(1);"},
    };
    for (const FCase& Case : Cases)
    {
        const std::string Source = std::string("class Key { int V; bool opEquals(const Key&in O) const { return V == O.V; } }\n"
                                               "bool Check() { ") + Case.Source + " }\n"
                                   "void main() { ScriptTestLibrary::GetCounter().bFlag = Check(); }\n";
        Counter->bFlag = false;
        EXPECT_TRUE(Run(Source.c_str())) << Case.Name;
        EXPECT_TRUE(Counter->bFlag) << Case.Name;
    }
}

// Misuse of a map is a reported error, never a crash.
TEST_F(ScriptHostTest, MapMisuseIsReported)
{
    struct FCase
    {
        const char* Source;
        const char* Expected;
    } Cases[] = {
        {"int Read(const map<int, int>&in M) { return M[3]; }\nvoid main() { map<int, int> M; Read(M); }", "Key not found in the map"},
        {"void main() { map<int, int> M; M[1] = 1; M.GetKey(1); }", "Index out of the map's range"},
        {"class NoCompare { int V; }\nvoid main() { map<NoCompare, int> M; }", "The key type of a map needs opEquals or opCmp"},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Run(Case.Source, "Map.as")) << Case.Source;
        EXPECT_TRUE(Capture.Contains(Case.Expected, ELogVerbosity::Error)) << Case.Source;
    }
}

// What scripts do not see: properties without the script-visible flag, functions not marked
// callable, and writes to read-only properties are compile errors that name the line.
TEST_F(ScriptHostTest, ScriptsSeeOnlyWhatTheReflectionExposes)
{
    struct FCase
    {
        const char* Body;
        const char* Expected;
    } Cases[] = {
        {"void main() { ScriptTestLibrary::GetCounter().Hidden = 1; }", "Hidden"},
        {"void main() { ScriptTestLibrary::GetCounter().VirtualAdd(1, 2); }", "VirtualAdd"},
        {"void main() { ScriptTestLibrary::GetCounter().Limit = 1; }", "no set accessor"},
        {"void main() { ScriptTestLibrary::GetCounter().FixedPoint.X = 1; }", "read-only"},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Run(Case.Body, "Visible.as")) << Case.Body;
        EXPECT_TRUE(Capture.Contains(TEXT("Visible.as(1,"), ELogVerbosity::Error)) << Case.Body;
        EXPECT_TRUE(Capture.Contains(Case.Expected, ELogVerbosity::Error)) << Case.Body;
        EXPECT_FALSE(Host.HasModule(TEXT("Test")));
    }
    EXPECT_EQ(Counter->Limit, 10);
    EXPECT_EQ(Counter->Hidden, 7);
    EXPECT_EQ(Counter->FixedPoint.X, 0);
}

// Failures while running are logged with the file and line and end the call; the host goes on.
TEST_F(ScriptHostTest, RunTimeErrorsAreReportedWithFileAndLine)
{
    struct FCase
    {
        const char* Source;
        const char* Expected;
    } Cases[] = {
        {"void main()\n{\n    UScriptTestCounter@ Nobody;\n    Nobody.Bump();\n}\n", "Failing.as(4): exception in void main(): Null pointer access"},
        {"void main()\n{\n    int Zero = 0;\n    int X = 1 / Zero;\n}\n", "Failing.as(4): exception in void main(): Divide by zero"},
        {"void main()\n{\n    array<int> A;\n    A[3] = 1;\n}\n", "Failing.as(4): exception in void main(): Index out of bounds"},
        {"void main()\n{\n    int N = 0;\n    while (true) { N++; }\n}\n", "ran longer than the time limit"},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Run(Case.Source, "Failing.as")) << Case.Source;
        EXPECT_TRUE(Capture.Contains(Case.Expected, ELogVerbosity::Error)) << Case.Source;
    }
    // Still usable.
    EXPECT_TRUE(Run("void main() { ScriptTestLibrary::GetCounter().Bump(); }"));
    EXPECT_EQ(Counter->Count, 1);
}

TEST_F(ScriptHostTest, HandlesReadAsInvalidOnceTheirObjectIsGone)
{
    UScriptTestCounter* Doomed = NewObject<UScriptTestCounter>(GetTransientPackage(), TEXT("Doomed"));
    Counter->Other = Doomed;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Keep"), TEXT("Keep.as"), R"(
        UScriptTestCounter@ Kept;
        void Take() { @Kept = ScriptTestLibrary::GetCounter().Other; }
        void Check() { ScriptTestLibrary::GetCounter().bFlag = Kept.IsValid() || IsValid(Kept); }
        void Touch() { Kept.Bump(); }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Keep"), TEXT("void Take()")));
    ASSERT_TRUE(Host.CallFunction(TEXT("Keep"), TEXT("void Check()")));
    EXPECT_TRUE(Counter->bFlag);

    // The script's handle does not keep the object: the collector takes it and clears Other.
    Doomed->MarkAsGarbage();
    CollectGarbage();
    EXPECT_EQ(Counter->Other, nullptr);
    ASSERT_TRUE(Host.CallFunction(TEXT("Keep"), TEXT("void Check()")));
    EXPECT_FALSE(Counter->bFlag);
    FLogCapture Capture;
    EXPECT_FALSE(Host.CallFunction(TEXT("Keep"), TEXT("void Touch()")));
    EXPECT_TRUE(Capture.Contains(TEXT("Keep.as(5): exception in void Touch(): Null handle"), ELogVerbosity::Error));
}

// A folder loads module by module: one that does not compile is reported and left out, the
// others load and run their OnLoad; a reload takes the files as they are now.
TEST_F(ScriptHostTest, FolderModulesLoadIndependently)
{
    const FScratchFolder Scratch("Folder");
    const std::filesystem::path& Folder = Scratch.Path;
    WriteFile(Folder / "Good.as", "void OnLoad() { ScriptTestLibrary::GetCounter().Count += 1; }\n");
    WriteFile(Folder / "Sub" / "Also.as", "void OnLoad() { ScriptTestLibrary::GetCounter().Count += 10; }\n");
    WriteFile(Folder / "Broken.as", "void OnLoad()\n{\n    int X = ;\n}\n");
    WriteFile(Folder / "NotAScript.txt", "void OnLoad() { ScriptTestLibrary::GetCounter().Count += 100; }\n");

    FLogCapture Capture;
    EXPECT_EQ(Host.LoadFolder(FString(Folder.string())), 2);
    EXPECT_EQ(Counter->Count, 11);
    EXPECT_TRUE(Capture.Contains(FString((Folder / "Broken.as").string()) + TEXT("(3,"), ELogVerbosity::Error));
    EXPECT_TRUE(Host.HasModule(TEXT("Good")));
    EXPECT_TRUE(Host.HasModule(TEXT("Sub/Also")));
    EXPECT_FALSE(Host.HasModule(TEXT("Broken")));

    WriteFile(Folder / "Broken.as", "void OnLoad() { ScriptTestLibrary::GetCounter().Count += 1000; }\n");
    EXPECT_EQ(Host.ReloadFolder(), 3);
    EXPECT_EQ(Counter->Count, 1022);
}

// A later hook of the folder's modules runs in each module that has it, and only in those; a
// module loaded on its own is not of the folder.
TEST_F(ScriptHostTest, AFolderFunctionRunsInEveryFolderModuleThatHasIt)
{
    const FScratchFolder Scratch("Hooks");
    const std::filesystem::path& Folder = Scratch.Path;
    WriteFile(Folder / "A.as", "void OnWorldCreated() { ScriptTestLibrary::GetCounter().Count += 1; }\n");
    WriteFile(Folder / "B.as", "void OnLoad() {}\n");
    WriteFile(Folder / "C.as", "void OnWorldCreated() { ScriptTestLibrary::GetCounter().Count += 10; }\n");
    WriteFile(Folder / "D.as", "void OnWorldCreated() { array<int> None; None[3] = 1; }\n");
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Apart"), TEXT("Apart.as"), TEXT("void OnWorldCreated() { ScriptTestLibrary::GetCounter().Count += 100; }")));
    EXPECT_EQ(Host.CallFolderFunction(TEXT("void OnWorldCreated()")), 0) << "no folder loaded yet";
    EXPECT_EQ(Counter->Count, 0);

    ASSERT_EQ(Host.LoadFolder(FString(Folder.string())), 4);
    EXPECT_EQ(Counter->Count, 0) << "the hook waits to be called";
    FLogCapture Capture;
    EXPECT_EQ(Host.CallFolderFunction(TEXT("void OnWorldCreated()")), 2) << "the one that fails does not count";
    EXPECT_EQ(Counter->Count, 11);
    EXPECT_GE(Capture.Count(ELogVerbosity::Error), 1);
}

TEST_F(ScriptHostTest, RunFileRunsMainAndRefusesWhatIsNoScript)
{
    const FScratchFolder Scratch("Run");
    const std::filesystem::path& Folder = Scratch.Path;
    WriteFile(Folder / "Tool.as", "void main() { ScriptTestLibrary::GetCounter().Count = 5; }\n");
    WriteFile(Folder / "NoMain.as", "void Other() {}\n");
    WriteFile(Folder / "Tool.txt", "void main() {}\n");
    EXPECT_TRUE(Host.RunFile(FString((Folder / "Tool.as").string())));
    EXPECT_EQ(Counter->Count, 5);
    EXPECT_FALSE(Host.HasModule(FString(TEXT("Run:")) + FString((Folder / "Tool.as").string())));

    const std::string Refused[] = {"", (Folder / "Missing.as").string(), (Folder / "Tool.txt").string(), (Folder / "NoMain.as").string(),
                                   Folder.string(), (Folder / "Bad|Name.as").string()};
    for (const std::string& Path : Refused)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Host.RunFile(FString(Path))) << Path;
        EXPECT_GE(Capture.Count(ELogVerbosity::Error), 1) << Path;
    }
}

// Scripts get no file or process access of their own.
TEST_F(ScriptHostTest, ScriptsHaveNoFileOrProcessAccess)
{
    const char* Sources[] = {
        "void main() { file f; }",
        "void main() { filesystem fs; }",
        "void main() { system(\"ls\"); }",
    };
    for (const char* Source : Sources)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Run(Source)) << Source;
    }
}

// The time limit holds for a loop of slow statements: the clock is read at every statement, so the
// run stops after the statement that crossed the limit, not hundreds of statements later.
TEST_F(ScriptHostTest, TheTimeLimitStopsALoopOfSlowStatements)
{
    UScriptTestLibrary::Naps = 0;
    FLogCapture Capture;
    EXPECT_FALSE(Run("void main()\n{\n    while (true) ScriptTestLibrary::Nap(10);\n}\n", "Slow.as"));
    EXPECT_TRUE(Capture.Contains(TEXT("ran longer than the time limit"), ELogVerbosity::Error));
    // 50 ms of 10 ms naps: a handful, however slow the machine.
    EXPECT_GE(UScriptTestLibrary::Naps, 1);
    EXPECT_LE(UScriptTestLibrary::Naps, 20);
}

// A host's scripts hold at most its memory limit: a run that grows past it stops with a clear error
// (many small allocations, one large one, a string doubled), what it held is given back, and the
// host goes on.
TEST_F(ScriptHostTest, TheMemoryLimitStopsAScriptThatGrowsWithoutEnd)
{
    Host.SetMemoryLimitBytes(std::size_t(16) << 20);
    Host.SetTimeLimitSeconds(20.0);
    const std::size_t UsedBefore = Host.GetMemoryUsedBytes();
    struct FCase
    {
        const char* Name;
        const char* Source;
    } Cases[] = {
        {"many arrays", "void main() { array<array<int>> All; while (true) { array<int> Part; Part.resize(4096); All.insertLast(Part); } }"},
        {"one array", "void main() { array<int> All; All.resize(100000000); }"},
        {"a string", "void main() { FString S = \"gnome\"; while (true) S += S; }"},
    };
    for (const FCase& Case : Cases)
    {
        FLogCapture Capture;
        EXPECT_FALSE(Run(Case.Source, "Greedy.as")) << Case.Name;
        EXPECT_TRUE(Capture.Contains(TEXT("used more than the memory limit of 16 MB"), ELogVerbosity::Error)) << Case.Name;
        EXPECT_LE(Host.GetMemoryUsedBytes(), UsedBefore + (std::size_t(1) << 20)) << Case.Name;
    }
    EXPECT_TRUE(Run("void main() { array<int> Some; Some.resize(1000); ScriptTestLibrary::GetCounter().Count = Some.length(); }"));
    EXPECT_EQ(Counter->Count, 1000);
}

// Strings count against the memory limit as the scripts' other allocations do: held in an array, kept
// as members, made by concatenation, each copy is charged while it lives (64 copies of a 1 MB string
// are past a 16 MB limit), and given back when it goes; the same work on fewer copies runs.
TEST_F(ScriptHostTest, StringsAScriptHoldsCountAgainstTheMemoryLimit)
{
    Host.SetMemoryLimitBytes(std::size_t(16) << 20);
    Host.SetTimeLimitSeconds(20.0);
    const std::size_t UsedBefore = Host.GetMemoryUsedBytes();
    const std::string Megabyte = "FString Big = \"gnome-gnome-gnome!\"; while (Big.Len() < 1048576) Big += Big;";
    struct FCase
    {
        const char* Name;
        const char* Keep;
    } Cases[] = {
        {"copies held in an array", "array<FString> Held; for (int I = 0; I < Copies; ++I) Held.insertLast(Big);"},
        {"copies held as members", "array<FHolder@> Held; for (int I = 0; I < Copies; ++I) { FHolder H; H.Text = Big; Held.insertLast(H); }"},
        {"copies made by a copy", "array<FHolder@> Held; for (int I = 0; I < Copies; ++I) { FHolder H(Big); Held.insertLast(H); }"},
        {"concatenations held", "array<FString> Held; for (int I = 0; I < Copies; ++I) Held.insertLast(Big + \"!\");"},
    };
    for (const FCase& Case : Cases)
    {
        for (const int32 Copies : {64, 6})
        {
            std::string Source = "class FHolder { FString Text; FHolder() {} FHolder(const FString&in T) { Text = T; } }\n";
            Source.append("void main() { int Copies = ").append(std::to_string(Copies)).append("; ").append(Megabyte).append(" ");
            Source.append(Case.Keep).append(" ScriptTestLibrary::GetCounter().Count = Copies; }");
            FLogCapture Capture;
            Counter->Count = 0;
            const bool bRan = Run(Source.c_str(), "Strings.as");
            EXPECT_EQ(bRan, Copies == 6) << Case.Name << ", " << Copies << " copies";
            EXPECT_EQ(Capture.Contains(TEXT("used more than the memory limit of 16 MB"), ELogVerbosity::Error), Copies == 64)
                << Case.Name << ", " << Copies << " copies";
            EXPECT_EQ(Counter->Count, bRan ? Copies : 0) << Case.Name;
            Host.DiscardModule(TEXT("Test"));
            EXPECT_LE(Host.GetMemoryUsedBytes(), UsedBefore + (std::size_t(1) << 20)) << Case.Name << ", " << Copies << " copies";
        }
    }
}

// Scripts cannot hold a reference into a container across a change of the container: their own
// functions take no "&inout" values; a reflected function's in/out argument is copied in and back.
TEST_F(ScriptHostTest, InOutReferencesCannotOutliveTheirContainer)
{
    FLogCapture Capture;
    EXPECT_FALSE(Run("void Shrink(array<int>& A, int& X) { A.resize(0); X = 5; }\n"
                     "void main() { array<int> A = {1, 2, 3}; Shrink(A, A[1]); }\n",
                     "Dangling.as"));
    EXPECT_TRUE(Capture.Contains(TEXT("Dangling.as(1,"), ELogVerbosity::Error));
    EXPECT_FALSE(Host.HasModule(TEXT("Test")));
}

// A reach table compiles when every entry is reachable; an entry that is not fails it, and the
// error names the entry's line.
TEST_F(ScriptHostTest, AReachTableFailsOnTheEntryScriptsCannotReach)
{
    const FScriptReachEntry Reachable[] = {
        {"UScriptTestCounter", "Self.Bump();"},
        {"UScriptTestCounter", "int V = Self.Limit;"},
        {"UScriptTestCounter", "Self.Count = 2;"},
        {"FScriptTestPoint", "int X = Self.X;"},
    };
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("Reach"), Reachable));
    EXPECT_FALSE(Host.HasModule(TEXT("Reach")));

    const FScriptReachEntry WithHidden[] = {
        {"UScriptTestCounter", "Self.Bump();"},
        {"UScriptTestCounter", "int V = Self.Hidden;"},
    };
    FLogCapture Capture;
    EXPECT_FALSE(CompileScriptReach(Host, TEXT("Reach"), WithHidden));
    EXPECT_TRUE(Capture.Contains(TEXT("Reach.as(2,"), ELogVerbosity::Error));
    EXPECT_FALSE(Capture.Contains(TEXT("Reach.as(1,"), ELogVerbosity::Error));
}

// A reload in which every file compiles is announced once, with the host; one that leaves a file
// out is not, and the next clean one is again.
TEST_F(ScriptHostTest, AnAcceptedReloadIsAnnounced)
{
    const FScratchFolder Scratch("Announced");
    const std::filesystem::path& Folder = Scratch.Path;
    WriteFile(Folder / "One.as", "void OnLoad() {}\n");
    WriteFile(Folder / "Two.as", "void OnLoad() {}\n");
    int32 Announced = 0;
    const FScriptHost* AnnouncedBy = nullptr;
    const FDelegateHandle Handle = FScriptHost::OnReloadAccepted().AddLambda([&](FScriptHost& By) {
        ++Announced;
        AnnouncedBy = &By;
    });

    ASSERT_EQ(Host.LoadFolder(FString(Folder.string())), 2);
    EXPECT_EQ(Announced, 0) << "a first load is no reload";
    EXPECT_EQ(Host.ReloadFolder(), 2);
    EXPECT_EQ(Announced, 1);
    EXPECT_EQ(AnnouncedBy, &Host);

    WriteFile(Folder / "Two.as", "void OnLoad() { int X = ; }\n");
    {
        FLogCapture Capture;
        EXPECT_EQ(Host.ReloadFolder(), 1);
        EXPECT_TRUE(Capture.Contains(TEXT("Script reload not accepted: 1 of 2 script files compiled"), ELogVerbosity::Warning));
    }
    EXPECT_EQ(Announced, 1);

    WriteFile(Folder / "Two.as", "void OnLoad() {}\n");
    EXPECT_EQ(Host.ReloadFolder(), 2);
    EXPECT_EQ(Announced, 2);
    FScriptHost::OnReloadAccepted().Remove(Handle);
}

// Scripts make objects of the classes they name; what they may not make raises an exception at
// the script's line and gives null.
TEST_F(ScriptHostTest, ScriptsMakeObjectsOfTheClassesTheyName)
{
    EXPECT_TRUE(Run(R"(
        void main()
        {
            UClass@ Class = ScriptTestCounter::StaticClass();
            UScriptTestCounter@ Made = cast<UScriptTestCounter>(NewObject(ScriptTestLibrary::GetCounter(), Class));
            if (Made is null) { Error("not made"); return; }
            Made.Count = 5;
            if (Made.Add(Made.Count, 1) != 6) Error("not usable");
            if (Made.GetName() == ScriptTestLibrary::GetCounter().GetName()) Error("not a new object");
            UScriptTestCounter@ Loose = cast<UScriptTestCounter>(NewObject(null, Class));
            if (Loose is null || Loose is Made) Error("no second object");
        }
    )"));

    const struct
    {
        const char* Call;
        const char* Message;
    } Refused[] = {
        {"NewObject(null, null)", "NewObject: no class"},
        {"NewObject(null, Class::StaticClass())", "NewObject: the class is part of the reflection (Class)"},
        {"NewObject(null, Package::StaticClass())", "NewObject: the class is part of the reflection (Package)"},
    };
    for (const auto& Case : Refused)
    {
        SCOPED_TRACE(Case.Call);
        FLogCapture Capture;
        const std::string Source = std::string("void main()\n{\n    UObject@ Made = ") + Case.Call + ";\n}\n";
        EXPECT_FALSE(Run(Source.c_str()));
        EXPECT_TRUE(Capture.Contains(TEXT("Test.as(3)"), ELogVerbosity::Error));
        EXPECT_TRUE(Capture.Contains(Case.Message, ELogVerbosity::Error));
    }
}
