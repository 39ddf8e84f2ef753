#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

#include <type_traits>

// Converting values to and from text, as the engine's Lex functions do.
//   LexToString:        integers in decimal, floats as "%f", bools as "true"/"false".
//   LexFromString:      lenient: the C-library reading (Atoi, Atof, ToBool); 0 when nothing parses.
//   LexTryParseString:  strict: true only when the whole text is a value of the type.

inline FString LexToString(bool Value) { return FString(Value ? "true" : "false"); }
inline FString LexToString(const FString& Value) { return Value; }
inline FString LexToString(FString&& Value) { return std::move(Value); }
inline FString LexToString(const TCHAR* Value) { return FString(Value); }
inline FString LexToString(const FName& Value) { return Value.ToString(); }
inline FString LexToString(float Value) { return FString::Printf("%f", static_cast<double>(Value)); }
inline FString LexToString(double Value) { return FString::Printf("%f", Value); }
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
inline FString LexToString(T Value)
{
    if constexpr (std::is_signed_v<T>) return FString::FromInt(static_cast<int64>(Value));
    else return FString(std::to_string(static_cast<uint64>(Value)));
}
// Floats in the shortest form that keeps one decimal ("1.0", "0.25").
inline FString LexToSanitizedString(float Value) { return FString::SanitizeFloat(Value); }
inline FString LexToSanitizedString(double Value) { return FString::SanitizeFloat(Value); }

void LexFromString(int8& Out, const TCHAR* Buffer);
void LexFromString(int16& Out, const TCHAR* Buffer);
void LexFromString(int32& Out, const TCHAR* Buffer);
void LexFromString(int64& Out, const TCHAR* Buffer);
void LexFromString(uint8& Out, const TCHAR* Buffer);
void LexFromString(uint16& Out, const TCHAR* Buffer);
void LexFromString(uint32& Out, const TCHAR* Buffer);
void LexFromString(uint64& Out, const TCHAR* Buffer);
void LexFromString(float& Out, const TCHAR* Buffer);
void LexFromString(double& Out, const TCHAR* Buffer);
void LexFromString(bool& Out, const TCHAR* Buffer);
inline void LexFromString(FString& Out, const TCHAR* Buffer) { Out = FString(Buffer); }
inline void LexFromString(FName& Out, const TCHAR* Buffer) { Out = FName(Buffer); }
template <typename T>
inline void LexFromString(T& Out, const FString& Buffer) { LexFromString(Out, *Buffer); }

// Integers: an optional sign and digits, optionally a decimal fraction (dropped); in range of the type.
// Floats: a decimal number, optionally with an exponent; no "inf" or "nan". No white space anywhere.
bool LexTryParseString(int8& Out, const TCHAR* Buffer);
bool LexTryParseString(int16& Out, const TCHAR* Buffer);
bool LexTryParseString(int32& Out, const TCHAR* Buffer);
bool LexTryParseString(int64& Out, const TCHAR* Buffer);
bool LexTryParseString(uint8& Out, const TCHAR* Buffer);
bool LexTryParseString(uint16& Out, const TCHAR* Buffer);
bool LexTryParseString(uint32& Out, const TCHAR* Buffer);
bool LexTryParseString(uint64& Out, const TCHAR* Buffer);
bool LexTryParseString(float& Out, const TCHAR* Buffer);
bool LexTryParseString(double& Out, const TCHAR* Buffer);
// "true"/"false", "yes"/"no", "on"/"off" (any case), or a number (non-zero is true).
bool LexTryParseString(bool& Out, const TCHAR* Buffer);
inline bool LexTryParseString(FString& Out, const TCHAR* Buffer) { Out = FString(Buffer); return true; }
inline bool LexTryParseString(FName& Out, const TCHAR* Buffer) { Out = FName(Buffer); return true; }
template <typename T>
inline bool LexTryParseString(T& Out, const FString& Buffer) { return LexTryParseString(Out, *Buffer); }
