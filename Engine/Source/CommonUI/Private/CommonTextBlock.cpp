#include "CommonTextBlock.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UCommonTextStyle);
IMPLEMENT_CLASS(UCommonTextBlock);
