#pragma once

#include "CoreTypes.h"

#include <array>
#include <cstddef>
#include <type_traits>

// The layout of a reflected function's parameter struct: the decayed parameter types one after the
// other at their natural alignment, then the return value (if not void). Native function thunks,
// dynamic delegates and the function's parameter properties all use this one layout.
namespace TW::Reflection
{
constexpr int32 AlignUp(int32 Value, int32 Alignment)
{
    return (Value + Alignment - 1) / Alignment * Alignment;
}

template <typename RetType, typename... ArgTypes>
struct TParamLayout
{
    static constexpr int32 NumArgs = static_cast<int32>(sizeof...(ArgTypes));
    static constexpr bool bHasReturn = !std::is_void_v<RetType>;

    struct FOffsets
    {
        std::array<int32, sizeof...(ArgTypes) + 1> Args{};
        int32 Return = 0;
        int32 Size = 0;
        int32 Alignment = 1;
    };

    static constexpr FOffsets Compute()
    {
        FOffsets Result{};
        int32 Offset = 0;
        [[maybe_unused]] int32 Index = 0;
        int32 MaxAlign = 1;
        (
            [&]
            {
                using T = std::decay_t<ArgTypes>;
                Offset = AlignUp(Offset, static_cast<int32>(alignof(T)));
                Result.Args[Index++] = Offset;
                Offset += static_cast<int32>(sizeof(T));
                MaxAlign = MaxAlign > static_cast<int32>(alignof(T)) ? MaxAlign : static_cast<int32>(alignof(T));
            }(),
            ...);
        if constexpr (bHasReturn)
        {
            using R = std::decay_t<RetType>;
            Offset = AlignUp(Offset, static_cast<int32>(alignof(R)));
            Result.Return = Offset;
            Offset += static_cast<int32>(sizeof(R));
            MaxAlign = MaxAlign > static_cast<int32>(alignof(R)) ? MaxAlign : static_cast<int32>(alignof(R));
        }
        Result.Size = AlignUp(Offset, MaxAlign);
        Result.Alignment = MaxAlign;
        return Result;
    }

    static constexpr FOffsets Offsets = Compute();
};
}
