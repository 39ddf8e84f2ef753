/*
 * Calls registered functions once their delay has passed, again and again until they return false
 * or are removed, and holds one shared instance of each loop event. AddTicker stores a shared
 * element, Tick adds the frame time to it and runs it when due, and its bRemoved mark tells a Tick
 * in progress about a removal.
 */
#include "Containers/Ticker.h"

#include "Misc/CoreDelegates.h"

FTSTicker& FTSTicker::GetCoreTicker()
{
    static FTSTicker Ticker;
    return Ticker;
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(const FTickerDelegate& Delegate, float DelaySeconds)
{
    auto Element = std::make_shared<FElement>();
    Element->Id = NextId++;
    Element->Delegate = Delegate;
    // A negative delay counts as zero, which makes the element due at the next Tick.
    Element->DelaySeconds = DelaySeconds < 0.0f ? 0.0f : DelaySeconds;
    Elements.Add(Element);
    return FDelegateHandle(Element->Id);
}

void FTSTicker::RemoveTicker(FDelegateHandle Handle)
{
    for (int32 Index = Elements.Num() - 1; Index >= 0; --Index)
    {
        if (Elements[Index]->Id != Handle.Id) continue;
        // A running Tick still holds this element in its copy, so taking it out of Elements alone
        // would not stop the call.
        Elements[Index]->bRemoved = true;
        Elements.RemoveAt(Index);
    }
}

void FTSTicker::Tick(float DeltaSeconds)
{
    // A copy: functions may add or remove tickers while they run.
    const TArray<std::shared_ptr<FElement>> Current = Elements;
    for (const std::shared_ptr<FElement>& Element : Current)
    {
        if (Element->bRemoved) continue;
        Element->SinceLastCall += DeltaSeconds;
        if (Element->SinceLastCall < Element->DelaySeconds) continue;
        const float Elapsed = Element->SinceLastCall;
        // Time beyond the delay is not carried over: with a delay of 1.0 and steps of 0.4 the call
        // comes at 1.2 and counting restarts at 0.
        Element->SinceLastCall = 0.0f;
        const bool bStay = Element->Delegate.IsBound() && Element->Delegate.Execute(Elapsed);
        // An unbound delegate is dropped as if it had returned false.
        if (!bStay && !Element->bRemoved) RemoveTicker(FDelegateHandle(Element->Id));
    }
}

int32 FTSTicker::Num() const
{
    return Elements.Num();
}

TMulticastDelegate<void()>& FCoreDelegates::GetOnFEngineLoopInitComplete()
{
    static TMulticastDelegate<void()> Event;
    return Event;
}

TMulticastDelegate<void()>& FCoreDelegates::GetOnBeginFrame()
{
    static TMulticastDelegate<void()> Event;
    return Event;
}

TMulticastDelegate<void()>& FCoreDelegates::GetOnEndFrame()
{
    static TMulticastDelegate<void()> Event;
    return Event;
}
