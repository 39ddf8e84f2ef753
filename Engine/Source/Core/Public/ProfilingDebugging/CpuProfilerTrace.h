#pragma once

#include "CoreTypes.h"
#include "ProfilingDebugging/TraceChannel.h"

#include <vector>

// Named CPU timing scopes. While the "Cpu" trace channel is enabled, each scope pushes its name onto
// the calling thread's scope stack for its lifetime (a trace consumer or a test reads the stack);
// while the channel is disabled a scope costs one relaxed load.
//
//   void UMyThing::Work() { TRACE_CPUPROFILER_EVENT_SCOPE_STR("UMyThing::Work"); ... }
namespace UE::Trace
{
inline FChannel CpuChannel("Cpu", FChannelInitArgs{"CPU timing scopes", false});
}

class FCpuProfilerTrace
{
public:
    // The names of the scopes the calling thread is inside, outermost first (recorded only while the
    // channel was enabled when the scope began).
    static const std::vector<const ANSICHAR*>& GetScopeStack() { return Stack(); }

    class FEventScope
    {
    public:
        explicit FEventScope(const ANSICHAR* InName) : bRecorded(UE::Trace::CpuChannel.IsEnabled())
        {
            if (bRecorded) Stack().push_back(InName);
        }
        ~FEventScope()
        {
            if (bRecorded && !Stack().empty()) Stack().pop_back();
        }
        FEventScope(const FEventScope&) = delete;
        FEventScope& operator=(const FEventScope&) = delete;

    private:
        bool bRecorded;
    };

private:
    static std::vector<const ANSICHAR*>& Stack()
    {
        thread_local std::vector<const ANSICHAR*> Names;
        return Names;
    }
};

#define TRACE_CPUPROFILER_EVENT_SCOPE_JOIN_INNER(A, B) A##B
#define TRACE_CPUPROFILER_EVENT_SCOPE_JOIN(A, B) TRACE_CPUPROFILER_EVENT_SCOPE_JOIN_INNER(A, B)
// A scope named by a string literal.
#define TRACE_CPUPROFILER_EVENT_SCOPE_STR(NameStr) \
    FCpuProfilerTrace::FEventScope TRACE_CPUPROFILER_EVENT_SCOPE_JOIN(CpuProfilerEventScope_, __LINE__)(NameStr)
// A scope named by an identifier ("MyScope").
#define TRACE_CPUPROFILER_EVENT_SCOPE(Name) TRACE_CPUPROFILER_EVENT_SCOPE_STR(#Name)
