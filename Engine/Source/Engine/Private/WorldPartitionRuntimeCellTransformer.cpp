/*
 * Implements the class registration of UWorldPartitionRuntimeCellTransformer; no methods are
 * defined here.
 */
#include "WorldPartition/WorldPartitionRuntimeCellTransformer.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UWorldPartitionRuntimeCellTransformer);
