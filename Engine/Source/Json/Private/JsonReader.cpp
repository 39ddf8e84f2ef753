#include "Serialization/JsonReader.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
using FNlohmannJson = nlohmann::ordered_json;

// Builds the engine's values straight from the parser's events, so that no second tree is made
// and the nesting depth can be refused before it grows.
class FJsonValueBuilder
{
public:
    using number_integer_t = FNlohmannJson::number_integer_t;
    using number_unsigned_t = FNlohmannJson::number_unsigned_t;
    using number_float_t = FNlohmannJson::number_float_t;
    using string_t = FNlohmannJson::string_t;
    using binary_t = FNlohmannJson::binary_t;

    bool null() { return AddValue(TW::Json::SharedNull()); }
    bool boolean(bool Value) { return AddValue(TW::Json::SharedBoolean(Value)); }
    bool number_integer(number_integer_t Value)
    {
        if (Value >= TW::Json::FirstSharedInteger && Value <= TW::Json::LastSharedInteger) return AddValue(TW::Json::SharedInteger(static_cast<int64>(Value)));
        return AddValue(TW::Json::MakeJsonShared<FJsonValueNumber>(static_cast<int64>(Value)));
    }
    bool number_unsigned(number_unsigned_t Value)
    {
        if (Value <= static_cast<number_unsigned_t>(TW::Json::LastSharedInteger)) return AddValue(TW::Json::SharedInteger(static_cast<int64>(Value)));
        return AddValue(TW::Json::MakeJsonShared<FJsonValueNumber>(static_cast<uint64>(Value)));
    }
    bool number_float(number_float_t Value, const string_t&) { return AddValue(TW::Json::MakeJsonShared<FJsonValueNumber>(static_cast<double>(Value))); }
    bool string(string_t& Value)
    {
        const std::string* Name = MemberName();
        if (!Name || Value.size() > MaxRememberedText)
        {
            return AddValue(TW::Json::MakeJsonShared<FJsonValueString>(FString(std::move(Value))));
        }
        const auto Found = LastTextByName.find(*Name);
        if (Found != LastTextByName.end() && Found->second.Text == Value)
        {
            return AddValue(Found->second.Value);
        }
        TSharedPtr<FJsonValue> Made = TW::Json::MakeJsonShared<FJsonValueString>(FString(Value));
        if (Found != LastTextByName.end())
        {
            Found->second = FRememberedText{std::move(Value), Made};
        }
        else if (LastTextByName.size() < MaxRememberedNames)
        {
            LastTextByName.emplace(*Name, FRememberedText{std::move(Value), Made});
        }
        return AddValue(std::move(Made));
    }
    bool binary(binary_t&)
    {
        // Text input never produces binary values.
        Error = TEXT("binary value in JSON text");
        return false;
    }

    bool start_object(std::size_t)
    {
        if (!EnterContainer())
        {
            return false;
        }
        Frames.push_back(FFrame{true, TW::Json::MakeJsonShared<FJsonObject>(), 0, {}});
        return true;
    }
    bool key(string_t& Name)
    {
        Frames.back().PendingKey = std::move(Name);
        return true;
    }
    bool end_object()
    {
        FFrame Frame = std::move(Frames.back());
        Frames.pop_back();
        return AddValue(TW::Json::MakeJsonShared<FJsonValueObject>(std::move(Frame.Object)));
    }
    bool start_array(std::size_t)
    {
        if (!EnterContainer())
        {
            return false;
        }
        Frames.push_back(FFrame{false, nullptr, Elements.size(), {}});
        return true;
    }
    bool end_array()
    {
        const size_t Start = Frames.back().ArrayStart;
        Frames.pop_back();
        TArray<TSharedPtr<FJsonValue>> Array;
        Array.Reserve(static_cast<int32>(Elements.size() - Start));
        for (size_t Index = Start; Index < Elements.size(); ++Index)
        {
            Array.Add(std::move(Elements[Index]));
        }
        Elements.resize(Start);
        return AddValue(TW::Json::MakeJsonShared<FJsonValueArray>(std::move(Array)));
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& Exception)
    {
        Error = CleanMessage(Exception.what());
        return false;
    }

