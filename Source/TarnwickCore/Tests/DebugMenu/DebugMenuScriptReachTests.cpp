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
constexpr const char* Data = "FDebugData";
const FScriptReachEntry DebugMenuReach[] = {
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsVoid(Self, FText(\"Go\")); int Id = B.Id;"},
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsToggle(Self, FText(\"On\"), true); bool V = B.bValue;"},
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsFloat(Self, FText(\"Scale\")); float F = B.FValue;"},
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsInt(Self, FText(\"Count\")); int I = B.IValue;"},
    {Data, "FDebugButtonData B = TarnwickDebugMenuFunctionLibrary::AddButtonAsGameplayTag(Self, FText(\"Tag\"), FGameplayTag()); FGameplayTag T = B.TagValue;"},
    {Data, "FTitleWithParagraph P = TarnwickDebugMenuFunctionLibrary::GetTitleWithParagraph(FText(\"Title\")); TarnwickDebugMenuFunctionLibrary::AddTitleWithParagraph(Self, P);"},
    {Data, "TarnwickDebugMenuFunctionLibrary::AddParagraph(Self, FText(\"Line\")); int N = Self.TitlesWithParagraphs[0].Paragraphs.length();"},
    {Data, "FText T = TarnwickDebugMenuFunctionLibrary::SanitizeFloatToText(1.5f, 1); Self.Headline = T;"},
    {Data, "TarnwickDebugMenuFunctionLibrary::AddDebugContext(null, null); TarnwickDebugMenuFunctionLibrary::RemoveDebugContext(null, null);"},
    {Data, "TarnwickPerformanceDebugMenu::TryStartTimer(FName(\"Step\"), FName(\"Nav\")); double Ms = TarnwickPerformanceDebugMenu::TryStopTimer(FName(\"Step\"), FName(\"Nav\"));"},
};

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

class FDebugMenuScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
        UTarnwickPerformanceDebugMenu::Clock = [this] { return Now; };
    }
    void TearDown() override
    {
        UTarnwickPerformanceDebugMenu::Clock = nullptr;
        UTarnwickPerformanceDebugMenu::ClearAllTimers();
    }
    double Now = 50.0;
};
}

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
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Page"), TEXT("Page.as"), PageScript));
    AngelScript::asIScriptModule* Module = Host.GetEngine()->GetModule("Page", AngelScript::asGM_ONLY_IF_EXISTS);
    ASSERT_NE(Module, nullptr);
    const auto Call = [&](const char* Decl, auto Read) {
        AngelScript::asIScriptFunction* Function = Module->GetFunctionByDecl(Decl);
        AngelScript::asIScriptContext* Context = Host.AcquireContext();
        const bool bRan = Function && Context->Prepare(Function) >= 0 && Host.Execute(Context);
        const auto Result = bRan ? Read(Context) : decltype(Read(Context))(-1);
        Host.ReleaseContext(Context);
        return Result;
    };
    EXPECT_EQ(Call("int Fill()", [](AngelScript::asIScriptContext* C) { return static_cast<int32>(C->GetReturnDWord()); }), 21);
    EXPECT_EQ(Call("void Start()", [](AngelScript::asIScriptContext*) { return 0; }), 0);
    Now += 0.012;
    EXPECT_NEAR(Call("double Stop()", [](AngelScript::asIScriptContext* C) { return C->GetReturnDouble(); }), 12.0, 1e-6);
}
