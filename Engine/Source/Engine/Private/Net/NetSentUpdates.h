#pragma once

#include "CoreTypes.h"

#include <deque>

// What each unreliable actor update sent on one connection carried, until the connection tells
// what became of it: its channel and the properties (object GUID and parent index) whose values it
// held. Updates are tagged 1, 2, 3 ... in the order they were sent, so a record is found by its
// tag's distance from the oldest one still open.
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
        if (Entries.empty() || Tag < Entries.front().Tag || Tag - Entries.front().Tag >= Entries.size())
        {
            return false;
        }
        FEntry& Entry = Entries[static_cast<size_t>(Tag - Entries.front().Tag)];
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
        while (!Entries.empty() && Entries.front().bSettled)
        {
            for (int32 Index = 0; Index < Entries.front().NumProperties; ++Index)
            {
                Properties.pop_front();
            }
            PropertiesBase += Entries.front().NumProperties;
            Entries.pop_front();
        }
        return true;
    }

    // Records still open, and the properties they hold.
    int32 NumOpen() const { return static_cast<int32>(Entries.size()); }
    int64 NumProperties() const { return static_cast<int64>(Properties.size()); }

private:
    struct FEntry
    {
        uint64 Tag = 0;
        uint32 ChannelIndex = 0;
        int64 FirstProperty = 0;
        int32 NumProperties = 0;
        bool bSettled = false;
    };
    std::deque<FEntry> Entries;
    std::deque<FProperty> Properties;
    // The running index of Properties.front().
    int64 PropertiesBase = 0;
    uint64 NextTag = 1;
};
