/*
 * Loads, layers, queries, edits and saves ini configuration. FConfigCacheIni keeps one FConfigFile
 * per name, loaded on first request, and each file holds ordered sections whose entries are
 * ordered key and value pairs with repeated keys allowed. Text enters through
 * ProcessInputFileContents, which applies its lines on top of what earlier layers left, and leaves
 * through Flush, which for layered files writes only the differences from the defaults. Within a
 * section, removals are first marked and later compacted, and key lookups are meant for the
 * compacted state. The cache's mutex guards its map of files, but pointers it hands out are used
 * after the lock is released.
 */
#include "Misc/ConfigCacheIni.h"

#include "HAL/IConsoleManager.h"
#include "Logging/LogMacros.h"
#include "Misc/ConfigUtilities.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

DEFINE_LOG_CATEGORY_STATIC(LogConfig, Log, All);

// These are short names, not paths: LoadLayers turns "Engine" into DefaultEngine.ini plus a saved
// Engine.ini.
FString GEngineIni(TEXT("Engine"));
FString GGameIni(TEXT("Game"));
FString GInputIni(TEXT("Input"));
FString GGameUserSettingsIni(TEXT("GameUserSettings"));
FString GScalabilityIni(TEXT("Scalability"));
FString GEditorIni(TEXT("Editor"));

FConfigCacheIniRef GConfig;

FConfigCacheIni* FConfigCacheIniRef::Get() const
{
    // Created on first use, so GConfig works whatever the order of static initialization.
    static FConfigCacheIni Instance;
    return &Instance;
}

// --- FConfigSection ----------------------------------------------------------------------------

uint64 FConfigSection::HashKeyValue(const FName& Key, const FString& Value)
{
    // Different pairs can share a hash, so code that looks a pair up must still compare key and
    // value. The value is hashed byte by byte, which fits the case-sensitive comparisons used with
    // it.
    const uint64 ValueHash = std::hash<std::string_view>()(Value.View());
    return (static_cast<uint64>(GetTypeHash(Key)) * 0x9E3779B97F4A7C15ULL) ^ ValueHash;
}

// Enters one position in both indexes. Positions must come in ascending order, because the front
// of a key's list is taken as its first occurrence.
void FConfigSection::IndexEntry(int32 Position)
{
    const FEntry& Entry = Entries[static_cast<size_t>(Position)];
    KeyPositions[Entry.Key].push_back(Position);
    KeyValuePositions.emplace(HashKeyValue(Entry.Key, Entry.Value.Value), Position);
}

void FConfigSection::Reindex()
{
    KeyPositions.clear();
    KeyValuePositions.clear();
    for (int32 Position = 0; Position < static_cast<int32>(Entries.size()); ++Position) IndexEntry(Position);
}

// Flags an entry but leaves it in Entries, so the other positions stay valid. The caller has to
// take it out of the indexes, and must not pass a position twice, since NumRemoved would count it
// twice.
void FConfigSection::MarkRemoved(int32 Position)
{
    // The flags exist only while something is marked; an empty vector means that no entry is.
    if (Removed.empty()) Removed.assign(Entries.size(), 0);
    Removed[static_cast<size_t>(Position)] = 1;
    ++NumRemoved;
}

// Takes already marked positions out of the key-value index. Marking has to come first, since
// IsLive decides here what is dropped, and the entries must still hold their old values, since the
// hashes are computed from them.
void FConfigSection::UnindexRemoved(const std::vector<int32>& Positions)
{
    // One pass over each hash's entries, however many of the positions share it.
    std::vector<uint64> Hashes;
    Hashes.reserve(Positions.size());
    for (const int32 Position : Positions)
    {
        const FEntry& Entry = Entries[static_cast<size_t>(Position)];
        Hashes.push_back(HashKeyValue(Entry.Key, Entry.Value.Value));
    }
    // Sorting brings equal hashes together so that unique can drop the repeats.
    std::sort(Hashes.begin(), Hashes.end());
    Hashes.erase(std::unique(Hashes.begin(), Hashes.end()), Hashes.end());
    for (const uint64 Hash : Hashes)
    {
        const auto [First, Last] = KeyValuePositions.equal_range(Hash);
        // erase invalidates only the iterator it is given and returns the next one, so Last stays
        // usable.
        for (auto It = First; It != Last;) It = IsLive(It->second) ? std::next(It) : KeyValuePositions.erase(It);
    }
}

int32 FConfigSection::MarkValueRemoved(const FName& Key, const FString& Value)
{
    int32 Count = 0;
    const auto [First, Last] = KeyValuePositions.equal_range(HashKeyValue(Key, Value));
    for (auto It = First; It != Last;)
    {
        const int32 Position = It->second;
        const FEntry& Entry = Entries[static_cast<size_t>(Position)];
        // Another pair may share the hash; it must stay.
        if (!(Entry.Key == Key) || !Entry.Value.Value.Equals(Value, ESearchCase::CaseSensitive))
        {
            ++It;
            continue;
        }
        // The key's own list keeps the position until the section is compacted (lists of one key's
        // many values would make each removal cost their length).
        It = KeyValuePositions.erase(It);
        MarkRemoved(Position);
        ++Count;
    }
    return Count;
}

