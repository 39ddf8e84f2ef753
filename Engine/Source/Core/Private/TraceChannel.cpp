/*
 * Keeps a registry of trace channels so that they can be found, switched and listed. A channel
 * enters its own address on construction and takes it out on destruction. The registry's mutex
 * guards the list, while the enabled flag is an atomic changed outside that lock.
 */
#include "ProfilingDebugging/TraceChannel.h"

#include <mutex>
#include <strings.h>
#include <vector>

namespace UE::Trace
{
namespace
{
struct FChannelRegistry
{
    std::mutex Mutex;
    std::vector<FChannel*> Channels;
};

// Created by the first channel that registers, so it outlives every channel.
FChannelRegistry& GetRegistry()
{
    static FChannelRegistry Registry;
    return Registry;
}
}

// A null name is replaced because FindChannel passes Name to strcasecmp.
FChannel::FChannel(const ANSICHAR* InName, const FChannelInitArgs& InArgs)
    : Name(InName ? InName : "")
    , Desc(InArgs.Desc)
    , bReadOnly(InArgs.bReadOnly)
{
    FChannelRegistry& Registry = GetRegistry();
    std::lock_guard Lock(Registry.Mutex);
    Registry.Channels.push_back(this);
}

FChannel::~FChannel()
{
    FChannelRegistry& Registry = GetRegistry();
    std::lock_guard Lock(Registry.Mutex);
    std::erase(Registry.Channels, this);
}

bool FChannel::Toggle(bool bInEnabled)
{
    if (bReadOnly)
    {
        return false;
    }
    // Relaxed order makes the flag itself atomic but promises nothing about other memory written
    // before it.
    bEnabled.store(bInEnabled, std::memory_order_relaxed);
    return true;
}

FChannel* FChannel::FindChannel(const ANSICHAR* ChannelName)
{
    if (ChannelName == nullptr)
    {
        return nullptr;
    }
    FChannelRegistry& Registry = GetRegistry();
    std::lock_guard Lock(Registry.Mutex);
    for (FChannel* Channel : Registry.Channels)
    {
        // Case is ignored, and the earliest registered match wins.
        if (strcasecmp(Channel->Name, ChannelName) == 0)
        {
            return Channel;
        }
    }
    return nullptr;
}

bool FChannel::ToggleChannel(const ANSICHAR* ChannelName, bool bInEnabled)
{
    FChannel* Channel = FindChannel(ChannelName);
    return Channel != nullptr && Channel->Toggle(bInEnabled);
}

void FChannel::EnumerateChannels(const std::function<void(const FChannel&)>& Visitor)
{
    // The visitor runs on a copy with the mutex released, so it may call FindChannel or
    // NumChannels without locking twice. The channels must stay alive until the visits end.
    std::vector<FChannel*> Snapshot;
    {
        FChannelRegistry& Registry = GetRegistry();
        std::lock_guard Lock(Registry.Mutex);
        Snapshot = Registry.Channels;
    }
    for (const FChannel* Channel : Snapshot)
    {
        Visitor(*Channel);
    }
}

int32 FChannel::NumChannels()
{
    FChannelRegistry& Registry = GetRegistry();
    std::lock_guard Lock(Registry.Mutex);
    return static_cast<int32>(Registry.Channels.size());
}
}
