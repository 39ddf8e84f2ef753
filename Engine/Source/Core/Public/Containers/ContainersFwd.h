/*
 * Declares the container templates ahead of their definitions, so that headers can name them
 * without including the full containers. Default template arguments are given here and not
 * repeated at the definitions, since C++ lets a default be given only once; changing one here
 * changes it for all users.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "Templates/Less.h"

// Forward declarations of the containers, with their default template arguments.
template <typename T, typename Allocator = FDefaultAllocator>
class TArray;
template <typename T>
using TArray64 = TArray<T, FDefaultAllocator64>;

template <typename ElementType, typename SizeType = int32>
class TArrayView;
template <typename ElementType>
using TConstArrayView = TArrayView<const ElementType>;

template <typename Allocator = FDefaultBitArrayAllocator>
class TBitArray;

template <typename T, typename Allocator = FDefaultSparseArrayAllocator>
class TSparseArray;

template <typename ElementType, bool bInAllowDuplicateKeys = false>
struct DefaultKeyFuncs;
template <typename T, typename KeyFuncs = DefaultKeyFuncs<T>, typename Allocator = FDefaultSetAllocator>
class TSet;

template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys>
struct TDefaultMapHashableKeyFuncs;
template <typename KeyType, typename ValueType, typename SetAllocator = FDefaultSetAllocator,
          typename KeyFuncs = TDefaultMapHashableKeyFuncs<KeyType, ValueType, false>>
class TMap;
// Differs from TMap's defaults only in the final flag; each map type asserts the value it needs.
template <typename KeyType, typename ValueType, typename SetAllocator = FDefaultSetAllocator,
          typename KeyFuncs = TDefaultMapHashableKeyFuncs<KeyType, ValueType, true>>
class TMultiMap;

template <typename KeyType, typename ValueType, typename ArrayAllocator = FDefaultAllocator,
          typename SortPredicate = TLess<KeyType>>
class TSortedMap;

template <typename... Types>
struct TTuple;
// An alias, not a type of its own, so a specialization for two-element TTuple also covers pairs.
template <typename KeyType, typename ValueType>
using TPair = TTuple<KeyType, ValueType>;

template <typename T>
class TOptional;
