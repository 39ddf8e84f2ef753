/*
 * Implements a string class over UTF-8 bytes kept in Data. Positions and counts taken or returned
 * in characters are converted to and from byte offsets, chiefly by AdvanceChars and NumCharacters,
 * while the work itself is done on bytes. Searches meet in FindBytes and splits into arrays in
 * SplitAtDelimiters. Ignoring case relies on TW::TextCase, whose folding keeps byte lengths, so a
 * match has as many bytes as the text sought. Formatting and number parsing wrap the C and C++
 * libraries with checks of their own.
 */
#include "Containers/UnrealString.h"
#include "Misc/CString.h"
#include "Misc/Crc.h"
#include "Internationalization/TextCase.h"

#include "Utf8Internal.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
char FoldCase(char C) { return FChar::ToLower(C); }

bool CharsEqual(char A, char B, ESearchCase::Type Case)
{
    return Case == ESearchCase::CaseSensitive ? A == B : FoldCase(A) == FoldCase(B);
}

bool IsSpace(char C) { return FChar::IsWhitespace(C); }

// Splits Text at any of Delims (the longest delimiter matching at a position wins).
int32 SplitAtDelimiters(const std::string& Text, const std::vector<std::string_view>& Delims, bool bCullEmpty,
                        TArray<FString>& OutArray)
{
    // Text must not live inside OutArray, since this would destroy it; the callers pass a copy for
    // that reason.
    OutArray.Reset();
    size_t PieceStart = 0;
    size_t I = 0;
    while (I < Text.size())
    {
        size_t MatchLen = 0;
        // Trying all delimiters before accepting one lets "\r\n" win over "\r" whatever their
        // order in the list.
        for (std::string_view D : Delims)
            if (!D.empty() && D.size() > MatchLen && Text.compare(I, D.size(), D) == 0) MatchLen = D.size();
        if (MatchLen == 0)
        {
            ++I;
            continue;
        }
        // An empty piece arises between neighbouring delimiters: "a,,b" gives "a", "", "b", or
        // just "a", "b" when bCullEmpty is set.
        if (I > PieceStart || !bCullEmpty) OutArray.Add(FString(std::string_view(Text).substr(PieceStart, I - PieceStart)));
        I += MatchLen;
        PieceStart = I;
    }
    // The rest after the last delimiter. Without culling, even an empty Text yields one empty
    // piece.
    if (Text.size() > PieceStart || !bCullEmpty) OutArray.Add(FString(std::string_view(Text).substr(PieceStart)));
    return OutArray.Num();
}

// The characters of Text as code points, folded when the match ignores case.
std::u32string ToCodePoints(std::string_view Text, ESearchCase::Type Case)
{
    std::u32string Out;
    Out.reserve(Text.size());
    for (size_t Pos = 0; Pos < Text.size();)
    {
        const char32_t Char = TW::Utf8::Decode(Text, Pos);
        Out += Case == ESearchCase::IgnoreCase ? TW::TextCase::Fold(Char) : Char;
    }
    return Out;
}

bool WildcardMatch(std::u32string_view Str, std::u32string_view Pattern)
{
    // Iterative matcher with one backtrack point for the last '*'.
    size_t S = 0, P = 0;
    // npos means no '*' has been met yet, so a mismatch is final.
    size_t StarPattern = std::u32string_view::npos;
    size_t StarStr = 0;
    while (S < Str.size())
    {
        // Tested before the literal comparison, so a '*' in Pattern is always a wildcard, even
        // when Str has a '*' at that place.
        if (P < Pattern.size() && Pattern[P] == U'*')
        {
            StarPattern = ++P;
            StarStr = S;
        }
        else if (P < Pattern.size() && (Pattern[P] == U'?' || Pattern[P] == Str[S]))
        {
            ++P;
            ++S;
        }
        else if (StarPattern != std::u32string_view::npos)
        {
            // Lets the last '*' swallow one more character and tries again. For "abcc" against
            // "a*c", the first 'c' matches too early, so StarStr moves from 2 to 3 and the second
            // 'c' ends the match.
            P = StarPattern;
            S = ++StarStr;
        }
        else return false;
    }
    while (P < Pattern.size() && Pattern[P] == U'*') ++P;
    // Str is used up, so only trailing '*' could still match, and the loop above has skipped
    // those.
    return P == Pattern.size();
}