int32 FConfigSection::MarkKeyRemoved(const FName& Key)
{
    const auto Found = KeyPositions.find(Key);
    if (Found == KeyPositions.end()) return 0;
    std::vector<int32> Marked;
    Marked.reserve(Found->second.size());
    for (const int32 Position : Found->second)
    {
        // MarkValueRemoved leaves its positions in this list, so some may be marked already.
        if (!IsLive(Position)) continue;
        MarkRemoved(Position);
        Marked.push_back(Position);
    }
    // The list goes at once, so a later Add of the same key starts a new one.
    KeyPositions.erase(Found);
    UnindexRemoved(Marked);
    return static_cast<int32>(Marked.size());
}

// Leaves the key with exactly one value, in the place of its first live entry. If the key holds a,
// b and c at positions 2, 5 and 9, setting x puts x at 2 and marks 5 and 9. Without a live entry
// the pair is appended.
void FConfigSection::SetMarkingRemoved(const FName& Key, const FString& Value)
{
    const auto Found = KeyPositions.find(Key);
    if (Found != KeyPositions.end())
    {
        // The list drops what was marked before: each marked entry is passed over once.
        std::erase_if(Found->second, [this](int32 Position) { return !IsLive(Position); });
        // An empty list must not remain, because Find and the code below read its front without
        // checking.
        if (Found->second.empty()) KeyPositions.erase(Found);
    }
    // Looked up again because the erase above may have ended the first iterator.
    const auto Live = KeyPositions.find(Key);
    if (Live == KeyPositions.end())
    {
        Add(Key, Value);
        return;
    }
    std::vector<int32>& Positions = Live->second;
    // The values after the first go; the first takes the new value in its place.
    const std::vector<int32> Extra(Positions.begin() + 1, Positions.end());
    for (const int32 Position : Extra) MarkRemoved(Position);
    Positions.resize(1);
    // Has to run before the first value changes, as index entries are found through the values
    // still stored.
    UnindexRemoved(Extra);
    // The first moves in the key-value index from its old value to the new one (the values it shared
    // a hash with left just before).
    const int32 FirstPosition = Positions.front();
    FEntry& First = Entries[static_cast<size_t>(FirstPosition)];
    // The old value gives the old hash, so this search must come before the assignment below.
    const auto [HashFirst, HashLast] = KeyValuePositions.equal_range(HashKeyValue(First.Key, First.Value.Value));
    for (auto It = HashFirst; It != HashLast; ++It)
    {
        // Matching by position is enough, since a position is indexed once.
        if (It->second != FirstPosition) continue;
        KeyValuePositions.erase(It);
        // The iterator is gone after the erase, so the loop cannot go on.
        break;
    }
    First.Value.Value = Value;
    KeyValuePositions.emplace(HashKeyValue(First.Key, Value), FirstPosition);
}

// Drops the marked entries in one pass and keeps the order of the rest. Positions shift, so both
// indexes are rebuilt, and pointers obtained from Find no longer hold.
void FConfigSection::CompactRemoved()
{
    if (NumRemoved == 0) return;
    std::vector<FEntry> Kept;
    Kept.reserve(Entries.size() - static_cast<size_t>(NumRemoved));
    for (size_t Index = 0; Index < Entries.size(); ++Index)
    {
        // Marked entries are simply not moved and die with the old vector after the swap.
        if (!Removed[Index]) Kept.push_back(std::move(Entries[Index]));
    }
    Entries.swap(Kept);
    Removed.clear();
    NumRemoved = 0;
    Reindex();
}

void FConfigSection::Empty()
{
    Entries.clear();
    Removed.clear();
    NumRemoved = 0;
    KeyPositions.clear();
    KeyValuePositions.clear();
}

// Returns the first value of a key, or null. It does not test for marks, so pending removals must
// have been compacted.
const FConfigValue* FConfigSection::Find(const FName& Key) const
{
    const auto Found = KeyPositions.find(Key);
    return Found == KeyPositions.end() ? nullptr : &Entries[static_cast<size_t>(Found->second.front())].Value;
}

// The cast is allowed because this object is not const here. Writing a new value through the
// pointer bypasses KeyValuePositions, which would keep the old hash; Set updates both.
FConfigValue* FConfigSection::Find(const FName& Key)
{
    return const_cast<FConfigValue*>(static_cast<const FConfigSection*>(this)->Find(Key));
}

// Appends to OutValues without clearing it, in entry order.
void FConfigSection::MultiFind(const FName& Key, TArray<FConfigValue>& OutValues) const
{
    const auto Found = KeyPositions.find(Key);
    if (Found == KeyPositions.end()) return;
    for (int32 Position : Found->second) OutValues.Add(Entries[static_cast<size_t>(Position)].Value);
}

TArray<FString> FConfigSection::GetValues(const FName& Key) const
{
    TArray<FString> Values;
    const auto Found = KeyPositions.find(Key);
    if (Found == KeyPositions.end()) return Values;
    Values.Reserve(static_cast<int32>(Found->second.size()));
    for (int32 Position : Found->second) Values.Add(Entries[static_cast<size_t>(Position)].Value.Value);
    return Values;
}

// Lists each key once, in order of first appearance: an entry counts only if it is at the front of
// its key's list. For the values A=1, B=2, A=3 this gives A, B. It needs a compacted section, as
// at throws for a key whose list was erased.
TArray<FName> FConfigSection::GetKeys() const
{
    TArray<FName> Keys;
    for (int32 Position = 0; Position < Num(); ++Position)
    {
        const FName& Key = Entries[static_cast<size_t>(Position)].Key;
        if (KeyPositions.at(Key).front() == Position) Keys.Add(Key);
    }
    return Keys;
}

