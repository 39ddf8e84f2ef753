// What scripts reach of the debug-menu library and the performance timers. A script fills a debug
// page and times a step on a hand-driven clock.

#include "DebugMenu/TarnwickDebugData.h"
#include "Performance/TarnwickPerformanceDebugMenu.h"
#include "ScriptHost.h"
#include "ScriptReach.h"

#include <angelscript.h>

#include <gtest/gtest.h>

namespace
{
// The cinematic sequence component, the significance level, the performance timers, the static
// mesh settings library and settings, the debug-menu library and its records (the button's text,
// tag category and kind flags stay native), in-world debug text and the navigation settings.
const FScriptNameEntry CoreNames[] = {
    {"URZ_CinematicSequenceComponent", "StartRecording", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "StopRecording", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "StartPlayback", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "StopPlayback", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "GetPlaybackProgress", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "GetRecordingDuration", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "HasRecording", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "IsPlaying", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "GetSequenceState", EScriptName::Function},
    {"URZ_CinematicSequenceComponent", "OnSequenceStateChanged", EScriptName::Event},
    {"UTarnwickSignificanceComponent", "SignificanceLevel", EScriptName::Property},
    {"UTarnwickPerformanceDebugMenu", "TryStartTimer", EScriptName::Function},
    {"UTarnwickPerformanceDebugMenu", "TryStopTimer", EScriptName::Function},
    {"URZ_StaticMeshFunctionLibrary", "ApplyStaticMeshActorSettings", EScriptName::Function},
    {"URZ_StaticMeshActorSettings", "DrawDistance", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "InstanceStartCullDistance", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "InstanceEndCullDistance", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "IsShadowCasting", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "SortTriangles", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "WorldPositionOffsetDisableDistance", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "UseWorldPositionSettingsOnCPD", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "FrostTileX", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "FrostTileY", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "FrostLocalValue", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "ColorTintDark", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "ColorTintLight", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "HighlightIntensity", EScriptName::Property},
    {"URZ_StaticMeshActorSettings", "AllowInteractionFocus", EScriptName::Property},
    {"URZ_FoliageStaticMeshActorSettings", "StemTint", EScriptName::Property},
    {"URZ_FoliageStaticMeshActorSettings", "StemGroundTint", EScriptName::Property},
    {"URZ_FoliageStaticMeshActorSettings", "StremGroundTintHeight", EScriptName::Property},
    {"URZ_FoliageStaticMeshActorSettings", "Senescence", EScriptName::Property},
    {"URZ_FoliageStaticMeshActorSettings", "EffectorPushMaxAngle", EScriptName::Property},
    {"UTarnwickDebugMenuFunctionLibrary", "AddButtonAsVoid", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "AddButtonAsToggle", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "AddButtonAsInt", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "AddButtonAsFloat", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "AddButtonAsGameplayTag", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "AddParagraph", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "AddTitleWithParagraph", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "GetTitleWithParagraph", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "SanitizeFloatToText", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "AddDebugContext", EScriptName::Function},
    {"UTarnwickDebugMenuFunctionLibrary", "RemoveDebugContext", EScriptName::Function},
    {"FDebugButtonData", "TagValue", EScriptName::Property},
    {"FDebugButtonData", "FValue", EScriptName::Property},
    {"FDebugButtonData", "Id", EScriptName::Property},
    {"FDebugButtonData", "IValue", EScriptName::Property},
    {"FDebugButtonData", "bValue", EScriptName::Property},
    {"FTitleWithParagraph", "Title", EScriptName::Property},
    {"FTitleWithParagraph", "Paragraphs", EScriptName::Property},
    {"FTitleWithParagraph", "CheatButtons", EScriptName::Property},
    {"FDebugData", "Headline", EScriptName::Property},
    {"FDebugData", "TitlesWithParagraphs", EScriptName::Property},
    {"FDebugData", "DebugButtons", EScriptName::Property},
    {"URZ_DebugTextInWorldSubsystem", "AddDebugTextInLocation", EScriptName::Function},
    {"URZ_DebugTextInWorldSubsystem", "AddDebugTextOnTopOfActor", EScriptName::Function},
    {"UTarnwickNavigationDeveloperSettings", "Get", EScriptName::Function},
};
// The type of Self in most rows below.
constexpr const char* Data = "FDebugData";
// Rows of a type for Self and the statements compiled with it. Results are stored in typed locals,
// as in int Id = B.Id, so a row covers the returned record and its field as well as the call. A
// name lookup alone would miss a wrong parameter list; these calls do not.
const FScriptReachEntry DebugMenuReach[] = {
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsVoid(Self, FText(\"Go\")); int Id = B.Id;"},
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsToggle(Self, FText(\"On\"), true); bool V = B.bValue;"},
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsFloat(Self, FText(\"Scale\")); float F = B.FValue;"},
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsInt(Self, FText(\"Count\")); int I = B.IValue;"},
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsGameplayTag(Self, FText(\"Tag\"), FGameplayTag()); FGameplayTag T = B.TagValue;"},
    {Data, "FTitleWithParagraph P = TarnwickDebugMenuFunctionLibrary::GetTitleWithParagraph(FText(\"Title\")); TarnwickDebugMenuFunctionLibrary::AddTitleWithParagraph(Self, P);"},
    {Data, "FText T = TarnwickDebugMenuFunctionLibrary::SanitizeFloatToText(1.5f, 1); Self.Headline = T;"},
    {Data, "TarnwickDebugMenuFunctionLibrary::AddDebugContext(null, null); TarnwickDebugMenuFunctionLibrary::RemoveDebugContext(null, null);"},
    {Data, "TarnwickDebugMenuFunctionLibrary::AddParagraph(Self, FText(\"Line\"));"},
    {"URZ_DebugTextInWorldSubsystem", "Self.AddDebugTextInLocation(null, null, FVector(), \"At\", FColor()); Self.AddDebugTextOnTopOfActor(null, null, \"Above\", FColor());"},
    {"UTarnwickSignificanceComponent", "ESignificanceLevel Level = Self.SignificanceLevel;"},
    {Data, "TarnwickPerformanceDebugMenu::TryStartTimer(FName(\"Step\"), FName(\"Nav\")); double Ms = TarnwickPerformanceDebugMenu::TryStopTimer(FName(\"Step\"), FName(\"Nav\"));"},
};

// Fill builds a page of two buttons and one section and packs the counts into one number: 2 * 10 +
// 1 = 21. It answers -2 if the second button lost the true it was made with. Start and Stop are
// separate functions so that the test can move the clock between them, and they must pass the same
// two names to mean the same timer.
const char* const PageScript = R"(
int Fill()
{
    FDebugData Page;
    TarnwickDebugMenuFunctionLibrary::AddButtonAsVoid(Page, FText("Reset"));
    TarnwickDebugMenuFunctionLibrary::AddButtonAsToggle(Page, FText("Fog"), true);
    TarnwickDebugMenuFunctionLibrary::AddTitleWithParagraph(Page, TarnwickDebugMenuFunctionLibrary::GetTitleWithParagraph(FText("Weather")));
    if (!Page.DebugButtons[1].bValue) return -2;
    return Page.DebugButtons.length() * 10 + Page.TitlesWithParagraphs.length();
}
void Start() { TarnwickPerformanceDebugMenu::TryStartTimer(FName("Step"), FName("Script")); }
double Stop() { return TarnwickPerformanceDebugMenu::TryStopTimer(FName("Step"), FName("Script")); }
)";

// Puts the performance timers on a clock the test moves by hand, so that a measured time is an
// exact expectation and not a matter of how fast the machine is. The timers and their clock are
// static and shared by the whole test program, which is why both ends of the test reset them.
class FDebugMenuScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops timers that an earlier test may have left running; their start times come from
        // another clock.
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
        // The lambda reads Now through this fixture, so moving Now is enough to move the clock. It
        // must not be called once the fixture is gone.
        UTarnwickPerformanceDebugMenu::Clock = [this] { return Now; };
    }
    void TearDown() override
    {
        // Takes out the lambda that points at this fixture before the fixture is destroyed; a
        // timer used by a later test would otherwise read a dead object.
        UTarnwickPerformanceDebugMenu::Clock = nullptr;
        // Timers started at hand-driven times would give meaningless durations on any other clock.
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
    }
    // In seconds, whereas TryStopTimer answers milliseconds: a step of 0.012 here is measured as
    // 12.
    double Now = 50.0;
};
}

// Looks names up without compiling a script: the answer is the list of entries not found, so an
// empty list is success. It covers components and settings that have no row in the compile table.
TEST(DebugMenuScripts, EveryNameTheCoreGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(CoreNames), TArray<FString>());
}

// Complements the lookup above by compiling real calls, which also checks parameters and the types
// of results.
TEST(DebugMenuScripts, EveryNameTheDebugMenuLibraryAndTimersGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("DebugMenuReach"), DebugMenuReach));
}