constexpr uint64 HighBits = 0x8080808080808080ull;

// The byte offset after up to Count characters from Pos; Count is left with those not found.
size_t AdvanceChars(std::string_view Text, size_t Pos, int64& Count)
{
    while (Count > 0 && Pos < Text.size())
    {
        // Eight ASCII bytes are eight characters, so they can be passed in one step, provided at
        // least eight are still wanted and present.
        if (Count >= 8 && Pos + 8 <= Text.size())
        {
            uint64 Word;
            std::memcpy(&Word, Text.data() + Pos, sizeof(Word));
            if ((Word & HighBits) == 0)
            {
                Pos += 8;
                Count -= 8;
                continue;
            }
        }
        // Steps over one character, after which the word test gets another chance.
        if (static_cast<unsigned char>(Text[Pos]) < 0x80) ++Pos;
        else TW::Utf8::Decode(Text, Pos);
        --Count;
    }
    return Pos;
}
}

namespace TW::TextCase
{
int32 NumCharacters(std::string_view Text)
{
    // One more than the number of bytes, hence more than the characters can number, so the walk
    // always reaches the end. For the two bytes of "é" the count goes from 3 to 2, giving 1.
    int64 Count = static_cast<int64>(Text.size()) + 1;
    const int64 Before = Count;
    AdvanceChars(Text, 0, Count);
    return static_cast<int32>(Before - Count);
}
}

int32 FString::Len() const { return TW::TextCase::NumCharacters(Data); }

size_t FString::ByteOffsetOf(int32 CharIndex) const
{
    int64 Count = CharIndex;
    // Zero or less gives the start, and an index past the end gives Data.size(), so the result
    // always suits substr and insert.
    return CharIndex <= 0 ? 0 : AdvanceChars(Data, 0, Count);
}

int32 FString::CharIndexOf(size_t ByteOffset) const
{
    return TW::TextCase::NumCharacters(std::string_view(Data).substr(0, ByteOffset));
}

// From limits a search from the start; Before limits one from the end, where a match must finish
// at or before it. The limit for the other direction is ignored. Limits and result are byte
// offsets, and npos means not found.
size_t FString::FindBytes(std::string_view Sub, ESearchCase::Type Case, ESearchDir::Type Dir, size_t From, size_t Before) const
{
    const std::string_view Text = Data;
    const auto Search = [&](std::string_view Hay, std::string_view Needle) {
        if (Dir == ESearchDir::FromStart) return Hay.find(Needle, From);
        // Keeps the subtraction below from wrapping round when Sub is longer than the part
        // searched.
        if (Needle.size() > Before) return std::string_view::npos;
        return Hay.rfind(Needle, Before - Needle.size());
    };
    if (Case == ESearchCase::CaseSensitive) return Search(Text, Sub);
    if (TW::TextCase::HasNonAscii(Text) || TW::TextCase::HasNonAscii(Sub))
    {
        // Folding keeps byte lengths, so positions in the folded texts are positions in these.
        return Search(TW::TextCase::Folded(Text), TW::TextCase::Folded(Sub));
    }
    // Both texts are plain ASCII from here on, so they are compared in place without making folded
    // copies.
    const size_t N = Text.size();
    const size_t M = Sub.size();
    if (M > N) return std::string_view::npos;
    const auto MatchesAt = [&](size_t Pos) {
        for (size_t J = 0; J < M; ++J)
            if (FoldCase(Text[Pos + J]) != FoldCase(Sub[J])) return false;
        return true;
    };
    if (Dir == ESearchDir::FromStart)
    {
        for (size_t I = From; I + M <= N; ++I)
            if (MatchesAt(I)) return I;
        return std::string_view::npos;
    }
    if (M > Before) return std::string_view::npos;
    // Starts at the last place where Sub fits: with N = 5, Before = 5 and M = 2 the first position
    // tried is 3. M is no larger than either limit here, so the subtraction cannot wrap.
    for (size_t I = std::min(Before, N) - M + 1; I-- > 0;)
        if (MatchesAt(I)) return I;
    return std::string_view::npos;
}