    static FString CleanMessage(const char* What)
    {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string Text = What ? What : "";
        if (!Text.empty() && Text.front() == '[')
        {
            const size_t Close = Text.find("] ");
            if (Close != std::string::npos)
            {
                Text.erase(0, Close + 2);
            }
        }
        return FString(std::move(Text));
    }

    TSharedPtr<FJsonValue> Root;
    FString Error;

private:
    struct FFrame
    {
        bool bObject = false;
        TSharedPtr<FJsonObject> Object;
        // Where this array's elements start in Elements.
        size_t ArrayStart = 0;
        std::string PendingKey;
    };

    bool EnterContainer()
    {
        if (static_cast<int32>(Frames.size()) >= JsonMaxNestingDepth)
        {
            Error = FString::Printf(TEXT("nesting deeper than %d arrays and objects"), JsonMaxNestingDepth);
            return false;
        }
        return true;
    }

    bool AddValue(TSharedPtr<FJsonValue> Value)
    {
        if (Frames.empty())
        {
            Root = std::move(Value);
            return true;
        }
        FFrame& Top = Frames.back();
        if (Top.bObject)
        {
            // A name given twice keeps its first position and takes the later value.
            Top.Object->Values.Add(FString(std::move(Top.PendingKey)), std::move(Value));
            Top.PendingKey = std::string();
        }
        else
        {
            Elements.push_back(std::move(Value));
        }
        return true;
    }

    // Objects of one kind repeat the same texts under the same names (the class path and the outer
    // of every record of a level, for example): a member's text equal to the last text read under
    // that name shares its value. Only short names and texts are remembered, and only so many.
    static constexpr size_t MaxRememberedNames = 64;
    static constexpr size_t MaxRememberedName = 32;
    static constexpr size_t MaxRememberedText = 256;
    struct FRememberedText
    {
        std::string Text;
        TSharedPtr<FJsonValue> Value;
    };
    std::unordered_map<std::string, FRememberedText> LastTextByName;

    const std::string* MemberName() const
    {
        if (Frames.empty() || !Frames.back().bObject || Frames.back().PendingKey.size() > MaxRememberedName) return nullptr;
        return &Frames.back().PendingKey;
    }

    std::vector<FFrame> Frames;
    // The elements of every open array, innermost last: one growing buffer instead of one per
    // array, so that each array is allocated once, at its final size.
    std::vector<TSharedPtr<FJsonValue>> Elements;
};
}

namespace TW::Json
{
bool ParseText(const FString& Text, TSharedPtr<FJsonValue>& OutValue, FString& OutError)
{
    OutValue.reset();
    // JSON text holds no NUL byte (inside strings it is written "\u0000"); the parser would take one
    // for the end of the text and pass over whatever follows it.
    const size_t Nul = Text.ToStdString().find('\0');
    if (Nul != std::string::npos)
    {
        OutError = FString::Printf(TEXT("syntax error: a NUL byte at byte %llu; JSON text holds none"), static_cast<unsigned long long>(Nul));
        return false;
    }
    FJsonValueBuilder Builder;
    bool bParsed = false;
    try
    {
        bParsed = FNlohmannJson::sax_parse(Text.ToStdString(), &Builder);
    }
    catch (const std::exception& Exception)
    {
        Builder.Error = FJsonValueBuilder::CleanMessage(Exception.what());
        bParsed = false;
    }
    if (!bParsed || !Builder.Root)
    {
        OutError = Builder.Error.IsEmpty() ? FString(TEXT("malformed JSON text")) : Builder.Error;
        return false;
    }
    OutValue = std::move(Builder.Root);
    return true;
}
}
