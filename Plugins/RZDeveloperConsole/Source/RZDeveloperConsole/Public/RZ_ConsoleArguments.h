#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleValueProvider.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UEnum;

// What the console knows about one argument of a command: from a reflected parameter, a console
// variable's value or a declaration.
struct FRZ_ConsoleArgumentSpec
{
    FString Name;
    // "int32", "float", "bool", "FString", "int", "double" or a reflected parameter's type text.
    FString TypeName;
    // The value used when the argument is left out; unset means required.
    TOptional<FString> DefaultValue;
    // The argument may be left out, and leaving it out ends the argument list.
    bool bOptionalOmitted = false;
    bool bNumeric = false;
    // The argument takes the rest of the line.
    bool bRestOfLine = false;
    // The "-server" word of an ability-system alias, not a positional value (never in usage texts).
    bool bSwitch = false;
    TArray<FRZ_ConsoleOption> Options;
    TWeakObjectPtr<URZ_ConsoleArgumentBuilder> Builder;
    TWeakObjectPtr<UEnum> Enum;
};

namespace RZ_Console
{
// Parses a decimal integer of the named type ("int32", "uint8", "int64", ...): an optional sign
// and digits only, within the type's range (checked digit by digit, never wrapping). The canonical
// text has no plus sign and no leading zeros.
bool ParseInteger(const FString& Text, const FString& TypeName, FString& OutCanonical, int64& OutNumber);

// Tests one typed value against its argument and turns it into its canonical text: enumerators,
// numbers (with their range), booleans, declared choices (the declared spelling wins) and, when
// bCheckValues, the argument's value provider. On refusal OutError holds the one sentence shown to
// the user and Value is unchanged.
bool ValidateArgument(const FRZ_ConsoleArgumentSpec& Spec, const FRZ_ConsoleValueContext& Context, FString& Value, FString& OutError,
                      bool bCheckValues);
}