// Joins two path parts with a single '/' between them: "a" and "b", "a/" and "b", and "a/" and
// "/b" all give "a/b" or its like. An empty left side adds no slash and keeps the right side as it
// is.
FString& FString::operator/=(const FString& Other)
{
    if (Other.IsEmpty()) return *this;
    if (!Data.empty() && Data.back() != '/' && Other.Data.front() != '/') Data += '/';
    if (!Data.empty() && Data.back() == '/' && Other.Data.front() == '/') Data += Other.Data.substr(1);
    else Data += Other.Data;
    return *this;
}

FString& FString::AppendInt(int64 Value)
{
    // Name numbers and keys are appended this way in bulk: no temporary string.
    char Buffer[24];
    // The longest int64, -9223372036854775808, takes 20 characters, so 24 bytes are enough and the
    // conversion cannot run out of room.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
    Data.append(Buffer, Result.ptr);
    return *this;
}

FString& FString::Appendf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    // The text is formatted completely before Append changes this string, so an argument may point
    // into its own buffer.
    Append(PrintfV(Format, Args));
    va_end(Args);
    return *this;
}

bool FString::Equals(const FString& Other, ESearchCase::Type Case) const
{
    if (Data.size() != Other.Data.size()) return false; // folding keeps byte lengths
    if (Case == ESearchCase::CaseSensitive) return Data == Other.Data;
    return TW::TextCase::EqualsIgnoreCase(Data, Other.Data);
}

int32 FString::Compare(const FString& Other, ESearchCase::Type Case) const
{
    if (Case == ESearchCase::IgnoreCase) return TW::TextCase::CompareIgnoreCase(Data, Other.Data);
    const int Result = Data.compare(Other.Data); // bytes as unsigned: code point order for UTF-8
    // The library promises only the sign of Result; callers get exactly -1, 0 or 1.
    return Result < 0 ? -1 : (Result > 0 ? 1 : 0);
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type Case) const
{
    if (Prefix.Data.size() > Data.size()) return false;
    // The head is cut by the prefix's byte length, which is right even when case is ignored.
    const std::string_view Head = std::string_view(Data).substr(0, Prefix.Data.size());
    return Case == ESearchCase::CaseSensitive ? Head == Prefix.View() : TW::TextCase::EqualsIgnoreCase(Head, Prefix.Data);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type Case) const
{
    if (Suffix.Data.size() > Data.size()) return false;
    const std::string_view Tail = std::string_view(Data).substr(Data.size() - Suffix.Data.size());
    return Case == ESearchCase::CaseSensitive ? Tail == Suffix.View() : TW::TextCase::EqualsIgnoreCase(Tail, Suffix.Data);
}

// StartPosition and the result count characters. From the end, a match must finish at or before
// StartPosition: "abc" in "abcabc" with 5 is found at 0, since the one at 3 would finish at 6.
int32 FString::Find(const FString& Sub, ESearchCase::Type Case, ESearchDir::Type Dir, int32 StartPosition) const
{
    size_t Found = std::string_view::npos;
    if (Dir == ESearchDir::FromStart)
    {
        // A negative start counts as 0. AdvanceChars lowers Count to the characters it could not
        // find.
        int64 Count = std::max(0, StartPosition);
        const size_t From = AdvanceChars(Data, 0, Count);
        if (Count > 0) return INDEX_NONE; // starts past the end
        Found = FindBytes(Sub.Data, Case, Dir, From, 0);
    }
    else
    {
        // INDEX_NONE stands for the whole string when searching from the end; other negative
        // positions find nothing.
        if (StartPosition < 0 && StartPosition != INDEX_NONE) return INDEX_NONE;
        const size_t Before = StartPosition == INDEX_NONE ? Data.size() : ByteOffsetOf(StartPosition);
        Found = FindBytes(Sub.Data, Case, Dir, 0, Before);
    }
    return Found == std::string_view::npos ? INDEX_NONE : CharIndexOf(Found);
}

