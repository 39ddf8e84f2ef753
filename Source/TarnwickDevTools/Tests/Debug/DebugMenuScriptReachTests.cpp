// What scripts reach of the debug menu's game side: the component's page, the page's calls and the
// level component's two events. A script level page fills its debug page and hears its button.

#include "Debug/TarnwickDebugMenuComponent.h"
#include "Debug/TarnwickLevelComponent.h"
#include "Debug/TarnwickUWDebugMenuPage.h"
#include "DebugMenu/TarnwickDebugData.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// The component's page scripts read, the page's visibility toggle and the level component's two
// events a script class overrides.
const FScriptNameEntry DevToolsNames[] = {
    {"UTarnwickDebugMenuComponent", "DebugMenuPage", EScriptName::Property},
    {"UTarnwickUWDebugMenuPage", "ToggleDebugMenuVisibility", EScriptName::Function},
    {"UTarnwickLevelComponent", "ReceiveGetDebugData", EScriptName::Override},
    {"UTarnwickLevelComponent", "ReceiveOnDebugMenuButtonPressed", EScriptName::Override},
};
const FScriptReachEntry DebugMenuReach[] = {
    {"UTarnwickDebugMenuComponent", "UTarnwickUWDebugMenuPage@ Page = Self.DebugMenuPage;"},
    {"UTarnwickUWDebugMenuPage", "Self.ToggleDebugMenuVisibility(); Self.ClearPage(); bool B = Self.IsInViewport();"},
};

const char* const LevelPageScript = R"(
int Pressed = 0;

class UScriptLevelPage : UTarnwickLevelComponent
{
    void ReceiveGetDebugData(FDebugData&out DebugData) override
    {
        DebugData.Headline = FText("Weather");
        TarnwickDebugMenuFunctionLibrary::AddButtonAsToggle(DebugData, FText("Rain"), true);
    }
    void ReceiveOnDebugMenuButtonPressed(const FDebugButtonData&in Button) override
    {
        if (Button.bValue) Pressed += 1;
    }
}

int Count() { return Pressed; }
)";
}

TEST(DebugMenuScripts, EveryNameTheDebugMenuGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(DevToolsNames), TArray<FString>());
}

TEST(DebugMenuScripts, EveryNameTheDebugMenuGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("DebugMenuReach"), DebugMenuReach));
}

// The page the menu asks for is the script's; the pressed button reaches the script.
TEST(DebugMenuScripts, AScriptLevelPageFillsItsPageAndHearsItsButton)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("LevelPage"), TEXT("LevelPage.as"), LevelPageScript));
    UClass* PageClass = Host.FindScriptClass(TEXT("UScriptLevelPage"));
    ASSERT_NE(PageClass, nullptr);
    UTarnwickLevelComponent* Page = NewObject<UTarnwickLevelComponent>(GetTransientPackage(), PageClass);
    ASSERT_NE(Page, nullptr);
    Page->AddToRoot();

    const FDebugData Data = Page->GetDebugData();
    EXPECT_EQ(Data.Headline.ToString(), FString(TEXT("Weather")));
    ASSERT_EQ(Data.DebugButtons.Num(), 1);
    EXPECT_TRUE(Data.DebugButtons[0].bValue);
    Page->OnDebugMenuButtonPressed(Data.DebugButtons[0]);

    const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("LevelPage"), "int Count()");
    EXPECT_EQ(Result, TOptional<int32>(1));
    Page->RemoveFromRoot();
}
