#include "RZ_CommonGraphAsset.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CommonGraphAsset);
