/*
 * Holds the process command line as one mutex-guarded string and picks values, switches, tokens
 * and commands out of such text. The FCommandLine functions reach the shared text through Storage
 * and lock it for each access. The FParse functions work on whatever stream the caller passes and
 * never read the stored text themselves. Keyed lookups go through FindMatch to FParse::Value for
 * strings, and the numeric and bool overloads convert the text it extracts. On failure those
 * overloads leave the caller's variable as it was, so a default can be put there first.
 */
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"

#include "HAL/IConsoleManager.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

namespace
{
struct FCommandLineStorage
{
    std::mutex Mutex;
    std::string Text;
    bool bInitialized = false;
};

FCommandLineStorage& Storage()
{
    // Built on first use, so code that runs during static initialization can already reach it.
    static FCommandLineStorage Instance;
    return Instance;
}

bool IsSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

char Lower(char C)
{
    // tolower is undefined for negative values other than EOF, hence the cast for bytes above 127.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
}

bool StartsWithNoCase(const char* Text, const char* Prefix)
{
    for (; *Prefix; ++Text, ++Prefix)
    {
        if (!*Text || Lower(*Text) != Lower(*Prefix)) return false;
    }
    return true;
}

// Where the text after Match starts, for a Match found at a word start; null if none.
const char* FindMatch(const char* Stream, const char* Match)
{
    if (!Stream || !Match || !*Match) return nullptr;
    bool bInQuotes = false;
    for (const char* P = Stream; *P; ++P)
    {
        if (*P == '"') bInQuotes = !bInQuotes;
        // Quoted text is not searched, so a key inside another value is not found; a Match that
        // itself begins with a quote is exempt.
        if (bInQuotes && *Match != '"') continue;
        const bool bWordStart = P == Stream || IsSpace(P[-1]) || P[-1] == '-' || P[-1] == '/' || P[-1] == '"';
        // With Match "ResX=", the stream "-ResX=1280 -log" gives "1280 -log", while "MaxResX=1280"
        // gives nothing because x comes before the key.
        if (bWordStart && StartsWithNoCase(P, Match)) return P + std::char_traits<char>::length(Match);
    }
    return nullptr;
}
}

const TCHAR* FCommandLine::Get()
{
    FCommandLineStorage& S = Storage();
    std::lock_guard Lock(S.Mutex);
    // Stays valid until the next Set or Append.
    return S.Text.c_str();
}

FString FCommandLine::GetString()
{
    FCommandLineStorage& S = Storage();
    std::lock_guard Lock(S.Mutex);
    // Copies while the lock is held, so the result is unaffected by a later Set or Append, unlike
    // the pointer from Get.
    return FString(S.Text);
}

bool FCommandLine::Set(const TCHAR* NewCommandLine)
{
    FCommandLineStorage& S = Storage();
    std::lock_guard Lock(S.Mutex);
    // Null stores an empty line, and that still counts as initialized.
    S.Text = NewCommandLine ? NewCommandLine : "";
    S.bInitialized = true;
    return true;
}

void FCommandLine::Append(const TCHAR* AppendString)
{
    if (!AppendString) return;
    FCommandLineStorage& S = Storage();
    std::lock_guard Lock(S.Mutex);
    // No separator is put in: appending "-log" to "Game" gives "Game-log", so the caller brings
    // the space. The initialized flag is left alone.
    S.Text += AppendString;
}

bool FCommandLine::IsInitialized()
{
    FCommandLineStorage& S = Storage();
    std::lock_guard Lock(S.Mutex);
    return S.bInitialized;
}

FString FCommandLine::BuildFromArgV(int32 ArgC, const char* const* ArgV)
{
    std::string Out;
    // Starts at 1 because argument 0 is by convention the program name.
    for (int32 I = 1; I < ArgC; ++I)
    {
        if (!ArgV[I]) continue;
        std::string Arg = ArgV[I];
        if (!Out.empty()) Out += ' ';
        const size_t Space = Arg.find(' ');
        // An argument that already contains a quote is passed on as it is, so it does not get
        // quoted twice.
        if (Space != std::string::npos && Arg.find('"') == std::string::npos)
        {
            // -Key=Value with spaces becomes -Key="Value"; a bare argument is quoted whole.
            const size_t Equals = Arg.find('=');
            // The equals sign must come before the first space to count as a key's: -Dir=My Files
            // becomes -Dir="My Files", but my file=1 is quoted whole.
            if (Equals != std::string::npos && Equals < Space) Arg = Arg.substr(0, Equals + 1) + '"' + Arg.substr(Equals + 1) + '"';
            else Arg = '"' + Arg + '"';
        }
        Out += Arg;
    }
    return FString(std::move(Out));
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator)
{
    const char* Start = FindMatch(Stream, Match);
    if (!Start) return false;
    std::string Out;
    if (*Start == '"')
    {
        // A quoted value runs to the next quote or the end of the text; separators inside it do
        // not end it and backslashes are kept.
        const char* End = Start + 1;
        while (*End && *End != '"') ++End;
        Out.assign(Start + 1, End);
    }
    else
    {
        const char* End = Start;
        while (*End && !IsSpace(*End) && !(bShouldStopOnSeparator && (*End == ',' || *End == ')'))) ++End;
        // An empty range is still a success: "-Name= -log" yields an empty value and true.
        Out.assign(Start, End);
    }
    Value = FString(std::move(Out));
    return true;
}

