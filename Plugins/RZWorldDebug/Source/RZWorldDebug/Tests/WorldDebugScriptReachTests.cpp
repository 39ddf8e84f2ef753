// What scripts reach of the world debugger: the preprocessor define "RZ_WORLD_DEBUG", present once
// the module has started. A script whose other branch does not compile proves which branch was taken.

#include "AngelscriptSettings.h"
#include "RZWorldDebugModule.h"
#include "ScriptHost.h"

#include <gtest/gtest.h>

TEST(WorldDebugScripts, TheModulesDefineChoosesTheScriptsDebuggerBranch)
{
    const TCHAR* Source = TEXT("#if RZ_WORLD_DEBUG\nint WorldDebugOn = 1;\n#else\nint WorldDebugOn = undefined_name;\n#endif\n");
    UAngelscriptSettings* Settings = GetMutableDefault<UAngelscriptSettings>();
    const TArray<FString> Saved = Settings->PreprocessorFlags;
    Settings->RemovePreprocessorFlag(FRZWorldDebugModule::ScriptDefine);
    {
        FScriptHost Host;
        EXPECT_FALSE(Host.LoadModuleSource(TEXT("WorldDebugOff"), TEXT("WorldDebugOff.as"), Source)) << "the control: without the define";
    }
    FRZWorldDebugModule Module;
    Module.StartupModule();
    {
        FScriptHost Host;
        EXPECT_TRUE(Host.LoadModuleSource(TEXT("WorldDebugOn"), TEXT("WorldDebugOn.as"), Source));
    }
    Module.ShutdownModule();
    Settings->PreprocessorFlags = Saved;
}