// The script's page keeps both buttons and the paragraph (the data goes in and out of each call),
// and its timer measures the 12 ms the clock moved.
TEST_F(FDebugMenuScriptTest, AScriptFillsADebugPageAndTimesAStep)
{
    FScriptHost Host;
    // The name Page given here is the one GetModule looks up next; if the source does not compile,
    // nothing after it can run, hence the ASSERT.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Page"), TEXT("Page.as"), PageScript));
    // With this flag a module that is missing gives null instead of a new empty one, so a wrong
    // name is caught by the next line.
    AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule("Page", AngelScript::asGM_ONLY_IF_EXISTS);
    ASSERT_NE(Module, nullptr);
    // Runs one script function by its declaration and takes its result with Read. The reader is
    // passed in because the context has a different getter for each return type, and the type Read
    // answers becomes the type of the whole call.
    const auto Call = [&](const char* Decl, auto Read) {
        AngelScript::asIScriptFunction* Function = Module->GetFunctionByDecl(Decl);
        AngelScript::asIScriptContext* Context = Host.AcquireContext();
        // The order guards each step: a declaration that is not found stops before Prepare, and a
        // Prepare that fails (a negative code) stops before Execute.
        const bool bRan = Function && Context->Prepare(Function) >= 0 && Host.Execute(Context);
        // Read has to come before ReleaseContext, since the return value is held by the context.
        // When the run failed, the answer is -1 in the reader's type, which differs from Fill's
        // own -2 and from every value expected below.
        const auto Result = bRan ? Read(Context) : decltype(Read(Context))(-1);
        // Reached on success and failure alike, so a failed call does not keep its context.
        Host.ReleaseContext(Context);
        return Result;
    };
    // GetReturnDWord answers an unsigned value; the cast brings back the sign, so a -2 from the
    // script is reported as -2.
    EXPECT_EQ(Call("int Fill()", [](AngelScript::asIScriptContext* C) { return static_cast<int32>(C->GetReturnDWord()); }), 21);
    // Start returns nothing, so its reader answers 0 merely to show that the function ran; a
    // failed call would give -1.
    EXPECT_EQ(Call("void Start()", [](AngelScript::asIScriptContext*) { return 0; }), 0);
    // The timer has to last from one script call to the next, as Start and Stop run in separately
    // acquired contexts.
    Now += 0.012;
    // Needs a tolerance, because 50.012 - 50.0 is not exactly 0.012 in a double.
    EXPECT_NEAR(Call("double Stop()", [](AngelScript::asIScriptContext* C) { return C->GetReturnDouble(); }), 12.0, 1e-6);
}