void FConfigSection::Add(const FName& Key, const FString& Value)
{
    Entries.push_back(FEntry{Key, FConfigValue(Value)});
    // While flags exist they must stay as long as Entries, or the new position would lie beyond
    // them.
    if (!Removed.empty()) Removed.push_back(0);
    IndexEntry(static_cast<int32>(Entries.size()) - 1);
}

// Adds the pair unless the same key already has exactly this value, case included. The key-value
// index drops removed pairs at once, so a value removed earlier in the same text can be added
// again before compaction.
void FConfigSection::AddUnique(const FName& Key, const FString& Value)
{
    const auto [First, Last] = KeyValuePositions.equal_range(HashKeyValue(Key, Value));
    for (auto It = First; It != Last; ++It)
    {
        const FEntry& Entry = Entries[static_cast<size_t>(It->second)];
        if (Entry.Key == Key && Entry.Value.Value.Equals(Value, ESearchCase::CaseSensitive)) return;
    }
    Add(Key, Value);
}

// Removes and compacts immediately, so the section can be queried right after. Code with many
// removals uses the marking functions and compacts once, since each compaction walks the whole
// section.
int32 FConfigSection::Remove(const FName& Key)
{
    const int32 Count = MarkKeyRemoved(Key);
    CompactRemoved();
    return Count;
}

int32 FConfigSection::RemoveValue(const FName& Key, const FString& Value)
{
    const int32 Count = MarkValueRemoved(Key, Value);
    CompactRemoved();
    return Count;
}

// Sets one value as SetMarkingRemoved does, then compacts because the extra values may have been
// marked.
void FConfigSection::Set(const FName& Key, const FString& Value)
{
    SetMarkingRemoved(Key, Value);
    CompactRemoved();
}

// Order counts: the same pairs in another order are not equal.
bool FConfigSection::operator==(const FConfigSection& Other) const
{
    if (Entries.size() != Other.Entries.size()) return false;
    for (size_t I = 0; I < Entries.size(); ++I)
    {
        if (!(Entries[I].Key == Other.Entries[I].Key) || !(Entries[I].Value == Other.Entries[I].Value)) return false;
    }
    return true;
}

// --- Parsing and writing -------------------------------------------------------------------------

namespace
{
// The text of a quoted value; false when the closing quote is missing.
bool UnquoteValue(const std::string& Raw, std::string& Out)
{
    Out.clear();
    // Starts after the opening quote, which the caller has already checked.
    for (size_t I = 1; I < Raw.size(); ++I)
    {
        const char C = Raw[I];
        if (C == '\\' && I + 1 < Raw.size())
        {
            const char Next = Raw[I + 1];
            if (Next == '"' || Next == '\\') { Out += Next; ++I; continue; }
            if (Next == 'n') { Out += '\n'; ++I; continue; }
            // An unknown escape keeps its backslash, so \T stays as two characters.
            Out += C;
            continue;
        }
        // Text after the closing quote is ignored.
        if (C == '"') return true;
        Out += C;
    }
    return false;
}

// Tells whether a value would change when written bare and read back: the reader trims outer
// blanks, takes a leading quote as the start of quoted text and splits at line breaks.
bool NeedsQuotes(const std::string& Value)
{
    if (Value.empty()) return false;
    if (Value.front() == ' ' || Value.front() == '\t' || Value.back() == ' ' || Value.back() == '\t') return true;
    if (Value.front() == '"') return true;
    return Value.find('\n') != std::string::npos || Value.find('\r') != std::string::npos;
}

std::string FormatValue(const FString& InValue)
{
    const std::string& Value = InValue.ToStdString();
    // A bare value keeps its backslashes unescaped, which matches the reader: it resolves escapes
    // only inside quotes.
    if (!NeedsQuotes(Value)) return Value;
    std::string Out = "\"";
    for (char C : Value)
    {
        // Inside quotes both characters need a backslash: a value of blank, a, quote, b is written
        // as " a\"b". Carriage returns are dropped below.
        if (C == '"' || C == '\\') { Out += '\\'; Out += C; }
        else if (C == '\n') Out += "\\n";
        else if (C != '\r') Out += C;
    }
    Out += '"';
    return Out;
}

void AppendLine(std::string& Out, const char* Prefix, const FName& Key, const FString* Value)
{
    Out += Prefix;
    Out += Key.ToString().ToStdString();
    if (Value)
    {
        Out += '=';
        Out += FormatValue(*Value);
    }
    Out += '\n';
}

// Compares count, order and case, so a reordered array counts as changed.
bool SameValues(const TArray<FString>& A, const TArray<FString>& B)
{
    if (A.Num() != B.Num()) return false;
    for (int32 I = 0; I < A.Num(); ++I)
    {
        if (!A[I].Equals(B[I], ESearchCase::CaseSensitive)) return false;
    }
    return true;
}

// Tells a file path from a short name such as Engine; LoadLayers treats the two differently.
bool IsPathName(const FString& Filename)
{
    return Filename.Contains("/") || Filename.Contains("\\") || Filename.EndsWith(".ini");
}
}