bool FString::FindChar(char C, int32& OutIndex) const
{
    const size_t P = Data.find(C);
    // The byte search is right for an ASCII C, since UTF-8 never uses such a byte inside a longer
    // character; the offset is then turned into a character index.
    OutIndex = P == std::string::npos ? INDEX_NONE : CharIndexOf(P);
    return OutIndex != INDEX_NONE;
}

bool FString::FindLastChar(char C, int32& OutIndex) const
{
    const size_t P = Data.rfind(C);
    OutIndex = P == std::string::npos ? INDEX_NONE : CharIndexOf(P);
    return OutIndex != INDEX_NONE;
}

bool FString::MatchesWildcard(const FString& Wildcard, ESearchCase::Type Case) const
{
    return WildcardMatch(ToCodePoints(Data, Case), ToCodePoints(Wildcard.Data, Case));
}

FString FString::Left(int32 Count) const { return FString(Data.substr(0, ByteOffsetOf(Count))); }
FString FString::Right(int32 Count) const
{
    if (Count <= 0) return FString();
    const int32 N = Len();
    // Right(2) of "abcde" starts at character 5 - 2 = 3 and gives "de"; a Count above N takes the
    // whole string.
    return FString(Data.substr(ByteOffsetOf(N - std::min(Count, N))));
}
FString FString::LeftChop(int32 Count) const
{
    const int32 N = Len();
    // The clamp makes a negative Count chop nothing and a large one chop everything.
    return Left(N - std::clamp(Count, 0, N));
}
FString FString::RightChop(int32 Count) const { return FString(Data.substr(ByteOffsetOf(Count))); }
FString FString::Mid(int32 Start, int32 Count) const
{
    const size_t From = ByteOffsetOf(Start);
    int64 Chars = std::max(0, Count);
    // Stops at the end of Data, so Count may be as large as an int32 allows without Start + Count
    // ever being computed. A Start past the end gives an empty result.
    const size_t To = AdvanceChars(Data, From, Chars);
    return FString(Data.substr(From, To - From));
}

bool FString::Split(const FString& Delim, FString* OutLeft, FString* OutRight, ESearchCase::Type Case,
                    ESearchDir::Type Dir) const
{
    const size_t Pos = FindBytes(Delim.Data, Case, Dir, 0, Data.size());
    if (Pos == std::string_view::npos) return false;
    // Copy first: an output may be this string itself.
    FString LeftPart(Data.substr(0, Pos));
    // The matched text has Delim's byte length even when it differs in case, so the right part
    // starts just after it.
    FString RightPart(Data.substr(Pos + Delim.Data.size()));
    if (OutLeft) *OutLeft = std::move(LeftPart);
    if (OutRight) *OutRight = std::move(RightPart);
    return true;
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const char* Delim, bool bCullEmpty) const
{
    const std::string D = Delim ? Delim : "";
    if (D.empty())
    {
        // Copied before the reset because this string may be an element of OutArray.
        const FString Copy = *this;
        OutArray.Reset();
        if (!Copy.IsEmpty() || !bCullEmpty) OutArray.Add(Copy);
        return OutArray.Num();
    }
    const std::string Copy = Data;
    return SplitAtDelimiters(Copy, {D}, bCullEmpty, OutArray);
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const char* const* Delims, int32 NumDelims, bool bCullEmpty) const
{
    std::vector<std::string_view> List;
    for (int32 I = 0; Delims && I < NumDelims; ++I)
        if (Delims[I]) List.emplace_back(Delims[I]);
    const std::string Copy = Data;
    return SplitAtDelimiters(Copy, List, bCullEmpty, OutArray);
}

