#pragma once

#include "CoreTypes.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

enum class EEventMode { AutoReset, ManualReset };

// A signal threads wait on. A manual-reset event stays triggered until Reset and releases every
// waiter; an auto-reset event releases one waiter and resets itself.
class FEvent
{
public:
    static constexpr uint32 WaitForever = UINT32_MAX;

    explicit FEvent(bool bInIsManualReset = false) : bManualReset(bInIsManualReset) {}
    explicit FEvent(EEventMode Mode) : bManualReset(Mode == EEventMode::ManualReset) {}
    FEvent(const FEvent&) = delete;
    FEvent& operator=(const FEvent&) = delete;
    virtual ~FEvent() = default;

    void Trigger();
    void Reset();
    // Waits until triggered or until the time (milliseconds) has passed; answers whether it was
    // triggered.
    bool Wait(uint32 WaitTimeMs = WaitForever, bool bIgnoreThreadIdleStats = false);
    bool IsManualReset() const { return bManualReset; }

private:
    std::mutex Mutex;
    std::condition_variable Condition;
    bool bManualReset;
    bool bTriggered = false;
};

// An event owned by its scope.
class FEventRef
{
public:
    explicit FEventRef(EEventMode Mode = EEventMode::AutoReset) : Event(Mode) {}
    FEvent* operator->() { return &Event; }
    FEvent& operator*() { return Event; }
    FEvent* Get() { return &Event; }

private:
    FEvent Event;
};