// Applies ini text on top of the current contents, line by line, without clearing them first. The
// character before a key picks the operation, and bad lines are skipped with a warning. Removals
// are only marked during the loop and compacted at the end, so a text with many removals does not
// rebuild the indexes for each of them.
void FConfigFile::ProcessInputFileContents(const FString& Contents, const FString& SourceName)
{
    const FString Source = SourceName.IsEmpty() ? (Name.IsEmpty() ? FString("<text>") : Name) : SourceName;
    const std::string_view Text = Contents.View();
    FConfigSection* Current = nullptr;
    // The current section's name in lower case, then a zero byte: the start of its keys' ids below.
    std::string CurrentId;
    // Keys given as plain Key=Value in this text (section and key in lower case): the first such line
    // replaces what lower layers gave, later ones add (repeated plain lines make an array).
    std::unordered_set<std::string> PlainKeys;
    const auto TrimView = [](std::string_view View) {
        while (!View.empty() && (View.front() == ' ' || View.front() == '\t' || View.front() == '\r')) View.remove_prefix(1);
        while (!View.empty() && (View.back() == ' ' || View.back() == '\t' || View.back() == '\r')) View.remove_suffix(1);
        return View;
    };
    // Appends to Out rather than replacing it, which lets the key be joined to the section's id.
    const auto Lower = [](std::string_view View, std::string& Out) {
        for (const char C : View) Out += static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    };

    int32 LineNumber = 0;
    size_t Start = 0;
    // The last line needs no newline: End then becomes the text size and Start ends up one past
    // it, which stops the loop. Text ending in a newline gives one more empty line, skipped below.
    while (Start <= Text.size())
    {
        size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos) End = Text.size();
        const std::string_view Line = TrimView(Text.substr(Start, End - Start));
        Start = End + 1;
        ++LineNumber;

        // Comment signs count only at the start of a line; later in the line they belong to the
        // value.
        if (Line.empty() || Line[0] == ';' || Line[0] == '#') continue;
        // The line as warnings show it, made only for them.
        const auto LineText = [Line] { return std::string(Line); };

        if (Line[0] == '[')
        {
            // The test of the last character comes first and also rejects a lone bracket, for
            // which Size - 2 would wrap around.
            if (Line.back() != ']' || TrimView(Line.substr(1, Line.size() - 2)).empty())
            {
                UE_LOG(LogConfig, Warning, TEXT("%s(%d): malformed section header '%s' skipped; its keys are ignored."),
                       *Source, LineNumber, LineText().c_str());
                // Without this, the keys below a broken header would land in the section before
                // it.
                Current = nullptr;
                continue;
            }
            const std::string_view SectionName = TrimView(Line.substr(1, Line.size() - 2));
            // The pointer is replaced at each header, so adding a section cannot leave an outdated
            // one in use.
            Current = &FindOrAddSection(FString(SectionName));
            CurrentId.clear();
            Lower(SectionName, CurrentId);
            // The zero byte keeps ids apart: section "ab" with key "c" would otherwise equal
            // section "a" with key "bc".
            CurrentId += '\0';
            continue;
        }

        if (!Current)
        {
            UE_LOG(LogConfig, Warning, TEXT("%s(%d): '%s' is outside of a section; skipped."), *Source, LineNumber, LineText().c_str());
            continue;
        }

        char Op = 0;
        std::string_view Rest = Line;
        // For "+Paths=/Game" this gives Op '+' and leaves "Paths=/Game" in Rest.
        if (Line[0] == '+' || Line[0] == '-' || Line[0] == '.' || Line[0] == '!' || Line[0] == '@' || Line[0] == '*')
        {
            Op = Line[0];
            Rest = Line.substr(1);
        }
        // The first equals sign divides the line, so a value may contain more of them.
        const size_t Equals = Rest.find('=');
        const std::string_view KeyText = TrimView(Equals == std::string_view::npos ? Rest : Rest.substr(0, Equals));
        // Only '!' works without an equals sign, because it needs no value.
        if (KeyText.empty() || (Equals == std::string_view::npos && Op != '!'))
        {
            UE_LOG(LogConfig, Warning, TEXT("%s(%d): malformed line '%s' skipped."), *Source, LineNumber, LineText().c_str());
            continue;
        }
        // The length is passed because KeyText is a view into the line and has no terminator of
        // its own.
        const FName Key(KeyText.data(), static_cast<int32>(KeyText.size()), FNAME_Add);
        if (Op == '!')
        {
            Current->MarkKeyRemoved(Key);
            continue;
        }
        // Array-of-struct key names and per-object markers carry no value of their own here.
        if (Op == '@' || Op == '*') continue;

        const std::string_view RawValue = TrimView(Rest.substr(Equals + 1));
        std::string Value;
        if (!RawValue.empty() && RawValue[0] == '"')
        {
            // A value without its closing quote is dropped whole, so the key keeps what it had.
            if (!UnquoteValue(std::string(RawValue), Value))
            {
                UE_LOG(LogConfig, Warning, TEXT("%s(%d): unterminated quoted value in '%s' skipped."), *Source, LineNumber,
                       LineText().c_str());
                continue;
            }
        }
        else
        {
            Value.assign(RawValue);
        }
        const FString ValueText(std::move(Value));
        switch (Op)
        {
        // '+' adds a value only if it is not there yet, '.' adds it even as a duplicate, and '-'
        // removes the entries with exactly this value.
        case '+': Current->AddUnique(Key, ValueText); break;
        case '.': Current->Add(Key, ValueText); break;
        case '-': Current->MarkValueRemoved(Key, ValueText); break;
        default:
        {
            std::string Id = CurrentId;
            Lower(KeyText, Id);
            // If lower layers gave Paths the values a and b, the lines Paths=c and Paths=d here
            // leave c and d: the first insert succeeds and replaces, the second finds the id and
            // adds.
            if (PlainKeys.insert(std::move(Id)).second) Current->SetMarkingRemoved(Key, ValueText);
            else Current->Add(Key, ValueText);
            break;
        }
        }
    }
    // The entries this text removed leave the sections now, each section in one pass.
    for (FNamedSection& Named : Sections) Named.Section.CompactRemoved();
}

