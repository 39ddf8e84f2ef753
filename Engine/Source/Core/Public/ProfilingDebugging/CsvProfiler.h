#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <optional>

class FString;

enum class ECsvCustomStatOp : uint8
{
    Set,
    Min,
    Max,
    Accumulate,
};

// Custom statistics of the frame profiler: named values in categories, written by the code that owns
// them (once a frame, or as events happen). The profiler keeps the latest value of each statistic of an
// enabled category; there are no capture files here, tools and tests read the values back.
class FCsvProfiler
{
public:
    static FCsvProfiler* Get();

    // Registers a category once by name (a second registration answers the first's index).
    int32 RegisterCategory(const FString& Name, bool bEnabled);
    void EnableCategory(int32 CategoryIndex, bool bEnabled);
    bool IsCategoryEnabled(int32 CategoryIndex) const;

    // Ignored for an unknown or disabled category.
    void RecordCustomStat(const char* StatName, int32 CategoryIndex, double Value, ECsvCustomStatOp Op);
    // The value held for the statistic; none when it was never written.
    std::optional<double> FindCustomStat(const FString& CategoryName, const FString& StatName) const;
    // Forgets every value (categories stay).
    void ResetCustomStats();

    // Facts about the capture ("TargetFramerate" ...): the latest value of each key; keys ignore case.
    void SetMetadata(const TCHAR* Key, const TCHAR* Value);
    std::optional<FString> FindMetadata(const TCHAR* Key) const;

    // A capture to a file: from BeginCapture each frame's length (ms) is a row, at most
    // NumFramesToCapture of them (-1: no limit); EndCapture writes "Frame,FrameTime" and the rows to
    // Filename ("Profile.csv" when none) in DestFolder (the saved folder's "Profiling/CSV" when none)
    // and answers the file's absolute path, empty when no capture ran or it could not be written.
    // Game thread only. BeginCapture is refused while a capture runs.
    bool BeginCapture(int32 NumFramesToCapture = -1, const TCHAR* DestFolder = nullptr, const TCHAR* Filename = nullptr);
    FString EndCapture();
    bool IsCapturing() const;
};

// A category declared at file scope and registered on first use.
struct FCsvCategory
{
    FCsvCategory(const char* InName, bool bInDefaultEnabled) : Name(InName), bDefaultEnabled(bInDefaultEnabled) {}
    int32 GetIndex();

    const char* Name;
    bool bDefaultEnabled;
    std::atomic<int32> Index{-1};
};

#define CSV_DEFINE_CATEGORY(CategoryName, bDefaultEnabled) static FCsvCategory CsvCategory_##CategoryName(#CategoryName, bDefaultEnabled)
#define CSV_CUSTOM_STAT(CategoryName, StatName, Value, Op) \
    FCsvProfiler::Get()->RecordCustomStat(#StatName, CsvCategory_##CategoryName.GetIndex(), static_cast<double>(Value), Op)
