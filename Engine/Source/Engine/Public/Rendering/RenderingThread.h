#pragma once

#include "CoreMinimal.h"
#include "Async/MoveOnlyFunction.h"

// The command list a render command is given. Nothing is drawn in this program: render work runs
// as plain code on the rendering thread, and the list only marks that the code runs there.
class FRHICommandListImmediate
{
public:
    FRHICommandListImmediate() = default;
    FRHICommandListImmediate(const FRHICommandListImmediate&) = delete;
    FRHICommandListImmediate& operator=(const FRHICommandListImmediate&) = delete;
};

using FRenderCommandFunction = TW::TMoveOnlyFunction<void(FRHICommandListImmediate&)>;

// Queues a named command for the rendering thread, a single thread of its own ("RenderThread") started
// at the first command. Commands run one at a time in the order they were queued, from any thread.
void EnqueueRenderCommand(const TCHAR* CommandName, FRenderCommandFunction Command);
// Blocks until every command queued before the call has run. From the rendering thread it returns at once.
void FlushRenderingCommands();
bool IsInRenderingThread();
// How many commands of the name have run since the program started.
int32 GetNumRenderCommandsRun(const TCHAR* CommandName);

namespace TW::Private
{
struct FRenderCommandEnqueuer
{
    const TCHAR* Name;
    template <typename LambdaType>
    void operator()(LambdaType&& Lambda) const
    {
        EnqueueRenderCommand(Name, FRenderCommandFunction(std::forward<LambdaType>(Lambda)));
    }
};
}

// ENQUEUE_RENDER_COMMAND(MyCommand)([Data = MoveTemp(Data)](FRHICommandListImmediate& RHICmdList) { ... });
#define ENQUEUE_RENDER_COMMAND(Type) ::TW::Private::FRenderCommandEnqueuer{TEXT(#Type)}