namespace
{
template <typename IntType>
bool ParseInteger(const TCHAR* Stream, const TCHAR* Match, IntType& Value)
{
    FString Text;
    if (!FParse::Value(Stream, Match, Text)) return false;
    // strtoll sets errno only on failure, so an older error has to be cleared first.
    errno = 0;
    char* End = nullptr;
    const long long Parsed = std::strtoll(*Text, &End, 10);
    // Fails without leading digits or beyond 64 bits; trailing text is accepted, so "12abc" reads
    // as 12.
    if (End == *Text || errno != 0) return false;
    Value = static_cast<IntType>(Parsed);
    return true;
}

template <typename FloatType>
bool ParseFloating(const TCHAR* Stream, const TCHAR* Match, FloatType& Value)
{
    FString Text;
    if (!FParse::Value(Stream, Match, Text)) return false;
    char* End = nullptr;
    const double Parsed = std::strtod(*Text, &End);
    if (End == *Text) return false;
    Value = static_cast<FloatType>(Parsed);
    return true;
}
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& Value) { return ParseInteger(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, uint32& Value) { return ParseInteger(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int64& Value) { return ParseInteger(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& Value) { return ParseFloating(Stream, Match, Value); }
bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, double& Value) { return ParseFloating(Stream, Match, Value); }

bool FParse::Bool(const TCHAR* Stream, const TCHAR* Match, bool& OnOff)
{
    FString Text;
    if (!Value(Stream, Match, Text)) return false;
    bool Parsed = false;
    // Parsed shields OnOff: text that is not accepted as a bool leaves the caller's value in
    // place.
    if (!TryParseConsoleBool(Text, Parsed)) return false;
    OnOff = Parsed;
    return true;
}

bool FParse::Param(const TCHAR* Stream, const TCHAR* Param)
{
    if (!Stream || !Param || !*Param) return false;
    const size_t Length = std::char_traits<char>::length(Param);
    bool bInQuotes = false;
    for (const char* P = Stream; *P; ++P)
    {
        if (*P == '"') bInQuotes = !bInQuotes;
        if (bInQuotes) continue;
        const bool bWordStart = P == Stream || IsSpace(P[-1]) || P[-1] == '-' || P[-1] == '/';
        if (!bWordStart || !StartsWithNoCase(P, Param)) continue;
        const char After = P[Length];
        // The word must end here: Param "log" matches "-log" but neither "-logfile" nor "-log=1".
        if (After == '\0' || IsSpace(After)) return true;
    }
    return false;
}

// Takes the next token and moves Stream past it, so repeated calls walk the text until false. Arg
// is emptied first, and a quoted empty token returns true with an empty Arg, so the result has to
// be judged by the return value.
bool FParse::Token(const TCHAR*& Stream, FString& Arg, bool bUseEscape)
{
    Arg.Empty();
    if (!Stream) return false;
    while (*Stream && IsSpace(*Stream)) ++Stream;
    if (!*Stream) return false;
    std::string Out;
    if (*Stream == '"')
    {
        ++Stream;
        while (*Stream && *Stream != '"')
        {
            // Steps over the backslash so that the escaped quote or backslash is added as text and
            // does not end the token.
            if (bUseEscape && *Stream == '\\' && (Stream[1] == '"' || Stream[1] == '\\')) ++Stream;
            Out += *Stream++;
        }
        if (*Stream == '"') ++Stream;
    }
    else
    {
        while (*Stream && !IsSpace(*Stream)) Out += *Stream++;
    }
    Arg = FString(std::move(Out));
    return true;
}

// Consumes Match as a whole leading word, ignoring case. "stat fps" with Match "stat" leaves
// Stream at "fps"; "statfps" is refused and Stream does not move.
bool FParse::Command(const TCHAR** Stream, const TCHAR* Match, bool /*bParseMightTriggerExecution*/)
{
    if (!Stream || !*Stream || !Match) return false;
    const char* P = *Stream;
    while (*P && IsSpace(*P)) ++P;
    if (!StartsWithNoCase(P, Match)) return false;
    const char* After = P + std::char_traits<char>::length(Match);
    if (*After && !IsSpace(*After)) return false;
    while (*After && IsSpace(*After)) ++After;
    *Stream = After;
    return true;
}
