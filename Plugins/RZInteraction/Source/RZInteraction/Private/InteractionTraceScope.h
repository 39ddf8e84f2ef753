#pragma once

#include "CoreMinimal.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"

#include <optional>
#include <string>

// A trace scope whose name is made at run time. The name is formatted only while the CPU channel
// records, so a disabled channel costs no formatting.
class FInteractionTraceScope
{
public:
    template <typename FMakeName>
    explicit FInteractionTraceScope(FMakeName&& MakeName)
    {
        if (!UE::Trace::CpuChannel.IsEnabled()) return;
        Name = TCHAR_TO_UTF8(*MakeName());
        Scope.emplace(Name.c_str());
    }
    FInteractionTraceScope(const FInteractionTraceScope&) = delete;
    FInteractionTraceScope& operator=(const FInteractionTraceScope&) = delete;

private:
    std::string Name;
    std::optional<FCpuProfilerTrace::FEventScope> Scope;
};
