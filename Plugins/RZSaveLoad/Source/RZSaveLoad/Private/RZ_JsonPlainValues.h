#pragma once

// The JSON text of plain values (see ERZ_PlainJsonKind), exactly as their converters write it.

#include "CoreMinimal.h"
#include "RZ_StructLayoutManager.h"
#include "UObject/UnrealType.h"

class IRZ_JsonConverter;

namespace RZ_JsonPlain
{
// The plain kind of a single value of the property, when Converter is the converter such values
// have; None otherwise (a kind another converter was registered for is never bypassed).
ERZ_PlainJsonKind Classify(const FProperty* Property, const IRZ_JsonConverter* Converter);
// The plain kind of the elements of an array property with the array converter; None otherwise.
ERZ_PlainJsonKind ClassifyElements(const FProperty* Property, const IRZ_JsonConverter* Converter);
// Appends the text of the value at Value, of plain kind Kind (not None).
void Append(ERZ_PlainJsonKind Kind, const void* Value, FString& Out);
}
