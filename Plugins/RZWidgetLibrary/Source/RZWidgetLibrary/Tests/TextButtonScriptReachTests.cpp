// What scripts reach of the text button base: its text and style refresh.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The label and the style refresh scripts call, and the event a script class overrides to restyle.
const FScriptNameEntry TextButtonNames[] = {
    {"URZ_CommonTextButtonBase", "SetText", EScriptName::Function},
    {"URZ_CommonTextButtonBase", "RefreshTextStyle", EScriptName::Function},
    {"URZ_CommonTextButtonBase", "ReceiveApplyTextStyle", EScriptName::Override},
};
const FScriptReachEntry TextButtonReach[] = {
    {"URZ_CommonTextButtonBase", "Self.SetText(FText(\"Play\")); Self.RefreshTextStyle();"},
};
}

TEST(TextButtonScripts, EveryNameTheTextButtonGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(TextButtonNames), TArray<FString>());
}

TEST(TextButtonScripts, EveryNameTheTextButtonGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("TextButtonReach"), TextButtonReach));
}