int32 FString::ParseIntoArrayWS(TArray<FString>& OutArray, const char* ExtraDelim, bool bCullEmpty) const
{
    // The last slot is kept for ExtraDelim, which is matched as one whole delimiter and not as a
    // set of characters.
    std::vector<std::string_view> List = {" ", "\t", "\r", "\n", ""};
    if (ExtraDelim && *ExtraDelim) List.back() = ExtraDelim;
    const std::string Copy = Data;
    return SplitAtDelimiters(Copy, List, bCullEmpty, OutArray);
}

int32 FString::ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty) const
{
    const std::string Copy = Data;
    // A "\r\n" pair is one line break here, because the longest delimiter wins; it leaves no empty
    // line between its two characters.
    return SplitAtDelimiters(Copy, {"\r\n", "\r", "\n"}, bCullEmpty, OutArray);
}

FString FString::Replace(const FString& From, const FString& To, ESearchCase::Type Case) const
{
    FString Result = *this;
    Result.ReplaceInline(From, To, Case);
    return Result;
}

int32 FString::ReplaceInline(const FString& From, const FString& To, ESearchCase::Type Case)
{
    // An empty From would match at every position without moving Pos, and the loop would not end.
    if (From.IsEmpty() || IsEmpty()) return 0;
    std::string Result;
    int32 Count = 0;
    size_t Pos = 0;
    while (true)
    {
        // Searches the unchanged Data from just after the last match, so inserted text is never
        // searched again. Replacing "aa" by "a" in "aaaa" gives "aa" with a count of 2.
        const size_t Found = FindBytes(From.Data, Case, ESearchDir::FromStart, Pos, 0);
        if (Found == std::string_view::npos) break;
        Result.append(Data, Pos, Found - Pos);
        Result += To.Data;
        Pos = Found + From.Data.size();
        ++Count;
    }
    if (Count == 0) return 0;
    Result.append(Data, Pos, std::string::npos);
    // Data is replaced only at the end, so From and To may refer to this string itself.
    Data = std::move(Result);
    return Count;
}

FString FString::ReplaceCharWithEscapedChar() const
{
    std::string Out;
    Out.reserve(Data.size());
    for (char C : Data)
    {
        switch (C)
        {
        case '\\': Out += "\\\\"; break;
        case '\n': Out += "\\n"; break;
        case '\r': Out += "\\r"; break;
        case '\t': Out += "\\t"; break;
        case '\'': Out += "\\'"; break;
        case '"': Out += "\\\""; break;
        default: Out += C;
        }
    }
    return FString(std::move(Out));
}

void FString::ReplaceCharInline(char From, char To, ESearchCase::Type Case)
{
    // Replaces byte for byte, so the length stays the same; From and To are meant as single ASCII
    // characters.
    for (char& C : Data)
        if (CharsEqual(C, From, Case)) C = To;
}

void FString::InsertAt(int32 Index, char C)
{
    // A negative Index inserts at the start, and one past the end appends.
    Data.insert(ByteOffsetOf(Index), 1, C);
}

void FString::InsertAt(int32 Index, const FString& Str)
{
    Data.insert(ByteOffsetOf(Index), Str.Data);
}

void FString::RemoveAt(int32 Index, int32 Count, bool bAllowShrinking)
{
    if (Index < 0 || Count <= 0) return;
    int64 Skip = Index;
    const size_t From = AdvanceChars(Data, 0, Skip);
    // Skip is still above zero when Index lies past the end; there is nothing to remove then.
    if (Skip > 0 || From >= Data.size()) return;
    int64 Chars = Count;
    const size_t To = AdvanceChars(Data, From, Chars);
    Data.erase(From, To - From);
    // Memory is given back only when much would be saved: with 100 bytes left, the capacity must
    // exceed 232.
    if (bAllowShrinking && Data.capacity() > 2 * Data.size() + 32) Data.shrink_to_fit();
}

bool FString::RemoveFromStart(const FString& Prefix, ESearchCase::Type Case)
{
    // An empty prefix counts as not removed, so a loop that strips until false comes to an end.
    if (Prefix.IsEmpty() || !StartsWith(Prefix, Case)) return false;
    Data.erase(0, Prefix.Data.size());
    return true;
}