// Layers one file over the current contents. If it cannot be loaded, nothing changes and it is not
// listed in SourceFiles.
bool FConfigFile::Combine(const FString& Filename)
{
    FString Contents;
    if (!FFileHelper::LoadFileToString(Contents, *Filename)) return false;
    ProcessInputFileContents(Contents, Filename);
    SourceFiles.Add(Filename);
    return true;
}

// Writes the entries as plain lines. Read into an empty file, the first line of a repeated key
// sets it and the others add, so arrays survive.
FString FConfigFile::WriteToString() const
{
    std::string Out;
    for (const FNamedSection& Named : Sections)
    {
        if (!Out.empty()) Out += '\n';
        Out += "[" + Named.Name.ToStdString() + "]\n";
        for (const FConfigSection::FEntry& Entry : Named.Section) AppendLine(Out, "", Entry.Key, &Entry.Value.Value);
    }
    return FString(std::move(Out));
}

// Writes the lines that turn Base's values into this file's values when applied over it by
// ProcessInputFileContents. Comparison is per key: unchanged keys are left out, and keys or
// sections that exist only in Base are written as removals.
FString FConfigFile::WriteDifferencesFrom(const FConfigFile& Base) const
{
    // The reader ignores what follows the equals sign on a '!' line; this text is for human
    // readers.
    static const FString ClearArray("ClearArray");
    std::string Out;
    const auto WriteSection = [&Out](const FString& SectionName, const std::string& Lines)
    {
        // A section without differences gets no header either.
        if (Lines.empty()) return;
        if (!Out.empty()) Out += '\n';
        Out += "[" + SectionName.ToStdString() + "]\n" + Lines;
    };
    for (const FNamedSection& Named : Sections)
    {
        const FConfigSection* BaseSection = Base.FindSection(Named.Name);
        std::string Lines;
        for (const FName& Key : Named.Section.GetKeys())
        {
            const TArray<FString> Values = Named.Section.GetValues(Key);
            const TArray<FString> BaseValues = BaseSection ? BaseSection->GetValues(Key) : TArray<FString>();
            if (SameValues(Values, BaseValues)) continue;
            // One value over at most one fits in a plain line, since a plain line replaces.
            if (Values.Num() == 1 && BaseValues.Num() <= 1)
            {
                AppendLine(Lines, "", Key, &Values[0]);
                continue;
            }
            // Otherwise the key is cleared and rebuilt. Base a, b and current a, c give one '!'
            // line, then '.' lines for a and c. '.' is used because '+' would lose duplicate
            // values.
            AppendLine(Lines, "!", Key, &ClearArray);
            for (const FString& Value : Values) AppendLine(Lines, ".", Key, &Value);
        }
        if (BaseSection)
        {
            for (const FName& Key : BaseSection->GetKeys())
            {
                if (!Named.Section.Contains(Key)) AppendLine(Lines, "!", Key, &ClearArray);
            }
        }
        WriteSection(Named.Name, Lines);
    }
    for (const FNamedSection& BaseNamed : Base.Sections)
    {
        // Sections present here were compared above; what remains are those missing from this
        // file.
        if (FindSection(BaseNamed.Name)) continue;
        std::string Lines;
        for (const FName& Key : BaseNamed.Section.GetKeys()) AppendLine(Lines, "!", Key, &ClearArray);
        WriteSection(BaseNamed.Name, Lines);
    }
    return FString(std::move(Out));
}

// Lower case makes section lookups ignore case. SectionPositions must be accessed through this
// form.
std::string FConfigFile::SectionKey(const FString& Section)
{
    return Section.ToLower().ToStdString();
}

const FConfigSection* FConfigFile::FindSection(const FString& Section) const
{
    const auto Found = SectionPositions.find(SectionKey(Section));
    return Found == SectionPositions.end() ? nullptr : &Sections[Found->second].Section;
}

FConfigSection* FConfigFile::FindSection(const FString& Section)
{
    return const_cast<FConfigSection*>(static_cast<const FConfigFile*>(this)->FindSection(Section));
}

// An existing section keeps the spelling it was first given. The reference holds only until
// sections are added or removed.
FConfigSection& FConfigFile::FindOrAddSection(const FString& Section)
{
    if (FConfigSection* Found = FindSection(Section)) return *Found;
    // Taken before the push_back, the size is the index the new section will get.
    SectionPositions.emplace(SectionKey(Section), Sections.size());
    Sections.push_back(FNamedSection{Section, FConfigSection()});
    return Sections.back().Section;
}

