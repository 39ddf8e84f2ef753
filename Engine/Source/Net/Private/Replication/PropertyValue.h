#pragma once

#include "UObject/UnrealType.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace UE::Net::Private
{
// One value of a property (every element of a fixed array), constructed and destroyed through it.
class FPropertyValue
{
public:
    explicit FPropertyValue(const FProperty* InProperty) : Property(InProperty)
    {
        const size_t Size = static_cast<size_t>(Property->GetSize() > 0 ? Property->GetSize() : 1);
        Data.reset(static_cast<uint8*>(::operator new(Size, std::align_val_t(Alignment))));
        std::memset(Data.get(), 0, Size);
        Property->InitializeValue(Data.get());
    }
    FPropertyValue(const FProperty* InProperty, const void* CopyFrom) : FPropertyValue(InProperty)
    {
        Property->CopyCompleteValue(Data.get(), CopyFrom);
    }
    ~FPropertyValue()
    {
        if (Data) Property->DestroyValue(Data.get());
    }
    FPropertyValue(const FPropertyValue&) = delete;
    FPropertyValue& operator=(const FPropertyValue&) = delete;

    void* Get() const { return Data.get(); }

private:
    static constexpr size_t Alignment = 16;
    struct FDeleter
    {
        void operator()(uint8* Ptr) const { ::operator delete(Ptr, std::align_val_t(Alignment)); }
    };
    const FProperty* Property;
    std::unique_ptr<uint8, FDeleter> Data;
};

// Values of several properties in one allocation, each at its own aligned place, constructed and
// destroyed through its property (a slot without a property holds nothing).
class FPropertyValueBlock
{
public:
    FPropertyValueBlock() = default;
    ~FPropertyValueBlock() { Reset(); }
    FPropertyValueBlock(const FPropertyValueBlock&) = delete;
    FPropertyValueBlock& operator=(const FPropertyValueBlock&) = delete;

    // One slot per property; each value starts as a copy of CopyFrom's (or initialized when null).
    void Init(const std::vector<const FProperty*>& InProperties, const std::vector<const void*>& CopyFrom)
    {
        Reset();
        Properties = InProperties;
        Offsets.assign(Properties.size(), -1);
        size_t Size = 0;
        for (size_t Index = 0; Index < Properties.size(); ++Index)
        {
            const FProperty* Property = Properties[Index];
            if (!Property) continue;
            const size_t ValueSize = static_cast<size_t>(std::max(Property->GetSize(), 1));
            const size_t Align = std::max<size_t>(static_cast<size_t>(std::max(Property->GetMinAlignment(), 1)),
                                                  std::min<size_t>(Alignment, std::bit_ceil(ValueSize)));
            Size = (Size + Align - 1) / Align * Align;
            Offsets[Index] = static_cast<int64>(Size);
            Size += ValueSize;
        }
        if (Size == 0) return;
        Data.reset(static_cast<uint8*>(::operator new(Size, std::align_val_t(Alignment))));
        std::memset(Data.get(), 0, Size);
        for (size_t Index = 0; Index < Properties.size(); ++Index)
        {
            if (Offsets[Index] < 0) continue;
            void* Value = Data.get() + Offsets[Index];
            Properties[Index]->InitializeValue(Value);
            if (Index < CopyFrom.size() && CopyFrom[Index]) Properties[Index]->CopyCompleteValue(Value, CopyFrom[Index]);
        }
    }

    // Null for a slot without a property.
    void* Get(size_t Index) const { return Offsets[Index] < 0 ? nullptr : Data.get() + Offsets[Index]; }

private:
    void Reset()
    {
        if (Data)
        {
            for (size_t Index = 0; Index < Properties.size(); ++Index)
            {
                if (Offsets[Index] >= 0) Properties[Index]->DestroyValue(Data.get() + Offsets[Index]);
            }
        }
        Data.reset();
        Properties.clear();
        Offsets.clear();
    }
    static constexpr size_t Alignment = 16;
    struct FDeleter
    {
        void operator()(uint8* Ptr) const { ::operator delete(Ptr, std::align_val_t(Alignment)); }
    };
    std::vector<const FProperty*> Properties;
    std::vector<int64> Offsets;
    std::unique_ptr<uint8, FDeleter> Data;
};
}
