/*
 * Identifies a string table by its explicit id, or by its object path name when no id is set.
 */
#include "Internationalization/StringTable.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UStringTable)
    .Property("StringTableId", &ThisClass::StringTableId, CPF_Edit)
    .Property("Entries", &ThisClass::Entries, CPF_Edit);

FName UStringTable::GetStringTableId() const
{
    return StringTableId.IsNone() ? FName(*GetPathName()) : StringTableId;
}