bool FConfigFile::RemoveSection(const FString& Section)
{
    const auto Found = SectionPositions.find(SectionKey(Section));
    if (Found == SectionPositions.end()) return false;
    Sections.erase(Sections.begin() + static_cast<std::ptrdiff_t>(Found->second));
    // The sections behind the erased one move down by one, so the stored positions are built
    // again.
    SectionPositions.clear();
    for (size_t Position = 0; Position < Sections.size(); ++Position) SectionPositions.emplace(SectionKey(Sections[Position].Name), Position);
    return true;
}

TArray<FString> FConfigFile::GetSectionNames() const
{
    TArray<FString> Names;
    for (const FNamedSection& Named : Sections) Names.Add(Named.Name);
    return Names;
}

// Gives the first value of the key and leaves Value alone if the section or key is missing.
bool FConfigFile::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value) const
{
    const FConfigSection* Found = FindSection(Section);
    const FConfigValue* Item = Found ? Found->Find(FName(Key)) : nullptr;
    if (!Item) return false;
    Value = Item->Value;
    return true;
}

bool FConfigFile::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Values) const
{
    const FConfigSection* Found = FindSection(Section);
    // Cleared before the section is tested, so a failed call does not leave old values in the
    // array.
    Values.Reset();
    if (!Found) return false;
    Values = Found->GetValues(FName(Key));
    return Values.Num() > 0;
}

void FConfigFile::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value)
{
    FConfigSection& Found = FindOrAddSection(Section);
    const FName KeyName(Key);
    const FString NewValue(Value ? Value : "");
    const TArray<FString> Current = Found.GetValues(KeyName);
    // Dirty must mean a real change, so setting the same text again does not cause a write. A key
    // with several values is always reduced to the new one.
    if (Current.Num() == 1 && Current[0].Equals(NewValue, ESearchCase::CaseSensitive)) return;
    Found.Set(KeyName, NewValue);
    Dirty = true;
}

void FConfigFile::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values)
{
    FConfigSection& Found = FindOrAddSection(Section);
    const FName KeyName(Key);
    if (SameValues(Found.GetValues(KeyName), Values)) return;
    // Removing and adding moves the key's entries to the end of the section; the order among the
    // new values is kept.
    Found.Remove(KeyName);
    for (const FString& Value : Values) Found.Add(KeyName, Value);
    Dirty = true;
}

// --- FConfigCacheIni -----------------------------------------------------------------------------

void FConfigCacheIni::SetConfigDirectories(const FString& InDefaultConfigDir, const FString& InSavedConfigDir)
{
    std::lock_guard Lock(Mutex);
    // Affects files loaded from now on; those in the cache keep what they read.
    DefaultConfigDir = InDefaultConfigDir;
    SavedConfigDir = InSavedConfigDir;
}

// Takes no lock, as LoadLayers calls it while the mutex is held. An empty setting falls back to
// the project's directory.
FString FConfigCacheIni::GetDefaultConfigDir() const
{
    return DefaultConfigDir.IsEmpty() ? FPaths::ProjectConfigDir() : DefaultConfigDir;
}

FString FConfigCacheIni::GetSavedConfigDir() const
{
    return SavedConfigDir.IsEmpty() ? FPaths::Combine(FPaths::ProjectSavedDir(), "Config") : SavedConfigDir;
}

// Builds a file from disk without touching the cache. A path is read as one file; a short name
// such as Engine reads DefaultEngine.ini from the default directory and then Engine.ini from the
// saved one, whose lines act on the defaults.
std::unique_ptr<FConfigFile> FConfigCacheIni::LoadLayers(const FString& Filename) const
{
    auto File = std::make_unique<FConfigFile>();
    File->Name = Filename;
    if (IsPathName(Filename))
    {
        // A missing file is no error: the result is empty and keeps its save path, so it can be
        // created by a later flush.
        if (FPaths::FileExists(Filename)) File->Combine(Filename);
        File->SavedFilename = Filename;
        return File;
    }
    const FString DefaultFile = FPaths::Combine(GetDefaultConfigDir(), FString("Default") + Filename + ".ini");
    if (FPaths::FileExists(DefaultFile)) File->Combine(DefaultFile);
    // The copy must be taken between the two layers. It is what Flush compares with, and taken
    // later it would contain the saved values and hide them from the difference.
    File->DefaultsOnly = std::make_shared<FConfigFile>(*File);
    File->DefaultsOnly->DefaultsOnly.reset();
    const FString SavedFile = FPaths::Combine(GetSavedConfigDir(), Filename + ".ini");
    if (FPaths::FileExists(SavedFile)) File->Combine(SavedFile);
    File->SavedFilename = SavedFile;
    File->Dirty = false;
    return File;
}

// The caller must hold Mutex. Loads a file on first request and caches it even if nothing was
// found on disk, so null is returned only for an empty name. Files owns the object.
FConfigFile* FConfigCacheIni::FindConfigFileLocked(const FString& Filename)
{
    if (Filename.IsEmpty()) return nullptr;
    auto Found = Files.find(Filename);
    if (Found != Files.end()) return Found->second.get();
    std::unique_ptr<FConfigFile> Loaded = LoadLayers(Filename);
    FConfigFile* Result = Loaded.get();
    Files.emplace(Filename, std::move(Loaded));
    return Result;
}

FConfigFile* FConfigCacheIni::FindConfigFile(const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    // The pointer outlives the lock. It ends when the file is reloaded, unloaded, reset or flushed
    // out of the cache.
    return FindConfigFileLocked(Filename);
}

