/*
 * Turns the tag list in configuration into table rows. ReadConfiguredGameplayTagRows fetches the
 * raw entries and passes each to ParseGameplayTagTableRow, a single forward scan in which the
 * helpers share and advance one position. A malformed entry costs only itself: it is logged and
 * the remaining entries are still read.
 */
#include "GameplayTagConfig.h"

#include "GameplayTagsModule.h"
#include "Misc/ConfigCacheIni.h"

namespace UE::GameplayTags::Private
{
namespace
{
bool IsSpace(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

void SkipSpaces(const std::string& Text, size_t& Pos)
{
    while (Pos < Text.size() && IsSpace(Text[Pos]))
    {
        ++Pos;
    }
}

// A quoted value starting at Pos (on the opening quote); Pos ends after the closing quote.
bool ReadQuoted(const std::string& Text, size_t& Pos, std::string& Out)
{
    ++Pos;
    while (Pos < Text.size())
    {
        const char C = Text[Pos++];
        if (C == '"')
        {
            return true;
        }
        // An escape takes two characters, so an escaped quote does not close the value. Only n and
        // t have a special meaning; other characters stand for themselves.
        if (C == '\\' && Pos < Text.size())
        {
            const char Escaped = Text[Pos++];
            switch (Escaped)
            {
            case 'n': Out += '\n'; break;
            case 't': Out += '\t'; break;
            default: Out += Escaped; break;
            }
            continue;
        }
        Out += C;
    }
    // The text ended before a closing quote.
    return false;
}

// An unquoted value: up to the next ',' or ')' outside nested parentheses.
bool ReadBare(const std::string& Text, size_t& Pos, std::string& Out)
{
    // Nesting depth keeps inner commas in the value: from (X=1,Y=2),Next the value is (X=1,Y=2). A
    // closing parenthesis at depth 0 ends the value, so the depth never goes below zero.
    int32 Depth = 0;
    while (Pos < Text.size())
    {
        const char C = Text[Pos];
        if (Depth == 0 && (C == ',' || C == ')'))
        {
            break;
        }
        if (C == '(') ++Depth;
        if (C == ')') --Depth;
        Out += C;
        ++Pos;
    }
    while (!Out.empty() && IsSpace(Out.back()))
    {
        Out.pop_back();
    }
    // False when the text ran out inside an open parenthesis.
    return Depth == 0;
}
}

bool ParseGameplayTagTableRow(const FString& InText, FGameplayTagTableRow& OutRow)
{
    const std::string& Text = InText.ToStdString();
    size_t Pos = 0;
    SkipSpaces(Text, Pos);
    if (Pos >= Text.size() || Text[Pos] != '(')
    {
        return false;
    }
    ++Pos;

    // Parsing fills a local row, so OutRow stays untouched unless the whole entry is valid.
    FGameplayTagTableRow Row;
    bool bHasTag = false;
    bool bClosed = false;
    while (Pos < Text.size())
    {
        SkipSpaces(Text, Pos);
        // Checked before a key is read, which lets an empty list or a comma just before the
        // closing parenthesis through: (Tag="A.B",) parses, while () fails later for want of a
        // tag.
        if (Pos < Text.size() && Text[Pos] == ')')
        {
            ++Pos;
            bClosed = true;
            break;
        }
        const size_t KeyStart = Pos;
        while (Pos < Text.size() && Text[Pos] != '=' && Text[Pos] != ',' && Text[Pos] != ')')
        {
            ++Pos;
        }
        // A key without an equals sign makes the whole entry malformed.
        if (Pos >= Text.size() || Text[Pos] != '=')
        {
            return false;
        }
        FString Key(Text.substr(KeyStart, Pos - KeyStart));
        Key = Key.TrimStartAndEnd();
        ++Pos;
        SkipSpaces(Text, Pos);

        std::string Value;
        const bool bRead = (Pos < Text.size() && Text[Pos] == '"') ? ReadQuoted(Text, Pos, Value) : ReadBare(Text, Pos, Value);
        if (!bRead || Key.IsEmpty())
        {
            return false;
        }
        if (Key == "Tag")
        {
            Row.Tag = FName(Value.c_str());
            // With a repeated key the last value counts, so a later empty Tag makes the row fail.
            bHasTag = !Value.empty();
        }
        else if (Key == "DevComment")
        {
            Row.DevComment = FString(std::move(Value));
        }

        SkipSpaces(Text, Pos);
        // The comma is consumed here, but a closing parenthesis is left for the top of the loop,
        // which sets bClosed. Anything else after a value is an error.
        if (Pos < Text.size() && Text[Pos] == ',')
        {
            ++Pos;
        }
        else if (Pos < Text.size() && Text[Pos] != ')')
        {
            return false;
        }
    }
    SkipSpaces(Text, Pos);
    // Requires the closing parenthesis, nothing but spaces after it, and a tag that is not empty.
    if (!bClosed || Pos != Text.size() || !bHasTag)
    {
        return false;
    }
    OutRow = std::move(Row);
    return true;
}

TArray<FGameplayTagTableRow> ReadConfiguredGameplayTagRows()
{
    TArray<FGameplayTagTableRow> Rows;
    TArray<FString> Entries;
    GConfig->GetArray(TEXT("/Script/GameplayTags.GameplayTagsSettings"), TEXT("GameplayTagList"), Entries,
                      TEXT("GameplayTags"));
    for (const FString& Entry : Entries)
    {
        FGameplayTagTableRow Row;
        if (ParseGameplayTagTableRow(Entry, Row))
        {
            Rows.Add(Row);
        }
        else
        {
            UE_LOG(LogGameplayTags, Warning, TEXT("Unreadable GameplayTagList entry in DefaultGameplayTags.ini left out: %s"),
                   *Entry);
        }
    }
    return Rows;
}
}
