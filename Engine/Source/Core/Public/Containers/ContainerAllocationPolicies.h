#pragma once

#include "CoreTypes.h"

// Allocation policies name how a container would like its memory. Every container here keeps its
// elements on the heap, so the policies are tags: code written with an inline or fixed allocator
// compiles and behaves as with the default one (apart from where the bytes live).
template <int IndexSize>
class TSizedDefaultAllocator {};
using FDefaultAllocator = TSizedDefaultAllocator<32>;
using FDefaultAllocator64 = TSizedDefaultAllocator<64>;
using FHeapAllocator = FDefaultAllocator;

template <uint32 NumInlineElements, typename SecondaryAllocator = FDefaultAllocator>
class TInlineAllocator {};

template <uint32 NumInlineElements>
class TFixedAllocator {};

class FDefaultBitArrayAllocator {};
template <uint32 NumInlineBits>
class TInlineBitArrayAllocator {};

class FDefaultSparseArrayAllocator {};
template <uint32 NumInlineElements>
class TInlineSparseArrayAllocator {};

class FDefaultSetAllocator {};
template <uint32 NumInlineElements>
class TInlineSetAllocator {};
template <uint32 NumInlineElements>
class TFixedSetAllocator {};
