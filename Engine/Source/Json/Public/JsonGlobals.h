#pragma once

#include "CoreMinimal.h"

// Messages of the JSON values, objects, reader and writer.
DECLARE_LOG_CATEGORY_EXTERN(LogJson, Log, All);

// The kind of a JSON value. None is the kind of a value that holds nothing at all.
enum class EJson : uint8
{
    None,
    Null,
    String,
    Number,
    Boolean,
    Array,
    Object
};

// The name of a kind as the log messages print it ("Number", "Boolean" ...).
const TCHAR* LexToString(EJson Type);

// The deepest nesting of arrays and objects the reader accepts; deeper text is rejected
// rather than risking the stack on a hostile file.
inline constexpr int32 JsonMaxNestingDepth = 512;
