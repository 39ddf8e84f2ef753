/*
 * Records frame times in memory between a begin and an end call, then writes them out as CSV. The
 * state sits in one function-local instance shared by the methods and a ticker callback. The
 * callback fills it, and ending the capture removes the callback before the rows are formatted.
 */
#include "Containers/Ticker.h"
#include "Containers/UnrealString.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "ProfilingDebugging/CsvProfiler.h"

#include <filesystem>
#include <vector>

namespace
{
struct FCsvCapture
{
    bool bCapturing = false;
    // A negative value means no limit, while 0 records no samples.
    int32 Limit = -1;
    FString Path;
    std::vector<float> FrameTimes;
    FTSTicker::FDelegateHandle Ticker;
};

FCsvCapture& Capture()
{
    static FCsvCapture Instance;
    return Instance;
}
}

bool FCsvProfiler::BeginCapture(int32 NumFramesToCapture, const TCHAR* DestFolder, const TCHAR* Filename)
{
    FCsvCapture& C = Capture();
    if (C.bCapturing) return false;
    C.bCapturing = true;
    C.Limit = NumFramesToCapture;
    C.FrameTimes.clear();
    const FString Folder = DestFolder && *DestFolder ? FString(DestFolder)
                                                     : FPaths::Combine(FPaths::ProjectSavedDir(), FString(TEXT("Profiling")), FString(TEXT("CSV")));
    C.Path = FPaths::Combine(Folder, Filename && *Filename ? FString(Filename) : FString(TEXT("Profile.csv")));
    C.Ticker = FTSTicker::GetCoreTicker().AddTicker(FTSTicker::FTickerDelegate::CreateLambda([](float DeltaTime) {
        FCsvCapture& Running = Capture();
        // The ticker passes seconds, stored here as milliseconds: 0.016 becomes 16.0. At the limit
        // further samples are dropped, but the capture stays open until EndCapture.
        if (Running.Limit < 0 || static_cast<int32>(Running.FrameTimes.size()) < Running.Limit) Running.FrameTimes.push_back(DeltaTime * 1000.0f);
        return true;
    }));
    return true;
}

// An empty result means either that no capture was running or that saving failed.
FString FCsvProfiler::EndCapture()
{
    FCsvCapture& C = Capture();
    if (!C.bCapturing) return FString();
    C.bCapturing = false;
    FTSTicker::GetCoreTicker().RemoveTicker(C.Ticker);
    C.Ticker.Reset();
    FString Text = TEXT("Frame,FrameTime\n");
    for (size_t Index = 0; Index < C.FrameTimes.size(); ++Index) Text += FString::Printf(TEXT("%d,%.3f\n"), static_cast<int32>(Index), C.FrameTimes[Index]);
    std::error_code Error;
    std::filesystem::create_directories(std::filesystem::path(FPaths::GetPath(C.Path).ToStdString()), Error);
    return FFileHelper::SaveStringToFile(Text, *C.Path) ? FPaths::ConvertRelativePathToFull(C.Path) : FString();
}

bool FCsvProfiler::IsCapturing() const
{
    return Capture().bCapturing;
}
