/*
 * Converts text between the UTF-8 held by FString and UTF-16 or UTF-32, and answers questions
 * about its characters. Decoding and encoding of single code points is left to the TW::Utf8
 * helpers; the loops here walk the input and handle surrogates.
 */
#include "Containers/StringConv.h"

#include "Utf8Internal.h"

namespace StringConv
{
std::u32string Utf8ToUtf32(const FString& Str)
{
    std::u32string Out;
    const std::string_view S = Str.View();
    // The loop has no step of its own: Decode moves Pos past what it has read.
    for (size_t Pos = 0; Pos < S.size();) Out += TW::Utf8::Decode(S, Pos);
    return Out;
}

FString Utf32ToUtf8(const std::u32string& Str)
{
    std::string Out;
    Out.reserve(Str.size());
    for (char32_t Cp : Str) TW::Utf8::Append(Out, Cp);
    return FString(std::move(Out));
}

std::u16string Utf8ToUtf16(const FString& Str)
{
    std::u16string Out;
    // Enough for valid text: one to three UTF-8 bytes make one unit, four bytes make two.
    Out.reserve(Str.View().size());
    TW::Utf8::ForEachUtf16Unit(Str.View(), [&Out](char16_t Unit) { Out += Unit; });
    return Out;
}

FString Utf16ToUtf8(const char16_t* Str, int32 Count)
{
    std::string Out;
    for (int32 I = 0; Str && I < Count; ++I)
    {
        const char16_t C = Str[I];
        // A pair needs both halves within Count. A lone half becomes the replacement character.
        if (C >= 0xD800 && C <= 0xDBFF && I + 1 < Count && Str[I + 1] >= 0xDC00 && Str[I + 1] <= 0xDFFF)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The second unit is then
            // skipped.
            TW::Utf8::Append(Out, static_cast<char32_t>(0x10000 + ((C - 0xD800) << 10) + (Str[I + 1] - 0xDC00)));
            ++I;
        }
        else if (C >= 0xD800 && C <= 0xDFFF) TW::Utf8::Append(Out, TW::Utf8::ReplacementChar);
        else TW::Utf8::Append(Out, C);
    }
    return FString(std::move(Out));
}

FString Utf16ToUtf8(const std::u16string& Str) { return Utf16ToUtf8(Str.data(), static_cast<int32>(Str.size())); }

bool HasNonAscii(const FString& Str)
{
    // char may be signed, so without the cast bytes above 127 could compare as negative.
    for (char C : Str.View())
        if (static_cast<unsigned char>(C) > 127) return true;
    return false;
}

int32 CountCodePoints(const FString& Str)
{
    int32 Count = 0;
    const std::string_view S = Str.View();
    for (size_t Pos = 0; Pos < S.size(); ++Count) TW::Utf8::Decode(S, Pos);
    return Count;
}
}