bool FConfigCacheIni::LoadFile(const FString& Filename)
{
    if (Filename.IsEmpty()) return false;
    std::lock_guard Lock(Mutex);
    // Replaces a cached copy, so changes not yet flushed are lost and earlier pointers to the file
    // end.
    Files[Filename] = LoadLayers(Filename);
    return true;
}

void FConfigCacheIni::UnloadFile(const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    // Nothing is written here; call Flush first to keep changes.
    Files.erase(Filename);
}

void FConfigCacheIni::Reset()
{
    std::lock_guard Lock(Mutex);
    Files.clear();
}

TArray<FString> FConfigCacheIni::GetFilenames() const
{
    std::lock_guard Lock(Mutex);
    TArray<FString> Names;
    for (const auto& Pair : Files) Names.Add(Pair.first);
    return Names;
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    FConfigFile* File = FindConfigFileLocked(Filename);
    return File && File->GetString(Section, Key, Value);
}

namespace
{
// The leading integer of the text, as the engine's Atoi reads it (0 when there is none).
int64 LeadingInteger(const FString& Text)
{
    // Without this, an ERANGE left by earlier code would turn a plain 5 into the int64 maximum.
    errno = 0;
    const long long Value = std::strtoll(*Text, nullptr, 10);
    return errno == ERANGE ? (Value < 0 ? std::numeric_limits<int64>::min() : std::numeric_limits<int64>::max()) : Value;
}
}

// Reads through GetInt64 and clamps, so 3000000000 comes back as 2147483647 instead of a wrapped
// negative number.
bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename)
{
    int64 Wide = 0;
    if (!GetInt64(Section, Key, Wide, Filename)) return false;
    Wide = std::max<int64>(std::numeric_limits<int32>::min(), std::min<int64>(std::numeric_limits<int32>::max(), Wide));
    Value = static_cast<int32>(Wide);
    return true;
}

bool FConfigCacheIni::GetInt64(const TCHAR* Section, const TCHAR* Key, int64& Value, const FString& Filename)
{
    FString Text;
    if (!GetString(Section, Key, Text, Filename)) return false;
    // The return value tells whether the key exists, not whether its text is a number: "abc" gives
    // 0 and true.
    Value = LeadingInteger(Text.TrimStartAndEnd());
    return true;
}

bool FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename)
{
    double Wide = 0.0;
    if (!GetDouble(Section, Key, Wide, Filename)) return false;
    Value = static_cast<float>(Wide);
    return true;
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename)
{
    FString Text;
    if (!GetString(Section, Key, Text, Filename)) return false;
    Value = std::strtod(*Text, nullptr);
    return true;
}

bool FConfigCacheIni::ParseBool(const FString& Text)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    if (Trimmed == "true" || Trimmed == "yes" || Trimmed == "on") return true;
    if (Trimmed == "false" || Trimmed == "no" || Trimmed == "off") return false;
    // Text that is none of the words counts by its leading integer: "2" is true, "maybe" is false.
    return LeadingInteger(Trimmed) != 0;
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename)
{
    FString Text;
    if (!GetString(Section, Key, Text, Filename)) return false;
    Value = ParseBool(Text);
    return true;
}

// Returns the number of values. Values is emptied first, so 0 goes with an empty array for a
// missing file, section or key.
int32 FConfigCacheIni::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Values, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    FConfigFile* File = FindConfigFileLocked(Filename);
    Values.Reset();
    if (File) File->GetArray(Section, Key, Values);
    return Values.Num();
}

bool FConfigCacheIni::GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    Result.Reset();
    FConfigFile* File = FindConfigFileLocked(Filename);
    const FConfigSection* Found = File ? File->FindSection(Section) : nullptr;
    if (!Found) return false;
    // The values are joined as stored, without the quoting used when a file is written.
    for (const FConfigSection::FEntry& Entry : *Found) Result.Add(Entry.Key.ToString() + "=" + Entry.Value.Value);
    return true;
}

const FConfigSection* FConfigCacheIni::GetSection(const TCHAR* Section, bool bForce, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    FConfigFile* File = FindConfigFileLocked(Filename);
    if (!File) return nullptr;
    if (const FConfigSection* Found = File->FindSection(Section)) return Found;
    // bForce creates a missing section but does not mark the file dirty. The pointer is read
    // outside the lock and ends when sections are added or removed, or the file leaves the cache.
    return bForce ? &File->FindOrAddSection(Section) : nullptr;
}

bool FConfigCacheIni::GetSectionNames(const FString& Filename, TArray<FString>& OutSectionNames)
{
    std::lock_guard Lock(Mutex);
    FConfigFile* File = FindConfigFileLocked(Filename);
    OutSectionNames.Reset();
    if (!File) return false;
    OutSectionNames = File->GetSectionNames();
    return true;
}

bool FConfigCacheIni::DoesSectionExist(const TCHAR* Section, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    FConfigFile* File = FindConfigFileLocked(Filename);
    // Asking loads the file into the cache if it was not there yet.
    return File && File->FindSection(Section) != nullptr;
}

FString FConfigCacheIni::GetStringOrDefault(const TCHAR* Section, const TCHAR* Key, const FString& Default, const FString& Filename)
{
    FString Value;
    return GetString(Section, Key, Value, Filename) ? Value : Default;
}