bool FString::RemoveFromEnd(const FString& Suffix, ESearchCase::Type Case)
{
    if (Suffix.IsEmpty() || !EndsWith(Suffix, Case)) return false;
    Data.resize(Data.size() - Suffix.Data.size());
    return true;
}

FString FString::Reverse() const
{
    std::string Out(Data.size(), '\0');
    // Write moves back from the end by one whole character at a time, keeping the bytes of each in
    // order. For "aé" the 'a' lands at offset 2 and the two bytes of 'é' at 0 and 1.
    size_t Write = Data.size();
    for (size_t Pos = 0; Pos < Data.size();)
    {
        const size_t Start = Pos;
        TW::Utf8::Decode(Data, Pos);
        const size_t Count = Pos - Start;
        Write -= Count;
        Data.copy(Out.data() + Write, Count, Start);
    }
    return FString(std::move(Out));
}

FString FString::ToUpper() const
{
    FString R = *this;
    R.ToUpperInline();
    return R;
}

FString FString::ToLower() const
{
    FString R = *this;
    R.ToLowerInline();
    return R;
}

void FString::ToUpperInline()
{
    // Text beyond ASCII is rebuilt by TextCase; plain ASCII is changed in place without a second
    // string.
    if (TW::TextCase::HasNonAscii(Data)) Data = TW::TextCase::Uppered(Data);
    else for (char& C : Data) C = FChar::ToUpper(C);
}

void FString::ToLowerInline()
{
    if (TW::TextCase::HasNonAscii(Data)) Data = TW::TextCase::Lowered(Data);
    else for (char& C : Data) C = FChar::ToLower(C);
}

FString FString::TrimStart() const
{
    size_t I = 0;
    while (I < Data.size() && IsSpace(Data[I])) ++I;
    return FString(Data.substr(I));
}

FString FString::TrimEnd() const
{
    size_t N = Data.size();
    while (N > 0 && IsSpace(Data[N - 1])) --N;
    return FString(Data.substr(0, N));
}

FString FString::TrimStartAndEnd() const { return TrimStart().TrimEnd(); }

FString FString::TrimQuotes(bool* bQuotesRemoved) const
{
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    const bool bQuoted = Data.size() >= 2 && Data.front() == '"' && Data.back() == '"';
    if (bQuotesRemoved) *bQuotesRemoved = bQuoted;
    return bQuoted ? FString(Data.substr(1, Data.size() - 2)) : *this;
}

FString FString::TrimChar(char C, bool* bCharRemoved) const
{
    size_t Start = 0;
    size_t End = Data.size();
    if (Start < End && Data[Start] == C) ++Start;
    // Compares with the moved Start, so a string holding just C is cut once and not twice. Each
    // end loses at most one C, and either may be cut without the other.
    if (End > Start && Data[End - 1] == C) --End;
    if (bCharRemoved) *bCharRemoved = Start != 0 || End != Data.size();
    return FString(Data.substr(Start, End - Start));
}

FString FString::LeftPad(int32 Count) const
{
    // Counted in characters, so accented text is padded to the same number of characters as plain
    // text.
    const int32 Pad = Count - Len();
    return Pad > 0 ? FString(Pad, ' ') + *this : *this;
}

FString FString::RightPad(int32 Count) const
{
    const int32 Pad = Count - Len();
    return Pad > 0 ? *this + FString(Pad, ' ') : *this;
}

bool FString::IsNumeric() const { return FCString::IsNumeric(Data.c_str()); }

bool FString::ToBool() const { return FCString::ToBool(Data.c_str()); }

FString FString::Printf(const char* Format, ...)
{
    va_list Args;
    va_start(Args, Format);
    FString Result = PrintfV(Format, Args);
    va_end(Args);
    return Result;
}

