#pragma once

#include "CoreTypes.h"

#include <algorithm>
#include <cstddef>
#include <list>
#include <map>
#include <utility>

// How often lines about what a peer caused may be written: a burst, then a steady trickle. At most
// Burst lines at once, then one every 1 / PerSecond seconds; the rest are counted, and the count is
// told with the next line allowed ("(N more ... held back)"). Time is the caller's (a connection's
// clock, or the process's), in seconds.
class FNetWarningBudget
{
public:
    bool Allow(double Now, int32 Burst, double PerSecond, int32& OutHeldBack)
    {
        OutHeldBack = 0;
        const double Full = static_cast<double>(std::max(Burst, 1));
        if (Tokens < 0.0)
        {
            Tokens = Full;
            Last = Now;
        }
        Tokens = std::min(Full, Tokens + std::max(0.0, Now - Last) * std::max(PerSecond, 0.0));
        Last = std::max(Last, Now);
        if (Tokens < 1.0)
        {
            ++HeldBack;
            return false;
        }
        Tokens -= 1.0;
        OutHeldBack = HeldBack;
        HeldBack = 0;
        return true;
    }

    int32 GetHeldBack() const { return HeldBack; }

private:
    double Tokens = -1.0;
    double Last = 0.0;
    int32 HeldBack = 0;
};

// One budget for each key (a peer's address and a kind of line, say), at most MaxKeys of them: a
// new key beyond that takes the place of the one used longest ago, so keys a hostile peer makes up
// cost a bounded table.
template <typename KeyType>
class TNetWarningBudgets
{
public:
    explicit TNetWarningBudgets(size_t InMaxKeys = 256) : MaxKeys(std::max<size_t>(InMaxKeys, 1)) {}

    bool Allow(const KeyType& Key, double Now, int32 Burst, double PerSecond, int32& OutHeldBack)
    {
        auto It = Budgets.find(Key);
        if (It == Budgets.end())
        {
            if (Budgets.size() >= MaxKeys)
            {
                Budgets.erase(Order.back());
                Order.pop_back();
            }
            Order.push_front(Key);
            It = Budgets.emplace(Key, FEntry{FNetWarningBudget(), Order.begin()}).first;
        }
        else
        {
            Order.splice(Order.begin(), Order, It->second.Place);
        }
        return It->second.Budget.Allow(Now, Burst, PerSecond, OutHeldBack);
    }

    size_t Num() const { return Budgets.size(); }

private:
    struct FEntry
    {
        FNetWarningBudget Budget;
        typename std::list<KeyType>::iterator Place;
    };
    size_t MaxKeys;
    std::map<KeyType, FEntry> Budgets;
    // Most recently used first.
    std::list<KeyType> Order;
};
