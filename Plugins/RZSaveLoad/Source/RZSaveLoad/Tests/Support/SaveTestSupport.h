#pragma once

#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/Paths.h"
#include "RZ_SaveSettings.h"
#include "RZ_SaveSubsystem.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace SaveTestSupport
{
// Every test of this executable saves under a folder of its own: the first call in a test makes it,
// empty, and points the project's saved-data folder at it; the previous test's folder goes then, and
// the last one when the executable ends.
inline const std::filesystem::path& TemporarySavedDir()
{
    struct FFolder
    {
        std::filesystem::path Path;
        std::string Test;
        int Count = 0;
        void Remove()
        {
            std::error_code Ignored;
            if (!Path.empty()) std::filesystem::remove_all(Path, Ignored);
        }
        ~FFolder() { Remove(); }
    };
    static FFolder Folder;
    const ::testing::TestInfo* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string Test = Info ? std::string(Info->test_suite_name()) + "." + Info->name() : std::string();
    if (Folder.Path.empty() || Test != Folder.Test)
    {
        Folder.Remove();
        Folder.Test = Test;
        Folder.Path = std::filesystem::temp_directory_path() /
                      ("tw_saveb_" + std::to_string(static_cast<long long>(::getpid())) + "_" + std::to_string(++Folder.Count));
        std::filesystem::remove_all(Folder.Path);
        std::filesystem::create_directories(Folder.Path);
        FPaths::SetProjectSavedDir(FString(Folder.Path.string().c_str()) + TEXT("/"));
    }
    return Folder.Path;
}

// The save settings' default object listing Classes (no handlers) while it lives; the earlier
// configuration comes back afterwards.
class FScopedSaveClasses
{
public:
    explicit FScopedSaveClasses(std::initializer_list<FSaveLoadHandlerInfo> Entries)
    {
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        Saved = Settings->ClassesToSave;
        Settings->ClassesToSave.Empty();
        for (const FSaveLoadHandlerInfo& Entry : Entries) Settings->ClassesToSave.Add(Entry);
        Settings->RebuildHandlerTable();
    }
    ~FScopedSaveClasses()
    {
        URZ_SaveSettings* Settings = GetMutableDefault<URZ_SaveSettings>();
        Settings->ClassesToSave = Saved;
        Settings->RebuildHandlerTable();
    }
    FScopedSaveClasses(const FScopedSaveClasses&) = delete;
    FScopedSaveClasses& operator=(const FScopedSaveClasses&) = delete;

private:
    TSet<FSaveLoadHandlerInfo> Saved;
};

inline FSaveLoadHandlerInfo Entry(UClass* Class, UClass* Handler = nullptr)
{
    FSaveLoadHandlerInfo Info;
    Info.Class = Class;
    if (Handler) Info.Handler = Handler;
    return Info;
}

// A running engine (with its save subsystem) for one test.
class FSaveEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TemporarySavedDir();
        ASSERT_TRUE(Loop.Init({}));
        Subsystem = URZ_SaveSubsystem::Get();
        ASSERT_NE(Subsystem, nullptr);
    }
    void TearDown() override
    {
        Subsystem = nullptr;
        Loop.Exit();
    }
    UWorld* GetWorld() const { return Loop.GetWorld(); }

    FEngineLoop Loop;
    URZ_SaveSubsystem* Subsystem = nullptr;
};
}