// A paragraph joins the last section of the page; a page without sections gets an untitled one
// first. The digits: sections of the empty page, its paragraphs, then the titled page's sections
// and the paragraphs of its last section.
TEST(DebugMenuScripts, AScriptsParagraphJoinsTheLastSection)
{
    // Uses no timer, so it runs without the fixture and its clock.
    FScriptHost Host;
    // The decimal packing works while each count is below 10. The check for -2 makes sure that the
    // paragraph did not go to section A, which the packed number alone would not show.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Paragraphs"), TEXT("Paragraphs.as"), R"(
        int Run()
        {
            FDebugData Empty;
            TarnwickDebugMenuFunctionLibrary::AddParagraph(Empty, FText("First"));
            TarnwickDebugMenuFunctionLibrary::AddParagraph(Empty, FText("Second"));
            FDebugData Titled;
            TarnwickDebugMenuFunctionLibrary::AddTitleWithParagraph(Titled, TarnwickDebugMenuFunctionLibrary::GetTitleWithParagraph(FText("A")));
            TarnwickDebugMenuFunctionLibrary::AddTitleWithParagraph(Titled, TarnwickDebugMenuFunctionLibrary::GetTitleWithParagraph(FText("B")));
            TarnwickDebugMenuFunctionLibrary::AddParagraph(Titled, FText("Under B"));
            if (Titled.TitlesWithParagraphs[0].Paragraphs.length() != 0) return -2;
            return Empty.TitlesWithParagraphs.length() * 1000 + Empty.TitlesWithParagraphs[0].Paragraphs.length() * 100 +
                   Titled.TitlesWithParagraphs.length() * 10 + Titled.TitlesWithParagraphs[1].Paragraphs.length();
        }
    )"));
    // 1221 reads as 1 section with 2 paragraphs on the empty page, then 2 sections on the titled
    // one with 1 paragraph under B. Comparing with an optional makes a run without a result fail
    // too, since an unset optional equals no number.
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Paragraphs"), "int Run()"), TOptional<int32>(1221));
}
