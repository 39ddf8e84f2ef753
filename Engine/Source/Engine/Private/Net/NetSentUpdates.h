#pragma once

#include "CoreTypes.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

// What each unreliable actor update sent on one connection carried, until the connection tells
// what became of it: its channel and the properties (object GUID and parent index) whose values it
// held. Updates are tagged 1, 2, 3 ... in the order they were sent, so a record is found by its
// tag's distance from the oldest one still open. Both lists keep their memory: what is settled at
// the front is passed by and dropped in one move once it is as long as what is left, so a ledger
// that keeps about the same number of updates open allocates nothing from frame to frame.
class FNetSentUpdates
{
public:
    struct FProperty
    {
        uint32 ObjectGuid = 0;
        uint16 ParentIndex = 0;
    };

    // Opens the record of the next update; its tag is never 0.
    uint64 Begin(uint32 ChannelIndex)
    {
        FEntry& Entry = Entries.emplace_back();
        Entry.Tag = NextTag++;
        Entry.ChannelIndex = ChannelIndex;
        Entry.FirstProperty = PropertiesBase + static_cast<int64>(Properties.size());
        return Entry.Tag;
    }

    // Adds a property to the record opened last.
    void Add(uint32 ObjectGuid, uint16 ParentIndex)
    {
        Properties.push_back({ObjectGuid, ParentIndex});
        ++Entries.back().NumProperties;
    }

    // Closes the record of the tag, handing each property it carried to
    // Visit(uint32 ChannelIndex, const FProperty&). False when there is no open record of that tag.
    template <typename FVisit>
    bool Settle(uint64 Tag, FVisit&& Visit)
    {
        const size_t Open = Entries.size() - FirstEntry;
        if (Open == 0 || Tag < Entries[FirstEntry].Tag || Tag - Entries[FirstEntry].Tag >= Open)
        {
            return false;
        }
        FEntry& Entry = Entries[FirstEntry + static_cast<size_t>(Tag - Entries[FirstEntry].Tag)];
        if (Entry.bSettled)
        {
            return false;
        }
        Entry.bSettled = true;
        const size_t First = static_cast<size_t>(Entry.FirstProperty - PropertiesBase);
        for (int32 Index = 0; Index < Entry.NumProperties; ++Index)
        {
            Visit(Entry.ChannelIndex, Properties[First + static_cast<size_t>(Index)]);
        }
        PassSettledFront();
        return true;
    }

    // Settle(Tag, a visit that does nothing) for each of the Count tags from FirstTag, in order:
    // the records of those tags that are open are closed, and the front passed by once.
    void SettleDelivered(uint64 FirstTag, uint32 Count)
    {
        const size_t Open = Entries.size() - FirstEntry;
        if (Open == 0 || Count == 0) return;
        const uint64 Oldest = Entries[FirstEntry].Tag;
        // The tags of open records run from Oldest to Oldest + Open - 1.
        const uint64 From = std::max(FirstTag, Oldest);
        const uint64 End = Count <= std::numeric_limits<uint64>::max() - FirstTag ? FirstTag + Count : std::numeric_limits<uint64>::max();
        const uint64 To = std::min(End, Oldest + Open);
        if (From >= To) return;
        for (uint64 Tag = From; Tag < To; ++Tag) Entries[FirstEntry + static_cast<size_t>(Tag - Oldest)].bSettled = true;
        PassSettledFront();
    }

    // Records still open, and the properties they hold.
    int32 NumOpen() const { return static_cast<int32>(Entries.size() - FirstEntry); }
    int64 NumProperties() const { return static_cast<int64>(Properties.size() - FirstProperty); }

private:
    struct FEntry
    {
        uint64 Tag = 0;
        uint32 ChannelIndex = 0;
        int64 FirstProperty = 0;
        int32 NumProperties = 0;
        bool bSettled = false;
    };
    // Passes by the settled records at the front, and drops them when DropSettled says so.
    void PassSettledFront()
    {
        while (FirstEntry < Entries.size() && Entries[FirstEntry].bSettled)
        {
            FirstProperty += static_cast<size_t>(Entries[FirstEntry].NumProperties);
            ++FirstEntry;
        }
        DropSettled();
    }
    // Drops the settled records and properties at the front once they are at least as many as
    // those still open (all of them when none is open), moving the rest to the front.
    void DropSettled()
    {
        if (FirstEntry == Entries.size())
        {
            Entries.clear();
            FirstEntry = 0;
        }
        else if (FirstEntry >= Entries.size() - FirstEntry)
        {
            Entries.erase(Entries.begin(), Entries.begin() + static_cast<std::ptrdiff_t>(FirstEntry));
            FirstEntry = 0;
        }
        if (FirstProperty > 0 && FirstProperty >= Properties.size() - FirstProperty)
        {
            Properties.erase(Properties.begin(), Properties.begin() + static_cast<std::ptrdiff_t>(FirstProperty));
            PropertiesBase += static_cast<int64>(FirstProperty);
            FirstProperty = 0;
        }
    }

    // The records and properties before these indices are settled.
    std::vector<FEntry> Entries;
    size_t FirstEntry = 0;
    std::vector<FProperty> Properties;
    size_t FirstProperty = 0;
    // The running index of Properties[0].
    int64 PropertiesBase = 0;
    uint64 NextTag = 1;
};
