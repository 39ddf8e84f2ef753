/*
 * Counts core ticker frames between Start and Stop, then writes the channel names and the count as
 * a short text file. Start fixes the path, but the disk is first touched in Stop.
 */
#include "ProfilingCapture.h"

#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

#include <filesystem>

namespace
{
FString ProfilingFolder(const TCHAR* Sub)
{
    return FPaths::Combine(FPaths::ProjectSavedDir(), FString(TEXT("Profiling")), FString(Sub));
}

bool WriteFile(const FString& Path, const FString& Text)
{
    std::error_code Error;
    // The error is dropped here because a folder that could not be made shows up as a failed save.
    std::filesystem::create_directories(std::filesystem::path(FPaths::GetPath(Path).ToStdString()), Error);
    return FFileHelper::SaveStringToFile(Text, *Path);
}
}

FTraceAuxiliary& FTraceAuxiliary::Get()
{
    static FTraceAuxiliary Trace;
    return Trace;
}

bool FTraceAuxiliary::Start(const FString& Target, const FString& Channels)
{
    if (bTracing || Target.IsEmpty()) return false;
    bTracing = true;
    TraceChannels = Channels;
    Frames = 0;
    const FString File = Target.EndsWith(TEXT(".utrace")) ? Target : Target + TEXT(".utrace");
    // A bare "run" becomes "run.utrace" in the Traces folder, while "out/run" stays relative as
    // given.
    Path = FPaths::IsRelative(File) && !File.Contains(TEXT("/")) ? FPaths::Combine(ProfilingFolder(TEXT("Traces")), File) : File;
    Ticker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([this](float) {
        ++Frames;
        return true;
    }));
    return true;
}

FString FTraceAuxiliary::Stop()
{
    if (!bTracing) return FString();
    bTracing = false;
    FTSTicker::GetCoreTicker().RemoveTicker(Ticker);
    Ticker.Reset();
    const FString Text = FString::Printf(TEXT("Channels: %s\nFrames: %d\n"), *TraceChannels, Frames);
    // The answer is also empty when the write fails, and the trace has ended by then.
    return WriteFile(Path, Text) ? FPaths::ConvertRelativePathToFull(Path) : FString();
}