// Formats into a small stack buffer first and repeats the work on the heap only if the text did
// not fit. A null format, an error or an empty result gives an empty string.
FString FString::PrintfV(const char* Format, va_list Args)
{
    if (!Format) return FString();
    char Small[256];
    va_list Copy;
    // vsnprintf uses up the list it is given; Args must stay fresh for a possible second pass.
    va_copy(Copy, Args);
    const int Needed = std::vsnprintf(Small, sizeof(Small), Format, Copy);
    va_end(Copy);
    if (Needed <= 0) return FString();
    // Needed leaves out the terminating zero, so 255 characters fit in Small and 256 do not.
    if (static_cast<size_t>(Needed) < sizeof(Small)) return FString(std::string(Small, static_cast<size_t>(Needed)));
    std::string Buffer(static_cast<size_t>(Needed) + 1, '\0');
    std::vsnprintf(Buffer.data(), Buffer.size(), Format, Args);
    // Drops the extra byte that was there for the terminating zero.
    Buffer.resize(static_cast<size_t>(Needed));
    return FString(std::move(Buffer));
}

FString FStringFormatArg::ToFormattedString() const
{
    switch (Type)
    {
    case Int: return FString(std::to_string(IntValue));
    case UInt: return FString(std::to_string(UIntValue));
    // "%f" always writes six decimals, so 1.5 becomes "1.500000".
    case Double: return FString::Printf("%f", DoubleValue);
    case String:
    case StringLiteral: return StringValue;
    }
    return FString();
}

namespace
{
// Writes Format with each "{Name}" replaced by Lookup(Name); unknown names stay as written.
template <typename LookupT>
FString FormatWith(const char* Format, LookupT&& Lookup)
{
    std::string Out;
    const std::string_view Fmt = Format ? Format : "";
    size_t I = 0;
    while (I < Fmt.size())
    {
        const size_t Open = Fmt.find('{', I);
        if (Open == std::string_view::npos)
        {
            Out.append(Fmt.substr(I));
            break;
        }
        Out.append(Fmt.substr(I, Open - I));
        const size_t Close = Fmt.find('}', Open + 1);
        if (Close == std::string_view::npos)
        {
            // A brace that is never closed is plain text, and so is all that follows it.
            Out.append(Fmt.substr(Open));
            break;
        }
        const std::string_view Name = Fmt.substr(Open + 1, Close - Open - 1);
        if (Name.find('{') != std::string_view::npos)
        {
            // "{{0}": the first brace is plain text.
            Out += '{';
            // Goes on just after the first brace, so the inner one can still open a name. With
            // argument 0 being "x", "{{0}" becomes "{x".
            I = Open + 1;
            continue;
        }
        if (const FStringFormatArg* Arg = Lookup(Name)) Out += Arg->ToFormattedString().ToStdString();
        else Out.append(Fmt.substr(Open, Close - Open + 1));
        // Continues in Fmt and not in Out, so braces inside an inserted value are never expanded.
        I = Close + 1;
    }
    return FString(std::move(Out));
}
}

FString FString::Format(const char* InFormat, const FStringFormatOrderedArguments& Args)
{
    return FormatWith(InFormat, [&Args](std::string_view Name) -> const FStringFormatArg* {
        // Nine digits reach at most 999999999, which an int32 holds, so Index cannot overflow
        // below.
        if (Name.empty() || Name.size() > 9) return nullptr;
        int32 Index = 0;
        for (char C : Name)
        {
            if (!FChar::IsDigit(C)) return nullptr;
            Index = Index * 10 + (C - '0');
        }
        // A null result makes FormatWith leave the placeholder as written.
        return Args.IsValidIndex(Index) ? &Args[Index] : nullptr;
    });
}

FString FString::FormatNamedImpl(const char* InFormat, const void* Context,
                                 const FStringFormatArg* (*Lookup)(const void* Context, std::string_view Name))
{
    return FormatWith(InFormat, [Context, Lookup](std::string_view Name) { return Lookup(Context, Name); });
}

FString FString::FromInt(int64 Value) { return FString(std::to_string(Value)); }