int32 FConfigCacheIni::GetIntOrDefault(const TCHAR* Section, const TCHAR* Key, int32 Default, const FString& Filename)
{
    int32 Value = Default;
    // The default covers a missing key only: with Default 5, a key set to "abc" gives 0.
    return GetInt(Section, Key, Value, Filename) ? Value : Default;
}

float FConfigCacheIni::GetFloatOrDefault(const TCHAR* Section, const TCHAR* Key, float Default, const FString& Filename)
{
    float Value = Default;
    return GetFloat(Section, Key, Value, Filename) ? Value : Default;
}

bool FConfigCacheIni::GetBoolOrDefault(const TCHAR* Section, const TCHAR* Key, bool Default, const FString& Filename)
{
    bool Value = Default;
    return GetBool(Section, Key, Value, Filename) ? Value : Default;
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    if (FConfigFile* File = FindConfigFileLocked(Filename)) File->SetString(Section, Key, Value);
}

// The typed setters store text through SetString, which takes the lock. A change is therefore
// judged by the text, not by the number.
void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename)
{
    SetString(Section, Key, *FString::FromInt(Value), Filename);
}

void FConfigCacheIni::SetInt64(const TCHAR* Section, const TCHAR* Key, int64 Value, const FString& Filename)
{
    SetString(Section, Key, *FString::FromInt(Value), Filename);
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename)
{
    SetString(Section, Key, *FString::SanitizeFloat(Value), Filename);
}

void FConfigCacheIni::SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename)
{
    SetString(Section, Key, *FString::SanitizeFloat(Value), Filename);
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
    SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    if (FConfigFile* File = FindConfigFileLocked(Filename)) File->SetArray(Section, Key, Values);
}

bool FConfigCacheIni::RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    FConfigFile* File = FindConfigFileLocked(Filename);
    FConfigSection* Found = File ? File->FindSection(Section) : nullptr;
    // The or stops at a missing section before Found is used. Dirty is set only when at least one
    // entry went.
    if (!Found || Found->Remove(FName(Key)) == 0) return false;
    File->Dirty = true;
    return true;
}

bool FConfigCacheIni::EmptySection(const TCHAR* Section, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    FConfigFile* File = FindConfigFileLocked(Filename);
    FConfigSection* Found = File ? File->FindSection(Section) : nullptr;
    if (!Found) return false;
    // An already empty section is a success but no change. The section itself stays in the file.
    if (!Found->IsEmpty())
    {
        Found->Empty();
        File->Dirty = true;
    }
    return true;
}

// Writes one file if it has changes; the caller must hold Mutex. A file with nothing to write or
// no save path counts as success.
bool FConfigCacheIni::FlushFileLocked(FConfigFile& File)
{
    if (!File.Dirty || File.SavedFilename.IsEmpty()) return true;
    // Files with a defaults snapshot store only their differences, so later changes to the
    // defaults still reach keys the user has not overridden.
    const FString Text = File.DefaultsOnly ? File.WriteDifferencesFrom(*File.DefaultsOnly) : File.WriteToString();
    // With no differences and no file on disk, none is created. If a file exists, the empty text
    // has to be written, or its old overrides would return at the next load.
    if (Text.IsEmpty() && !FPaths::FileExists(File.SavedFilename))
    {
        File.Dirty = false;
        return true;
    }
    if (!FFileHelper::SaveStringToFile(Text, File.SavedFilename, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
    {
        UE_LOG(LogConfig, Warning, TEXT("Could not write the configuration file '%s'."), *File.SavedFilename);
        // Dirty stays set, so the next flush tries again.
        return false;
    }
    File.Dirty = false;
    return true;
}

bool FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename)
{
    std::lock_guard Lock(Mutex);
    bool bAllWritten = true;
    for (auto It = Files.begin(); It != Files.end();)
    {
        // An empty Filename selects the whole cache.
        if (!Filename.IsEmpty() && !(It->first == Filename))
        {
            ++It;
            continue;
        }
        const bool bWritten = FlushFileLocked(*It->second);
        bAllWritten &= bWritten;
        // A file that could not be written stays cached, as removing it would lose the changes.
        if (bRemoveFromCache && bWritten) It = Files.erase(It);
        else ++It;
    }
    return bAllWritten;
}

void FConfigCacheIni::InitializeConfigSystem()
{
    FConfigCacheIni& Cache = *GConfig;
    // Loads these files up front; the other names are loaded when first asked for.
    for (const FString* Name : {&GEngineIni, &GGameIni, &GInputIni, &GGameUserSettingsIni}) Cache.FindConfigFile(*Name);

    ApplyCVarSettingsFromIni(TEXT("SystemSettings"), GEngineIni, ECVF_SetBySystemSettingsIni);
    ApplyCVarSettingsFromIni(TEXT("ConsoleVariables"), GEngineIni, ECVF_SetByConsoleVariablesIni);
    // The developer's own console variable file comes last, so it wins among its equals.
    const FString ConsoleVariablesIni = FPaths::Combine(FPaths::EngineConfigDir(), "ConsoleVariables.ini");
    if (FPaths::FileExists(ConsoleVariablesIni))
    {
        // Here a path goes in place of a short name, and the settings are read from the Startup
        // section.
        ApplyCVarSettingsFromIni(TEXT("Startup"), ConsoleVariablesIni, ECVF_SetByConsoleVariablesIni);
    }
    ApplyLogVerbositySettingsFromIni(TEXT("Core.Log"), GEngineIni);
}
