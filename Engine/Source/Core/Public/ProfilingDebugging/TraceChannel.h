#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <functional>

namespace UE::Trace
{
// How a channel is set up: an optional description, and whether it is read-only (a read-only
// channel keeps the state it starts with; it cannot be toggled at run time).
struct FChannelInitArgs
{
    const ANSICHAR* Desc = nullptr;
    bool bReadOnly = false;
};

// One profiling trace channel. Channels are static objects that register by name for their whole
// lifetime and start disabled; the trace system enables the ones a trace asks for, and code that
// emits trace events first asks whether its channel is enabled.
class FChannel
{
public:
    explicit FChannel(const ANSICHAR* InName, const FChannelInitArgs& InArgs = FChannelInitArgs());
    ~FChannel();
    FChannel(const FChannel&) = delete;
    FChannel& operator=(const FChannel&) = delete;

    const ANSICHAR* GetName() const { return Name; }
    // The description; empty text when none was given.
    const ANSICHAR* GetDescription() const { return Desc ? Desc : ""; }
    bool IsReadOnly() const { return bReadOnly; }
    bool IsEnabled() const { return bEnabled.load(std::memory_order_relaxed); }
    explicit operator bool() const { return IsEnabled(); }

    // Enables or disables the channel; refused (false) for a read-only channel.
    bool Toggle(bool bInEnabled);

    // The live channel of that name (case ignored), or null.
    static FChannel* FindChannel(const ANSICHAR* ChannelName);
    // Toggles the channel of that name; false when there is none or it is read-only.
    static bool ToggleChannel(const ANSICHAR* ChannelName, bool bInEnabled);
    // Visits the live channels in registration order.
    static void EnumerateChannels(const std::function<void(const FChannel&)>& Visitor);
    static int32 NumChannels();

private:
    const ANSICHAR* Name;
    const ANSICHAR* Desc;
    bool bReadOnly;
    // Read by emitting code on any thread.
    std::atomic<bool> bEnabled{false};
};
}

// Defines a channel at namespace scope, named after the variable:
//   UE_TRACE_CHANNEL_DEFINE(MyChannel);   or   UE_TRACE_CHANNEL_DEFINE(MyChannel, {"what it traces", false});
#define UE_TRACE_CHANNEL_DEFINE(ChannelName, ...) ::UE::Trace::FChannel ChannelName(#ChannelName __VA_OPT__(, ::UE::Trace::FChannelInitArgs __VA_ARGS__))
#define UE_TRACE_CHANNEL_EXTERN(ChannelName) extern ::UE::Trace::FChannel ChannelName
#define UE_TRACE_CHANNELEXPR_IS_ENABLED(ChannelExpr) (static_cast<bool>(ChannelExpr))
