/*
 * Walks a script's text line by line and copies it to a result, leaving out directive lines and
 * the lines of branches not taken. A stack with one entry per open "#if" decides whether a line is
 * kept, and directives inside a skipped branch are still parsed so that nesting stays balanced.
 * Each input line gives one output line, even if blank. The caller's text is replaced only after
 * the whole input has passed.
 */
#include "ScriptConditionals.h"

#include "ScriptHost.h"

#include <algorithm>
#include <vector>

namespace TW::Script
{
namespace
{
// One open "#if": whether its first branch was taken, whether "#else" was seen, and where it began.
struct FOpenSection
{
    bool bTaken = false;
    bool bInElse = false;
    int32 Line = 0;
};

bool IsSpace(char C)
{
    // The carriage return counts as space, so "#endif\r" from a file with CRLF line ends is still
    // read as "#endif".
    return C == ' ' || C == '\t' || C == '\r';
}

std::string Trimmed(const std::string& Line)
{
    size_t First = 0;
    while (First < Line.size() && IsSpace(Line[First])) ++First;
    size_t Last = Line.size();
    while (Last > First && IsSpace(Line[Last - 1])) --Last;
    return Line.substr(First, Last - First);
}

bool IsWord(const std::string& Word)
{
    // The cast to unsigned char is needed because isalpha and isalnum are undefined for negative
    // char values, which bytes of non-ASCII text can be.
    if (Word.empty() || !(std::isalpha(static_cast<unsigned char>(Word[0])) || Word[0] == '_')) return false;
    return std::all_of(Word.begin(), Word.end(), [](char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; });
}

bool HasFlag(const TArray<FString>& Flags, const std::string& Word)
{
    for (const FString& Flag : Flags)
    {
        if (Flag.ToStdString() == Word) return true;
    }
    return false;
}

bool IsActive(const std::vector<FOpenSection>& Open)
{
    // A section lets lines through when exactly one of the two is true: its "#if" was taken and no
    // "#else" came yet, or it was not taken and "#else" was passed. One closed outer section
    // silences everything nested in it; with no open section the result is true.
    return std::all_of(Open.begin(), Open.end(), [](const FOpenSection& S) { return S.bTaken != S.bInElse; });
}

void LogError(const FString& Section, int32 Line, const std::string& Message)
{
    UE_LOG(LogAngelscript, Error, TEXT("%s(%d,1): error: %s"), *Section, Line, Message.c_str());
}
}

bool ApplyConditionalSections(const FString& Section, std::string& Text, const TArray<FString>& Flags)
{
    std::vector<FOpenSection> Open;
    std::string Result;
    Result.reserve(Text.size());
    int32 LineNumber = 0;
    // The bound is "<=" so that a last line without a newline, or an empty text, still gets its
    // pass. For "a\n" the second pass sees an empty line and adds nothing.
    for (size_t Start = 0; Start <= Text.size();)
    {
        const size_t End = std::min(Text.find('\n', Start), Text.size());
        const std::string Line = Text.substr(Start, End - Start);
        ++LineNumber;
        const std::string Directive = Trimmed(Line);
        if (!Directive.empty() && Directive[0] == '#')
        {
            const size_t Space = Directive.find_first_of(" \t");
            const std::string Keyword = Directive.substr(0, Space);
            const std::string Argument = Space == std::string::npos ? std::string() : Trimmed(Directive.substr(Space));
            if (Keyword == "#if")
            {
                if (!IsWord(Argument))
                {
                    LogError(Section, LineNumber, "#if takes one word, not '" + Argument + "'");
                    return false;
                }
                // Pushed even when an outer section is inactive, so that the inner "#endif" closes
                // this entry and not the outer one.
                Open.push_back({HasFlag(Flags, Argument), false, LineNumber});
            }
            else if (Keyword == "#else" || Keyword == "#endif")
            {
                if (!Argument.empty() && Argument.rfind("//", 0) != 0)
                {
                    LogError(Section, LineNumber, Keyword + " takes nothing after it");
                    return false;
                }
                if (Open.empty() || (Keyword == "#else" && Open.back().bInElse))
                {
                    LogError(Section, LineNumber, Keyword + (Open.empty() ? " without #if" : " after #else"));
                    return false;
                }
                if (Keyword == "#else") Open.back().bInElse = true;
                else Open.pop_back();
            }
            else
            {
                LogError(Section, LineNumber, "unknown directive '" + Keyword + "' (scripts know #if WORD, #else and #endif)");
                return false;
            }
        }
        else if (IsActive(Open))
        {
            Result += Line;
        }
        // The newline is added for dropped lines and directives too, which keeps the line count
        // unchanged.
        if (End < Text.size()) Result += '\n';
        Start = End + 1;
    }
    if (!Open.empty())
    {
        // The innermost section still open is the one reported, at the line of its "#if".
        LogError(Section, Open.back().Line, "#if without #endif");
        return false;
    }
    Text = std::move(Result);
    return true;
}
}
