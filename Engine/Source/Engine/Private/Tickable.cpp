/*
 * Keeps a process-wide list of tickable objects, which they join on construction and leave on
 * destruction, and ticks those that belong to a given world. The list has no locking, so creation,
 * destruction and ticking must not overlap between threads.
 */
#include "Tickable.h"

#include <algorithm>
#include <vector>

namespace
{
struct FTickableRegistry
{
    std::vector<FTickableGameObject*> Objects;
};
FTickableRegistry& GetRegistry()
{
    // Created on first use, so tickable objects that are themselves static can register during
    // program start.
    static FTickableRegistry Registry;
    return Registry;
}
}

FTickableGameObject::FTickableGameObject()
{
    FTickableRegistry& R = GetRegistry();
    R.Objects.push_back(this);
}

FTickableGameObject::~FTickableGameObject()
{
    FTickableRegistry& R = GetRegistry();
    std::erase(R.Objects, this);
}

bool FTickableGameObject::ShouldTickNow(UWorld* World, bool bIsPaused) const
{
    if (!IsAllowedToTick()) return false;
    const ETickableTickType Type = GetTickableTickType();
    if (Type == ETickableTickType::Never) return false;
    if (GetTickableGameObjectWorld() != World) return false;
    if (bIsPaused && !IsTickableWhenPaused()) return false;
    // IsTickable is asked for conditional objects only; the Always type skips it but still has to
    // pass the checks above.
    return Type == ETickableTickType::Always || IsTickable();
}

void FTickableGameObject::TickObjects(UWorld* World, float DeltaSeconds, bool bIsPaused)
{
    FTickableRegistry& R = GetRegistry();
    // A Tick may create or destroy tickable objects, which would invalidate iterators into the
    // live list. Objects created during the pass wait for the next one.
    const std::vector<FTickableGameObject*> Snapshot = R.Objects;
    for (FTickableGameObject* Object : Snapshot)
    {
        // Skip objects destroyed by an earlier Tick of this pass.
        if (std::find(R.Objects.begin(), R.Objects.end(), Object) == R.Objects.end()) continue;
        if (Object->ShouldTickNow(World, bIsPaused)) Object->Tick(DeltaSeconds);
    }
}

int32 FTickableGameObject::GetNumRegistered()
{
    return static_cast<int32>(GetRegistry().Objects.size());
}
