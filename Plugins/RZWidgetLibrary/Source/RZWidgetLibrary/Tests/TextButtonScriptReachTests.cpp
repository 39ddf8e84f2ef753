// What scripts reach of the text button base: its text and style refresh.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
const FScriptReachEntry TextButtonReach[] = {
    {"URZ_CommonTextButtonBase", "Self.SetText(FText(\"Play\")); Self.RefreshTextStyle();"},
};
}

TEST(TextButtonScripts, EveryNameTheTextButtonGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("TextButtonReach"), TextButtonReach));
}
