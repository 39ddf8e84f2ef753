/*
 * Isolates a test from the process-wide console settings, configuration and saved-data directory.
 * Both classes work by scope: the constructor remembers the current state, the destructor restores
 * it.
 */
#include "ConsoleTestSettings.h"

#include "Misc/ConfigCacheIni.h"
#include "Misc/Paths.h"
#include "RZ_ConsoleEditorSettings.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <unistd.h>

void CopyConsoleSettings(URZ_ConsoleEditorSettings& To, const URZ_ConsoleEditorSettings& From)
{
    for (TFieldIterator<FProperty> It(URZ_ConsoleEditorSettings::StaticClass()); It; ++It)
    {
        // Properties without the config flag are skipped and keep the target's own values.
        if (It->HasAnyPropertyFlags(CPF_Config)) It->CopyCompleteValue_InContainer(&To, &From);
    }
    // Kept in the configuration as a chord text of its own, not as a property.
    To.ConsoleShortcut = From.ConsoleShortcut;
}

FTwSavedConsoleSettings::FTwSavedConsoleSettings() : Saved(NewObject<URZ_ConsoleEditorSettings>())
{
    Saved->AddToRoot();
    CopyConsoleSettings(*Saved, *URZ_ConsoleEditorSettings::Get());
}

FTwSavedConsoleSettings::~FTwSavedConsoleSettings()
{
    CopyConsoleSettings(*URZ_ConsoleEditorSettings::Get(), *Saved);
    Saved->RemoveFromRoot();
}

FTwConsoleTestFolder::FTwConsoleTestFolder(const char* Prefix)
{
    const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite's name is not part of the path, so tests of the same name in one process share it;
    // clearing it first drops anything left there.
    Root = std::filesystem::temp_directory_path() / (Prefix + std::to_string(::getpid()) + "_" + (Info ? Info->name() : "none"));
    std::filesystem::remove_all(Root);
    std::filesystem::create_directories(Root / "Config");
    std::filesystem::create_directories(Root / "Saved" / "Config");
    // Has to be read before the next line replaces it, as the destructor restores this value.
    PreviousSavedDir = FPaths::ProjectSavedDir();
    FPaths::SetProjectSavedDir(UTF8_TO_TCHAR((Root / "Saved").string().c_str()));
    GConfig->Reset();
    GConfig->SetConfigDirectories(Dir("Config"), Dir("Saved/Config"));
}

FTwConsoleTestFolder::~FTwConsoleTestFolder()
{
    GConfig->Reset();
    GConfig->SetConfigDirectories(FString(), FString());
    FPaths::SetProjectSavedDir(PreviousSavedDir);
    std::error_code Ignored;
    // The error_code overload reports a failed removal instead of throwing, which would end the
    // process from a destructor.
    std::filesystem::remove_all(Root, Ignored);
}

FString FTwConsoleTestFolder::Dir(const char* Sub) const
{
    // Sub must be relative, because joining an absolute path would discard Root.
    return FString((Root / Sub).string().c_str()) + TEXT("/");
}
