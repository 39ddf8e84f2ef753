#pragma once

#include "CoreMinimal.h"

namespace MeshBlendTags
{
// Removes every occurrence of Tag, front to back, each by moving the last tag into its place; the
// array gives its spare memory back when anything went. True when a tag was removed.
inline bool RemoveSwapping(TArray<FName>& Tags, FName Tag)
{
    bool bRemoved = false;
    for (int32 Index = 0; Index < Tags.Num(); ++Index)
    {
        if (Tags[Index] != Tag) continue;
        Tags.RemoveAtSwap(Index--);
        bRemoved = true;
    }
    if (bRemoved) Tags.Shrink();
    return bRemoved;
}

// Removes the first occurrence of Tag by moving the last tag into its place. True when there was one.
inline bool RemoveFirstSwapping(TArray<FName>& Tags, FName Tag)
{
    const int32 Index = Tags.Find(Tag);
    if (Index == INDEX_NONE) return false;
    Tags.RemoveAtSwap(Index);
    return true;
}
}