// Writes "%f" output without needless zeros, then pads to at least MinFractionalDigits. With a
// minimum of 1, 2.0 goes from "2.000000" to "2" and then to "2.0", while 1.5 simply becomes "1.5".
FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
    if (std::isnan(Value)) return FString("nan");
    if (std::isinf(Value)) return FString(Value < 0 ? "-inf" : "inf");
    // Negative zero compares equal to 0.0, so the assignment takes away its sign.
    if (Value == 0.0) Value = 0.0; // no negative zero
    std::string S = FString::Printf("%f", Value).ToStdString();
    const int32 MinDigits = std::max(0, MinFractionalDigits);
    const size_t Dot = S.find('.');
    if (Dot != std::string::npos)
    {
        size_t Keep = S.size();
        while (Keep > Dot + 1 && S[Keep - 1] == '0') --Keep;
        if (Keep == Dot + 1) --Keep; // drop a bare '.'
        S.resize(Keep);
    }
    if (MinDigits > 0)
    {
        size_t P = S.find('.');
        if (P == std::string::npos)
        {
            S += '.';
            P = S.size() - 1;
        }
        // Digits after the point; if there are already enough, nothing is cut back to the minimum.
        const size_t Have = S.size() - P - 1;
        if (Have < static_cast<size_t>(MinDigits)) S.append(static_cast<size_t>(MinDigits) - Have, '0');
    }
    // A value that prints as zero is written without its sign.
    bool bAllZero = true;
    for (char C : S)
        if (C != '-' && C != '0' && C != '.') bAllZero = false;
    // Small negative values still reach this point: -0.0000001 prints as "-0.000000", shrinks to
    // "-0" and loses its sign here.
    if (bAllZero && !S.empty() && S[0] == '-') S.erase(0, 1);
    return FString(std::move(S));
}

FString FString::Join(const TArray<FString>& Parts, const char* Separator)
{
    FString Result;
    for (int32 I = 0; I < Parts.Num(); ++I)
    {
        // Written before each part but the first, so there is no separator at either end.
        if (I > 0) Result += Separator;
        Result += Parts[I];
    }
    return Result;
}

FString FString::BytesToHex(const uint8* Bytes, int32 Count)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string Out;
    for (int32 I = 0; Bytes && I < Count; ++I)
    {
        // The high half of the byte comes first: 0x3F gives "3F".
        Out += Digits[Bytes[I] >> 4];
        Out += Digits[Bytes[I] & 0xF];
    }
    return FString(std::move(Out));
}

uint32 GetTypeHash(const FString& S)
{
    // ASCII letters hash alike in either case; other letters are folded first, so that every
    // spelling equal without regard to case hashes alike.
    if (TW::TextCase::HasNonAscii(S.Data))
    {
        const std::string Folded = TW::TextCase::Folded(S.Data);
        // The length is given in bytes, as in the plain path below, and folding leaves it
        // unchanged.
        return FCrc::Strihash_DEPRECATED(static_cast<int32>(Folded.size()), Folded.data());
    }
    return FCrc::Strihash_DEPRECATED(S.NumBytes(), S.Data.data());
}

namespace LexConv
{
// Accepts a whole decimal number with optional sign and surrounding blanks: " 42 " gives 42, while
// "12abc" fails. Out keeps its old value on failure.
bool TryParseInt64(const FString& Text, int64& Out)
{
    const FString T = Text.TrimStartAndEnd();
    if (T.IsEmpty()) return false;
    // strtoll reports a value out of range through errno but never clears it, so an old error must
    // be wiped first.
    errno = 0;
    char* End = nullptr;
    const long long V = std::strtoll(*T, &End, 10);
    // End == *T means that no digits were read, and a character left at End means that something
    // follows the number.
    if (errno != 0 || End == *T || *End != '\0') return false;
    Out = V;
    return true;
}

// Follows the same pattern with strtod, so "1e3" is accepted as 1000. Trailing text fails and
// leaves Out alone.
bool TryParseDouble(const FString& Text, double& Out)
{
    const FString T = Text.TrimStartAndEnd();
    if (T.IsEmpty()) return false;
    char* End = nullptr;
    const double V = std::strtod(*T, &End);
    if (End == *T || *End != '\0') return false;
    Out = V;
    return true;
}
}
