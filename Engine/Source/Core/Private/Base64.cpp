/*
 * Converts between bytes and padded base64 text, three bytes to four characters, by way of a
 * 24-bit group. Decode is strict: whitespace, a length that is not a multiple of four, or '='
 * anywhere but in the final padding makes it fail, and on failure Dest is empty.
 */
#include "Misc/Base64.h"

namespace
{
constexpr char GBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of an alphabet character, or -1.
int32 Base64Value(uint8 Char)
{
    if (Char >= 'A' && Char <= 'Z') return Char - 'A';
    if (Char >= 'a' && Char <= 'z') return Char - 'a' + 26;
    if (Char >= '0' && Char <= '9') return Char - '0' + 52;
    if (Char == '+') return 62;
    if (Char == '/') return 63;
    return -1;
}
}

FString FBase64::Encode(const uint8* Source, uint32 Length)
{
    std::string Text;
    Text.reserve(static_cast<size_t>(GetEncodedLength(Length)));
    uint32 Index = 0;
    for (; Index + 3 <= Length; Index += 3)
    {
        const uint32 Group = (uint32(Source[Index]) << 16) | (uint32(Source[Index + 1]) << 8) | Source[Index + 2];
        Text.push_back(GBase64Alphabet[(Group >> 18) & 63]);
        Text.push_back(GBase64Alphabet[(Group >> 12) & 63]);
        Text.push_back(GBase64Alphabet[(Group >> 6) & 63]);
        Text.push_back(GBase64Alphabet[Group & 63]);
    }
    if (const uint32 Rest = Length - Index; Rest > 0)
    {
        // One or two leftover bytes are placed at the top of the group with zero bits below. The
        // single byte 4D gives the values 19 and 16, hence "TQ==".
        const uint32 Group = (uint32(Source[Index]) << 16) | (Rest == 2 ? uint32(Source[Index + 1]) << 8 : 0u);
        Text.push_back(GBase64Alphabet[(Group >> 18) & 63]);
        Text.push_back(GBase64Alphabet[(Group >> 12) & 63]);
        Text.push_back(Rest == 2 ? GBase64Alphabet[(Group >> 6) & 63] : '=');
        Text.push_back('=');
    }
    return FString(std::move(Text));
}

bool FBase64::Decode(const FString& Source, TArray<uint8>& Dest)
{
    // Earlier contents are discarded even if the input is then rejected.
    Dest.Reset();
    const std::string& Text = Source.ToStdString();
    const size_t Length = Text.size();
    if (Length % 4 != 0) return false;
    if (Length == 0) return true;
    size_t Padding = 0;
    // The length is at least 4 here, so both indices are valid.
    if (Text[Length - 1] == '=') Padding = Text[Length - 2] == '=' ? 2 : 1;
    // Eight characters ending in one '=' reserve 8 / 4 * 3 - 1 = 5 bytes.
    Dest.Reserve(static_cast<int32>(Length / 4 * 3 - Padding));
    for (size_t Index = 0; Index < Length; Index += 4)
    {
        const bool bLast = Index + 4 == Length;
        const size_t Significant = bLast ? 4 - Padding : 4;
        uint32 Group = 0;
        for (size_t Offset = 0; Offset < 4; ++Offset)
        {
            int32 Value = 0;
            // Padding positions add six zero bits, which keeps the real bytes at bits 16, 8 and 0.
            // In "====" only the last two count as padding, so the first '=' is looked up and
            // rejected.
            if (Offset < Significant)
            {
                Value = Base64Value(static_cast<uint8>(Text[Index + Offset]));
                if (Value < 0)
                {
                    // Bytes from earlier groups must not survive a later bad character.
                    Dest.Reset();
                    return false;
                }
            }
            Group = (Group << 6) | static_cast<uint32>(Value);
        }
        Dest.Add(static_cast<uint8>(Group >> 16));
        if (Significant > 2) Dest.Add(static_cast<uint8>(Group >> 8));
        if (Significant > 3) Dest.Add(static_cast<uint8>(Group));
    }
    return true;
}
