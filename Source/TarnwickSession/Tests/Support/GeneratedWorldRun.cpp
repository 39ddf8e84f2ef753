/*
 * Runs a headless session with stdout and stderr captured and returns its exit code with both
 * texts; RunGeneratedWorld builds the options for a seeded world and adds a per-tick callback
 * around that same run.
 */
#include "GeneratedWorldRun.h"

#include "Containers/Ticker.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

FGeneratedWorldRun RunHeadlessSession(FTarnwickSessionOptions Options)
{
    FGeneratedWorldRun Run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Run.ExitCode = FTarnwickHeadlessSession(MoveTemp(Options)).Run();
    Run.Err = testing::internal::GetCapturedStderr();
    Run.Out = testing::internal::GetCapturedStdout();
    return Run;
}

FGeneratedWorldRun RunGeneratedWorld(const TCHAR* WorldName, int32 Seed, double Seconds, TFunction<void()> EachFrame)
{
    // What earlier tests of the process left behind goes first.
    CollectGarbage();
    // Takes the ticker off again however the function is left: its lambda refers to the EachFrame
    // parameter, which is gone once the call returns.
    struct FTickerScope
    {
        FTSTicker::FDelegateHandle Handle;
        ~FTickerScope() { FTSTicker::GetCoreTicker().RemoveTicker(Handle); }
    } Ticker;
    Ticker.Handle = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([&EachFrame](float) {
        if (EachFrame) EachFrame();
        // True keeps the ticker registered for the next tick.
        return true;
    }));

    FTarnwickSessionOptions Options;
    Options.Run = ETarnwickSessionRun::CreateWorld;
    Options.Seed = Seed;
    Options.WorldName = WorldName;
    Options.AutoSaveSeconds = 0.0;
    Options.Seconds = Seconds;
    return RunHeadlessSession(MoveTemp(Options));
}
