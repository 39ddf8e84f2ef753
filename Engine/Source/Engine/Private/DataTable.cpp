/*
 * Registers UDataTable with the reflection system, listing no properties for it.
 */
#include "Engine/DataTable.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UDataTable);
