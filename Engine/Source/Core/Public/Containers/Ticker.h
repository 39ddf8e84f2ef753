#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

#include <memory>

// Functions called once per engine frame on the game thread (the engine loop ticks the core ticker
// after its begin-frame event). A function returns true to stay, false to be removed. With a delay,
// a function is called once that much time has passed since it was last called (or added).
class FTSTicker
{
public:
    using FTickerDelegate = TDelegate<bool(float)>;

    class FDelegateHandle
    {
    public:
        FDelegateHandle() = default;
        bool IsValid() const { return Id != 0; }
        void Reset() { Id = 0; }
        friend bool operator==(const FDelegateHandle& A, const FDelegateHandle& B) { return A.Id == B.Id; }

    private:
        friend class FTSTicker;
        explicit FDelegateHandle(uint64 InId) : Id(InId) {}
        uint64 Id = 0;
    };

    static FTSTicker& GetCoreTicker();

    FDelegateHandle AddTicker(const FTickerDelegate& Delegate, float DelaySeconds = 0.0f);
    // Safe while the ticker is ticking: a removed function is not called again.
    void RemoveTicker(FDelegateHandle Handle);
    void Tick(float DeltaSeconds);
    int32 Num() const;

private:
    struct FElement
    {
        uint64 Id = 0;
        FTickerDelegate Delegate;
        float DelaySeconds = 0.0f;
        float SinceLastCall = 0.0f;
        bool bRemoved = false;
    };
    TArray<std::shared_ptr<FElement>> Elements;
    uint64 NextId = 1;
};
