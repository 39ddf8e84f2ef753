// What scripts reach of the task runner: its queries and its all-finished announcement, heard by a
// script class while a list of tasks runs.

#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "RZTasksTestTypes.h"
#include "RZ_TasksSubsystem.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/UnrealType.h"

#include <string_view>

#include <gtest/gtest.h>

namespace
{
// The runner's three queries and the all-finished event scripts bind to. The accessor
// GetOnAllTasksFinished hands out the delegate by reference, which the script bindings cannot carry
// (a reflected function returns a copy), so scripts bind to the delegate itself.
const FScriptNameEntry TasksNames[] = {
    {"URZ_TasksSubsystem", "AreTasksCompleted", EScriptName::Function},
    {"URZ_TasksSubsystem", "GetRemainingTaskCount", EScriptName::Function},
    {"URZ_TasksSubsystem", "GetRunningTaskNames", EScriptName::Function},
    {"URZ_TasksSubsystem", "OnAllTasksFinished", EScriptName::Event},
};
const FScriptReachEntry TasksReach[] = {
    {"URZ_TasksSubsystem", "FRZ_TaskHandle H; bool B = Self.AreTasksCompleted(H); int N = Self.GetRemainingTaskCount(H);"},
    {"URZ_TasksSubsystem", "array<FName> Names; Self.GetRunningTaskNames(Names);"},
    {"URZ_TasksSubsystem", "Self.OnAllTasksFinished.AddUFunction(null, FName(\"X\"));"},
};

const char* const WatcherScript = R"(
class UTasksWatcher : UObject
{
    UPROPERTY() int Heard = 0;
    void AllFinished() { Heard += 1; }
}

void Watch(URZ_TasksSubsystem@ Tasks, UObject@ Watcher)
{
    Tasks.OnAllTasksFinished.AddUFunction(Watcher, FName("AllFinished"));
}

// The names are appended to what the array held.
int Running(URZ_TasksSubsystem@ Tasks, UObject@ Unused)
{
    array<FName> Names;
    Names.insertLast(FName("Earlier"));
    Tasks.GetRunningTaskNames(Names);
    if (Names.length() == 0 || Names[0] != FName("Earlier")) return -3;
    return Names.length() == 2 && Names[1] == FName("Gather") ? 1 : 0;
}
)";

// Runs a module function taking the subsystem and an object; its int result, or -1.
int32 Call(FScriptHost& Host, const char* Decl, UObject* Tasks, UObject* Other)
{
    if (std::string_view(Decl).starts_with("void ")) return RunScriptFunction(Host, TEXT("TasksWatch"), Decl, {Tasks, Other}) ? 0 : -1;
    return RunScriptIntFunction(Host, TEXT("TasksWatch"), Decl, {Tasks, Other}).Get(-1);
}
}

TEST(TasksScripts, EveryNameTheTaskRunnerGivesScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(TasksNames), TArray<FString>());
}

TEST(TasksScripts, EveryNameTheTaskRunnerGivesScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("TasksReach"), TasksReach));
}

// A script sees the running task's name and hears the list's end once.
TEST(TasksScripts, AScriptSeesTheRunningTaskAndHearsTheEnd)
{
    FEngineLoop Loop;
    ASSERT_TRUE(Loop.Init({}));
    URZ_TasksSubsystem* Tasks = Loop.GetWorld()->GetSubsystem<URZ_TasksSubsystem>();
    ASSERT_NE(Tasks, nullptr);
    {
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("TasksWatch"), TEXT("TasksWatch.as"), WatcherScript));
        UClass* WatcherClass = Host.FindScriptClass(TEXT("UTasksWatcher"));
        ASSERT_NE(WatcherClass, nullptr);
        UObject* Watcher = NewObject<UObject>(Loop.GetWorld(), WatcherClass);
        ASSERT_EQ(Call(Host, "void Watch(URZ_TasksSubsystem@, UObject@)", Tasks, Watcher), 0);
        const FIntProperty* Heard = CastField<FIntProperty>(WatcherClass->FindPropertyByName(TEXT("Heard")));
        ASSERT_NE(Heard, nullptr);

        URZTestManualTask* Gather = NewObject<URZTestManualTask>();
        Gather->AddToRoot();
        Gather->OptionalTaskName = FName(TEXT("Gather"));
        const FRZ_TaskHandle Handle = Tasks->RunTasks(FName(TEXT("Chores")), {Gather}, FRZ_OnTasksFinished());
        ASSERT_TRUE(Handle.IsValid());
        EXPECT_EQ(Call(Host, "int Running(URZ_TasksSubsystem@, UObject@)", Tasks, nullptr), 1);
        EXPECT_EQ(*Heard->ContainerPtrToValuePtr<int32>(Watcher), 0);

        const FRZ_TasksRecord* Record = Tasks->RegisteredTasks.Find(Handle);
        ASSERT_NE(Record, nullptr);
        ASSERT_NE(Record->GetCurrentTask(), nullptr);
        Record->GetCurrentTask()->FinishTask();
        EXPECT_EQ(*Heard->ContainerPtrToValuePtr<int32>(Watcher), 1);
        EXPECT_EQ(Call(Host, "int Running(URZ_TasksSubsystem@, UObject@)", Tasks, nullptr), 0);
        Gather->RemoveFromRoot();
    }
    Loop.Exit();
}
