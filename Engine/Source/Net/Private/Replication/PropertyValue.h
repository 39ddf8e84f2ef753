#pragma once

#include "UObject/UnrealType.h"

#include <cstring>
#include <memory>
#include <new>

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
}
