/*
 * Keeps a table of console variables and commands by name and runs typed console lines against it.
 * A registration builds an object, hands it to storage that holds it until the program ends, and
 * files it under its lower-cased name, so pointers given out stay valid after unregistering. Text
 * for a variable, typed or passed to Set, takes one path: priority check, parse, store, set-by,
 * then the change callbacks. The manager's mutex covers the table, while each variable has its own
 * lock for sets.
 */
#include "HAL/IConsoleManager.h"

#include "Logging/LogMacros.h"
#include "Logging/LogNeverDestroyed.h"

#include <cctype>
#include <cmath>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace
{
// Built on first use: the manager may warn while other static initializers register objects.
FLogCategoryBase& LogConsoleManager()
{
    static TLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Category(TEXT("LogConsoleManager"));
    return Category;
}

// Registration and lookup must both fold names here, or "Foo.Bar" and "foo.bar" would become two
// entries. The cast to unsigned char is required because std::tolower is undefined for negative
// values, which a plain char above 127 can have.
std::string FoldName(std::string_view Name)
{
    std::string Result(Name);
    for (char& C : Result)
    {
        C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    }
    return Result;
}

// These are the same four characters that Add refuses in a name, so a registered name is one word
// when a console line is cut at its first blank. Change both places together.
bool IsBlank(char C)
{
    return C == ' ' || C == '\t' || C == '\r' || C == '\n';
}

// Null text counts as empty. Without a newline, End is npos and substr takes the whole text.
FString FirstLine(const TCHAR* Text)
{
    const std::string_view View(Text ? Text : "");
    const size_t End = View.find('\n');
    return FString(std::string(View.substr(0, End))).TrimEnd();
}

// --- Values: parsing and text of the four types --------------------------------------------------

int32 ClampToInt32(double Value)
{
    // NaN would fail both range checks below and reach the cast, which is undefined for it.
    if (std::isnan(Value))
    {
        return 0;
    }
    // Converting a double outside the int32 range is undefined, so both ends are clamped first:
    // 3e9 gives 2147483647. A double holds both limits exactly. Values in between are cut towards
    // zero, so 2.9 gives 2 and -2.9 gives -2.
    if (Value >= static_cast<double>(std::numeric_limits<int32>::max()))
    {
        return std::numeric_limits<int32>::max();
    }
    if (Value <= static_cast<double>(std::numeric_limits<int32>::min()))
    {
        return std::numeric_limits<int32>::min();
    }
    return static_cast<int32>(Value);
}

// Tries an integer, then a floating-point number, then a boolean word, and the first that parses
// wins: "7" gives 7, "2.9" gives 2 and "on" gives 1. Numbers too large are clamped, not refused.
// Out is left alone when nothing parses.
bool ParseValue(const FString& Text, int32& Out)
{
    int64 Integer = 0;
    if (LexConv::TryParseInt64(Text, Integer))
    {
        // The double rounds only integers beyond 2^53, far outside int32, so every value that fits
        // arrives unchanged and the rest are clamped.
        Out = ClampToInt32(static_cast<double>(Integer));
        return true;
    }
    double Floating = 0.0;
    if (LexConv::TryParseDouble(Text, Floating) && !std::isnan(Floating))
    {
        Out = ClampToInt32(Floating);
        return true;
    }
    bool Boolean = false;
    if (TryParseConsoleBool(Text, Boolean))
    {
        Out = Boolean ? 1 : 0;
        return true;
    }
    return false;
}

// Unlike the int32 overload there is no fallback to boolean words, so "on" is refused for a float
// variable.
bool ParseValue(const FString& Text, float& Out)
{
    double Floating = 0.0;
    // Only what a float holds as a number: NaN, the infinities and values past a float's range
    // ("1e39", which would become infinite) are no value of a float variable, however they arrive
    // (console, configuration files, device profiles, code).
    if (LexConv::TryParseDouble(Text, Floating) && std::isfinite(Floating) && std::fabs(Floating) <= std::numeric_limits<float>::max())
    {
        Out = static_cast<float>(Floating);
        return true;
    }
    return false;
}

bool ParseValue(const FString& Text, bool& Out)
{
    return TryParseConsoleBool(Text, Out);
}

// Any text is a value here, blanks included, so setting a string variable does not end in
// InvalidValue.
bool ParseValue(const FString& Text, FString& Out)
{
    Out = Text;
    return true;
}

FString ValueToString(int32 Value) { return FString::FromInt(Value); }
FString ValueToString(float Value) { return FString::SanitizeFloat(Value); }
// These words are ones that TryParseConsoleBool accepts, so the text of a boolean can be fed back
// into a set.
FString ValueToString(bool Value) { return FString(Value ? "true" : "false"); }
FString ValueToString(const FString& Value) { return Value; }

// The ValueTo overloads let TConsoleVariableImpl offer every getter for every T: the compiler
// picks the overload by the stored type. A new value type needs one of each, plus a ParseValue.
int32 ValueToInt(int32 Value) { return Value; }
int32 ValueToInt(float Value) { return ClampToInt32(Value); }
int32 ValueToInt(bool Value) { return Value ? 1 : 0; }
// Text that is not a number or a boolean word reads as 0, so a caller cannot tell "0" from "abc"
// by this result.
int32 ValueToInt(const FString& Value)
{
    int32 Result = 0;
    return ParseValue(Value, Result) ? Result : 0;
}

float ValueToFloat(int32 Value) { return static_cast<float>(Value); }
float ValueToFloat(float Value) { return Value; }
float ValueToFloat(bool Value) { return Value ? 1.0f : 0.0f; }
float ValueToFloat(const FString& Value)
{
    float Result = 0.0f;
    return ParseValue(Value, Result) ? Result : 0.0f;
}

bool ValueToBool(int32 Value) { return Value != 0; }
// NaN compares unequal to 0, so without the second test it would read as true. ParseValue keeps
// NaN out, but the owner of a bound float can write it directly.
bool ValueToBool(float Value) { return Value != 0.0f && !std::isnan(Value); }
bool ValueToBool(bool Value) { return Value; }
// A failed parse reads as false: "2" and "yes" give true, while "0" and "abc" give false.
bool ValueToBool(const FString& Value)
{
    bool Result = false;
    return TryParseConsoleBool(Value, Result) && Result;
}

// --- Objects -------------------------------------------------------------------------------------

template <typename InterfaceType>
class TConsoleObjectImpl : public InterfaceType
{
public:
    // The set-by bits of InFlags are dropped, so the object starts at the lowest priority whatever
    // the registrant passes, and the first set is accepted from any source. Null name and help
    // become empty text.
    TConsoleObjectImpl(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags)
        : Name(InName ? InName : "")
        , Help(InHelp ? InHelp : "")
        , Flags(static_cast<EConsoleVariableFlags>(InFlags & ~static_cast<uint32>(ECVF_SetByMask)))
    {
    }

    const TCHAR* GetHelp() const override { return *Help; }
    // GetHelp hands out a pointer into this string, so text obtained earlier must not be used
    // after this call.
    void SetHelp(const TCHAR* InHelp) override { Help = InHelp ? InHelp : ""; }
    EConsoleVariableFlags GetFlags() const override { return static_cast<EConsoleVariableFlags>(Flags.load(std::memory_order_relaxed)); }
    // Replaces the whole word, set-by bits included. To add one flag, pass GetFlags() combined
    // with it, as UnregisterConsoleObject does.
    void SetFlags(EConsoleVariableFlags Value) override { Flags.store(Value, std::memory_order_relaxed); }
    const TCHAR* GetName() const override { return *Name; }

protected:
    FString Name;
    FString Help;
    // Read on any thread (the set-by priority) while the console sets it.
    std::atomic<uint32> Flags;
};

// The outcome of one set. ProcessUserConsoleInput turns it into a message for the user, while Set
// discards it.
enum class ESetResult
{
    Applied,
    IgnoredPriority,
    InvalidValue,
};

// What the console needs of every variable beyond the public interface.
class FConsoleVariableBase : public TConsoleObjectImpl<IConsoleVariable>
{
public:
    using TConsoleObjectImpl::TConsoleObjectImpl;

    // Applies text with the given priority and reports the outcome. ProcessUserConsoleInput casts
    // to this class to reach it, so every variable the manager holds must derive from
    // FConsoleVariableBase.
    virtual ESetResult SetFromText(const TCHAR* InValue, EConsoleVariableFlags SetBy) = 0;

    void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy) override { SetFromText(InValue, SetBy); }
    // Sets from several threads are applied one at a time (priority check, value and set-by
    // together); reads never wait for it.
    void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) override { OnChanged.Add(Callback); }
    FConsoleVariableMulticastDelegate& OnChangedDelegate() override { return OnChanged; }

protected:
    // The priority check shared by all types; logs the refusal.
    bool AcceptsPriority(EConsoleVariableFlags SetBy) const
    {
        // The set-by values are compared as numbers, so their numeric order is the order of
        // priority. Equal is accepted; otherwise a source could set a variable once and not change
        // it again.
        const uint32 NewPriority = SetBy & ECVF_SetByMask;
        const uint32 OldPriority = GetFlags() & ECVF_SetByMask;
        if (NewPriority >= OldPriority)
        {
            return true;
        }
        UE_LOG(LogConsoleManager(), Warning,
               TEXT("Setting the console variable '%s' with 'SetBy%s' was ignored as it is lower priority than the previous 'SetBy%s'. Value remains '%s'"),
               *Name, GetConsoleVariableSetByName(static_cast<EConsoleVariableFlags>(NewPriority)),
               GetConsoleVariableSetByName(static_cast<EConsoleVariableFlags>(OldPriority)), *GetString());
        return false;
    }

    // Swaps the set-by bits and keeps the others, such as ECVF_ReadOnly. Reading and writing the
    // flags are two steps, so SetFromText calls this with SetLock held to keep two sets from
    // mixing.
    void Applied(EConsoleVariableFlags SetBy)
    {
        SetFlags(static_cast<EConsoleVariableFlags>((GetFlags() & ~static_cast<uint32>(ECVF_SetByMask)) | (SetBy & ECVF_SetByMask)));
    }

    // Runs after each successful set, once SetLock has been released.
    FConsoleVariableMulticastDelegate OnChanged;
    // Held while a set is applied; recursive, as a refusal's message reads the value.
    mutable std::recursive_mutex SetLock;
};

// A variable of type T whose value lives in Storage(): the registry (owned) or the caller (bound).
template <typename T>
class TConsoleVariableImpl : public FConsoleVariableBase
{
public:
    TConsoleVariableImpl(const TCHAR* InName, const T& InDefault, const TCHAR* InHelp, uint32 InFlags)
        : FConsoleVariableBase(InName, InHelp, InFlags)
        , DefaultValue(InDefault)
    {
    }

    // The priority is checked before the text is parsed, so a bad value from a lower priority is
    // reported as IgnoredPriority, not InvalidValue. On either refusal the value, the set-by and
    // the callbacks are left untouched.
    ESetResult SetFromText(const TCHAR* InValue, EConsoleVariableFlags SetBy) override
    {
        {
            std::lock_guard Lock(SetLock);
            if (!AcceptsPriority(SetBy))
            {
                return ESetResult::IgnoredPriority;
            }
            const FString Text(InValue ? InValue : "");
            // Parsed into a local first, so text that fails to parse cannot leave a half-written
            // value behind.
            T Parsed{};
            if (!ParseValue(Text, Parsed))
            {
                UE_LOG(LogConsoleManager(), Warning, TEXT("'%s' is not a valid value for the console variable '%s'"), *Text, *Name);
                return ESetResult::InvalidValue;
            }
            Store(Parsed);
            Applied(SetBy);
        }
        // Outside the lock, so a callback may take its time or set other variables without holding
        // up sets of this one. Callbacks run on the setting thread, see the new value, and are
        // called even if it equals the old one. A callback that sets this same variable broadcasts
        // again, so it needs its own way to stop.
        OnChanged.Broadcast(this);
        return ESetResult::Applied;
    }

    // Each getter loads the value once and converts that copy, so a set on another thread cannot
    // change it halfway through the conversion.
    int32 GetInt() const override { return ValueToInt(Load()); }
    float GetFloat() const override { return ValueToFloat(Load()); }
    bool GetBool() const override { return ValueToBool(Load()); }
    FString GetString() const override { return ValueToString(Load()); }
    FString GetDefaultValue() const override { return ValueToString(DefaultValue); }

protected:
    // The value, read and written on any thread.
    virtual T Load() const = 0;
    // Called by SetFromText with SetLock held, so an implementation has to guard against readers
    // but not against a second set.
    virtual void Store(const T& Value) = 0;

    // Copied at registration and not changed by later sets, so GetDefaultValue still gives the
    // starting value.
    T DefaultValue;
};

// A registry-owned variable.
template <typename T>
class TConsoleVariableOwned final : public TConsoleVariableImpl<T>
{
public:
    TConsoleVariableOwned(const TCHAR* InName, const T& InDefault, const TCHAR* InHelp, uint32 InFlags)
        : TConsoleVariableImpl<T>(InName, InDefault, InHelp, InFlags)
        , Data(InDefault)
    {
    }

    // Each of these gives the data for one type and null for the others: on an int32 variable
    // AsVariableInt returns a pointer and AsVariableFloat returns null. Callers must check before
    // use.
    TConsoleVariableData<int32>* AsVariableInt() override { return Typed<int32>(); }
    TConsoleVariableData<float>* AsVariableFloat() override { return Typed<float>(); }
    TConsoleVariableData<bool>* AsVariableBool() override { return Typed<bool>(); }
    TConsoleVariableData<FString>* AsVariableString() override { return Typed<FString>(); }

protected:
    T Load() const override { return Data.GetValueOnAnyThread(); }
    void Store(const T& Value) override { Data.SetValueOnAnyThread(Value); }

private:
    // The choice has to be made at compile time: with a plain if, returning &Data would not
    // compile where T and U differ.
    template <typename U>
    TConsoleVariableData<U>* Typed()
    {
        if constexpr (std::is_same_v<T, U>)
        {
            return &Data;
        }
        else
        {
            return nullptr;
        }
    }

    TConsoleVariableData<T> Data;
};

// A variable bound to the caller's static; its value at registration is the default.
template <typename T>
class TConsoleVariableBound final : public TConsoleVariableImpl<T>
{
public:
    // InRef serves twice: its present value is copied as the default, and the reference itself is
    // kept for later reads and writes.
    TConsoleVariableBound(const TCHAR* InName, T& InRef, const TCHAR* InHelp, uint32 InFlags)
        : TConsoleVariableImpl<T>(InName, InRef, InHelp, InFlags)
        , Ref(InRef)
    {
    }

protected:
    T Load() const override
    {
        // Numbers and booleans are read without the lock, so a reader does not wait for a set in
        // progress.
        if constexpr (std::is_arithmetic_v<T>)
        {
            return ReadBoundConsoleValue(Ref);
        }
        else
        {
            // A bound string is the game thread's: the registry reads it under the set lock.
            std::lock_guard Lock(this->SetLock);
            // The copy is made while the lock is held, so a set cannot change the string in the
            // middle of it. SetFromText may already hold the lock when a refusal is logged, which
            // is why it is recursive.
            return Ref;
        }
    }
    void Store(const T& Value) override
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            // The caller's variable is a plain T, so atomic_ref makes this one write atomic.
            // Relaxed order publishes the value alone: a reader that sees it may not assume that
            // other data written earlier is visible too.
            std::atomic_ref<T>(Ref).store(Value, std::memory_order_relaxed);
        }
        else
        {
            // SetFromText already holds SetLock here, which pairs with the lock in Load.
            Ref = Value;
        }
    }

private:
    // The manager keeps this object until the program ends, so the referenced variable must live
    // as long.
    T& Ref;
};

// A command: any delegate kind, run with what that kind takes.
// How deep console commands run inside each other on this thread.
thread_local int32 GConsoleCommandDepth = 0;
// With 32, the outermost command starts at depth 0 and the 32nd nested one at depth 31. The next
// finds 32 and is refused.
constexpr int32 MaxConsoleCommandDepth = 32;
// Counts one running command for as long as it exists, so each return path of Execute lowers the
// depth again. Copying is disabled because a copy would lower it without having raised it.
struct FConsoleCommandDepthScope
{
    FConsoleCommandDepthScope() { ++GConsoleCommandDepth; }
    ~FConsoleCommandDepthScope() { --GConsoleCommandDepth; }
    FConsoleCommandDepthScope(const FConsoleCommandDepthScope&) = delete;
    FConsoleCommandDepthScope& operator=(const FConsoleCommandDepthScope&) = delete;
};

template <typename DelegateType>
class TConsoleCommandImpl final : public TConsoleObjectImpl<IConsoleCommand>
{
public:
    TConsoleCommandImpl(const TCHAR* InName, const TCHAR* InHelp, const DelegateType& InDelegate, uint32 InFlags)
        : TConsoleObjectImpl(InName, InHelp, InFlags)
        , Delegate(InDelegate)
    {
    }

    // Returns whether a delegate was bound and ran, and ProcessUserConsoleInput passes that on as
    // its own result.
    bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) override
    {
        // A command that runs itself (directly or through others) is refused once commands run this
        // deep on the thread, instead of overflowing the stack.
        if (GConsoleCommandDepth >= MaxConsoleCommandDepth)
        {
            OutputDevice.Logf(ELogVerbosity::Error, TEXT("%s was not run: console commands are already running %d deep, the most allowed (does a command run itself?)"),
                              *Name, MaxConsoleCommandDepth);
            // True means the line was dealt with. The error has been printed, so the caller need
            // not look elsewhere for the command.
            return true;
        }
        // Created after the check, so a refused command does not count towards the depth.
        const FConsoleCommandDepthScope Depth;
        // Keep the delegate alive while it runs, even if the command is replaced meanwhile.
        const DelegateType Local = Delegate;
        // Each delegate kind takes different arguments, so the call is chosen at compile time. The
        // last else serves the kind with arguments, world and output device; a further kind needs
        // its own branch before it.
        if constexpr (std::is_same_v<DelegateType, FConsoleCommandDelegate>)
            return Local.ExecuteIfBound();
        else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithArgsDelegate>)
            return Local.ExecuteIfBound(Args);
        else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithWorldDelegate>)
            return Local.ExecuteIfBound(InWorld);
        else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithWorldAndArgsDelegate>)
            return Local.ExecuteIfBound(Args, InWorld);
        else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithOutputDeviceDelegate>)
            return Local.ExecuteIfBound(OutputDevice);
        else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithArgsAndOutputDeviceDelegate>)
            return Local.ExecuteIfBound(Args, OutputDevice);
        else
            return Local.ExecuteIfBound(Args, InWorld, OutputDevice);
    }

private:
    DelegateType Delegate;
};

// --- The manager ---------------------------------------------------------------------------------

class FConsoleManager final : public IConsoleManager
{
public:
    FConsoleManager()
    {
        // Registered on this object directly: Get() is still being built.
        RegisterConsoleCommand(
            TEXT("DumpConsoleCommands"),
            TEXT("Lists every console variable and command with the first line of its help.\n"
                 "An optional argument lists only the names that start with it."),
            FConsoleCommandWithArgsAndOutputDeviceDelegate::CreateRaw(this, &FConsoleManager::DumpConsoleCommands), ECVF_Default);
        // Both commands hold a bare pointer to this manager, so it must stay at the address where
        // it was built.
        RegisterConsoleCommand(
            TEXT("DumpCVars"),
            TEXT("Lists every console variable with its value, who set it last and the first line of its help.\n"
                 "An optional argument lists only the names that start with it."),
            FConsoleCommandWithArgsAndOutputDeviceDelegate::CreateRaw(this, &FConsoleManager::DumpCVars), ECVF_Default);
    }

    // The C++ type of the default picks the overload and so fixes the variable's type for good: 1
    // makes an int32 variable, 1.0f a float and true a bool. The caller gets a working variable
    // even if Add refuses the name.
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags) override
    {
        return AddVariable(Name, std::make_unique<TConsoleVariableOwned<int32>>(Name, DefaultValue, Help, Flags));
    }
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags) override
    {
        return AddVariable(Name, std::make_unique<TConsoleVariableOwned<float>>(Name, DefaultValue, Help, Flags));
    }
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags) override
    {
        return AddVariable(Name, std::make_unique<TConsoleVariableOwned<bool>>(Name, DefaultValue, Help, Flags));
    }
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags) override
    {
        return AddVariable(Name, std::make_unique<TConsoleVariableOwned<FString>>(Name, DefaultValue, Help, Flags));
    }

    // These overloads bind the caller's own variable instead of making storage. A later set writes
    // straight into RefValue, and code that assigns RefValue directly bypasses the priority check
    // and the callbacks.
    IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags) override
    {
        return AddVariable(Name, std::make_unique<TConsoleVariableBound<int32>>(Name, RefValue, Help, Flags));
    }
    IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags) override
    {
        return AddVariable(Name, std::make_unique<TConsoleVariableBound<float>>(Name, RefValue, Help, Flags));
    }
    IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags) override
    {
        return AddVariable(Name, std::make_unique<TConsoleVariableBound<bool>>(Name, RefValue, Help, Flags));
    }
    IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags) override
    {
        return AddVariable(Name, std::make_unique<TConsoleVariableBound<FString>>(Name, RefValue, Help, Flags));
    }

    // The command overloads differ in delegate type alone. AddCommand makes a separate
    // TConsoleCommandImpl for each, which then knows at compile time what to pass on.
    IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags) override
    {
        return AddCommand(Name, Help, Command, Flags);
    }
    IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags) override
    {
        return AddCommand(Name, Help, Command, Flags);
    }
    IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags) override
    {
        return AddCommand(Name, Help, Command, Flags);
    }
    IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags) override
    {
        return AddCommand(Name, Help, Command, Flags);
    }
    IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags) override
    {
        return AddCommand(Name, Help, Command, Flags);
    }
    IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsAndOutputDeviceDelegate& Command, uint32 Flags) override
    {
        return AddCommand(Name, Help, Command, Flags);
    }
    IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags) override
    {
        return AddCommand(Name, Help, Command, Flags);
    }

    // Takes the object out of the table but does not destroy it, so pointers held elsewhere still
    // work. The name becomes free for a new registration.
    void UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState) override
    {
        if (!Object)
        {
            return;
        }
        std::lock_guard<std::recursive_mutex> Guard(Mutex);
        const auto Found = Objects.find(FoldName(Object->GetName()));
        // The pointer is compared too, because an object refused as a duplicate carries the name
        // of another. Erasing by name alone would remove the one that is in use.
        if (Found != Objects.end() && Found->second == Object)
        {
            Objects.erase(Found);
        }
        Object->SetFlags(Object->GetFlags() | ECVF_Unregistered);
    }

    // An unknown or null name finds nothing, and the overload above ignores null.
    void UnregisterConsoleObject(const TCHAR* Name, bool bKeepState) override
    {
        UnregisterConsoleObject(FindConsoleObject(Name, false), bKeepState);
    }

    // The lookup ignores case. The result may be used after the lock is released because Storage
    // keeps each object alive, though another thread may have unregistered it by then.
    IConsoleObject* FindConsoleObject(const TCHAR* Name, bool) const override
    {
        if (!Name)
        {
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> Guard(Mutex);
        const auto Found = Objects.find(FoldName(Name));
        return Found != Objects.end() ? Found->second : nullptr;
    }

    IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool bTrackFrequentCalls) const override
    {
        IConsoleObject* Object = FindConsoleObject(Name, bTrackFrequentCalls);
        return Object ? Object->AsVariable() : nullptr;
    }

    bool IsNameRegistered(const TCHAR* Name) const override { return FindConsoleObject(Name, false) != nullptr; }

    // An empty or null prefix matches every name, which is how the dump commands list everything
    // when given no argument.
    void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith) const override
    {
        const std::string Prefix = FoldName(ThatStartsWith ? ThatStartsWith : "");
        Visit(Visitor, [&Prefix](const std::string& Folded) { return Folded.starts_with(Prefix); });
    }

    void ForEachConsoleObjectThatContains(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatContains) const override
    {
        const std::string Part = FoldName(ThatContains ? ThatContains : "");
        // An empty part is found in every name, so null or "" visits all objects here as well.
        Visit(Visitor, [&Part](const std::string& Folded) { return Folded.find(Part) != std::string::npos; });
    }

    // False means the line was not handled here: it is empty, or its first word is not a
    // registered name. Problems such as a bad value or a read-only variable are printed to Ar and
    // still return true. The first blank ends the name: for Foo "a b" the name is Foo and the rest
    // is "a b" with its quotes.
    bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) override
    {
        const std::string Line = FString(Input ? Input : "").TrimStartAndEnd().ToStdString();
        if (Line.empty())
        {
            return false;
        }
        size_t NameEnd = 0;
        while (NameEnd < Line.size() && !IsBlank(Line[NameEnd]))
        {
            ++NameEnd;
        }
        const FString Name(Line.substr(0, NameEnd));
        const FString Rest = FString(Line.substr(NameEnd)).TrimStartAndEnd();

        IConsoleObject* Object = FindConsoleObject(*Name, false);
        if (!Object)
        {
            return false;
        }
        // Messages show the name as it was registered, not in the case the user typed.
        const FString RegisteredName(Object->GetName());

        // Tested before the command branch, so a lone "?" prints the help and does not reach a
        // command as an argument.
        if (Rest.Equals(FString("?")))
        {
            PrintHelp(*Object, Ar);
            return true;
        }

        if (IConsoleCommand* Command = Object->AsCommand())
        {
            return Command->Execute(SplitCommandArguments(Rest), InWorld, Ar);
        }

        // The cast holds because AddVariable, the one way a variable enters the table, accepts
        // nothing but FConsoleVariableBase.
        auto* Variable = static_cast<FConsoleVariableBase*>(Object->AsVariable());
        if (!Variable)
        {
            return false;
        }
        if (Rest.IsEmpty())
        {
            Ar.Logf(TEXT("%s = \"%s\""), *RegisteredName, *Variable->GetString());
            return true;
        }
        // This check covers typed lines alone. SetFromText does not look at the flag, so code and
        // configuration files can still change such a variable.
        if (Variable->TestFlags(ECVF_ReadOnly))
        {
            Ar.Logf(ELogVerbosity::Error, TEXT("%s is read-only and cannot be changed from the console."), *RegisteredName);
            return true;
        }
        FString Value = Rest;
        // Removes one pair of enclosing quotes. This is how a string variable is emptied: typing
        // "" gives an empty value, while typing nothing prints the current one. The length test
        // keeps a single quote character from counting as both ends.
        if (Value.Len() >= 2 && Value[0] == '"' && Value[Value.NumBytes() - 1] == '"')
        {
            Value = Value.Mid(1, Value.Len() - 2);
        }
        switch (Variable->SetFromText(*Value, ECVF_SetByConsole))
        {
        case ESetResult::Applied:
            // Reads the value back instead of echoing the input, so setting an int32 variable to
            // 2.9 prints 2.
            Ar.Logf(TEXT("%s = \"%s\""), *RegisteredName, *Variable->GetString());
            break;
        case ESetResult::InvalidValue:
            Ar.Logf(ELogVerbosity::Error, TEXT("'%s' is not a valid value for %s"), *Value, *RegisteredName);
            break;
        case ESetResult::IgnoredPriority:
            Ar.Logf(TEXT("%s was not changed: its value was set by %s, which has a higher priority than the console."),
                    *RegisteredName, GetConsoleVariableSetByName(Variable->GetSetBy()));
            break;
        }
        return true;
    }

private:
    IConsoleVariable* AddVariable(const TCHAR* Name, std::unique_ptr<FConsoleVariableBase> Variable)
    {
        IConsoleObject* Added = Add(Name, std::move(Variable));
        return Added->AsVariable();
    }

    template <typename DelegateType>
    IConsoleCommand* AddCommand(const TCHAR* Name, const TCHAR* Help, const DelegateType& Command, uint32 Flags)
    {
        IConsoleObject* Added = Add(Name, std::make_unique<TConsoleCommandImpl<DelegateType>>(Name, Help, Command, Flags));
        return Added->AsCommand();
    }

    // Keeps the object for the rest of the run and files it under its name. A name that is empty
    // or already taken is refused with a warning; the object still works for its registrant but
    // the console does not reach it.
    IConsoleObject* Add(const TCHAR* Name, std::unique_ptr<IConsoleObject> Object)
    {
        std::lock_guard<std::recursive_mutex> Guard(Mutex);
        IConsoleObject* Raw = Object.get();
        // Stored before the name is checked, so a refused object also stays alive for the
        // registrant that receives its pointer.
        Storage.push_back(std::move(Object));
        const std::string Folded = FoldName(Name ? Name : "");
        // A name with a blank in it could not be typed, as the console takes the text up to the
        // first blank as the name.
        if (Folded.empty() || Folded.find_first_of(" \t\r\n") != std::string::npos)
        {
            UE_LOG(LogConsoleManager(), Warning, TEXT("Console object name '%s' is not valid; it is not added to the console"), Name ? Name : "");
            Raw->SetFlags(Raw->GetFlags() | ECVF_Unregistered);
            return Raw;
        }
        // emplace does not overwrite, so the first registration keeps the name. It then points at
        // that existing entry, which the warning names.
        const auto [It, bInserted] = Objects.emplace(Folded, Raw);
        if (!bInserted)
        {
            UE_LOG(LogConsoleManager(), Warning,
                   TEXT("Console object named '%s' already exists as '%s'; the second registration is not added to the console"),
                   Name, It->second->GetName());
            Raw->SetFlags(Raw->GetFlags() | ECVF_Unregistered);
        }
        return Raw;
    }

    // Collects the matches under the lock and calls the visitor after releasing it, so a visitor
    // may register or unregister objects without upsetting the loop over the map. An object
    // unregistered in between is still visited, and Storage keeps it alive. The map is sorted, so
    // the visits follow the order of the folded names.
    template <typename PredicateType>
    void Visit(const FConsoleObjectVisitor& Visitor, PredicateType Matches) const
    {
        std::vector<IConsoleObject*> Matched;
        {
            std::lock_guard<std::recursive_mutex> Guard(Mutex);
            for (const auto& [Folded, Object] : Objects)
            {
                if (Matches(Folded))
                {
                    Matched.push_back(Object);
                }
            }
        }
        for (IConsoleObject* Object : Matched)
        {
            Visitor.ExecuteIfBound(Object->GetName(), Object);
        }
    }

    static void PrintHelp(IConsoleObject& Object, FOutputDevice& Ar)
    {
        const FString Help(Object.GetHelp());
        if (Help.IsEmpty())
        {
            Ar.Logf(TEXT("%s has no help."), Object.GetName());
            return;
        }
        TArray<FString> Lines;
        // The false keeps empty lines, so blank lines that separate paragraphs of the help are
        // printed too.
        Help.ParseIntoArray(Lines, "\n", false);
        for (const FString& HelpLine : Lines)
        {
            Ar.Log(HelpLine);
        }
    }

    // Arguments after the first are ignored. Without one the prefix is empty, which matches all
    // names.
    static FString PrefixOf(const TArray<FString>& Args) { return Args.Num() > 0 ? Args[0] : FString(); }

    void DumpConsoleCommands(const TArray<FString>& Args, FOutputDevice& Ar)
    {
        // The visitor runs before this call returns, so it may hold Ar by reference, and the
        // temporary prefix string lives until the call ends.
        ForEachConsoleObjectThatStartsWith(
            FConsoleObjectVisitor::CreateLambda([&Ar](const TCHAR* Name, IConsoleObject* Object) {
                const FString Help = FirstLine(Object->GetHelp());
                if (Help.IsEmpty())
                    Ar.Log(FString(Name));
                else
                    Ar.Logf(TEXT("%s - %s"), Name, *Help);
            }),
            *PrefixOf(Args));
    }

    void DumpCVars(const TArray<FString>& Args, FOutputDevice& Ar)
    {
        ForEachConsoleObjectThatStartsWith(
            FConsoleObjectVisitor::CreateLambda([&Ar](const TCHAR* Name, IConsoleObject* Object) {
                IConsoleVariable* Variable = Object->AsVariable();
                // The walk covers commands as well, and those are left out here.
                if (!Variable)
                {
                    return;
                }
                const FString Help = FirstLine(Object->GetHelp());
                // For a variable Foo set to 1 from the console, the line reads: Foo = "1" (set by
                // Console), followed by a dash and the first line of the help if there is one.
                FString Line = FString::Printf(TEXT("%s = \"%s\" (set by %s)"), Name, *Variable->GetString(),
                                               GetConsoleVariableSetByName(Variable->GetSetBy()));
                if (!Help.IsEmpty())
                {
                    Line += TEXT(" - ");
                    Line += Help;
                }
                Ar.Log(Line);
            }),
            *PrefixOf(Args));
    }

    // Guards the two containers below, not the contents of the objects, whose values have their
    // own protection.
    mutable std::recursive_mutex Mutex;
    // Registered objects by name folded to lower case.
    std::map<std::string, IConsoleObject*> Objects;
    // Every object ever created, registered or not; none is destroyed before the program ends.
    std::vector<std::unique_ptr<IConsoleObject>> Storage;
};
}

// The local static is built on the first call, and the language makes that thread-safe, so static
// initializers in any source file can register objects whatever order they run in.
IConsoleManager& IConsoleManager::Get()
{
    static TLogNeverDestroyed<FConsoleManager> Instance;
    return Instance.Value;
}

const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy)
{
    // The mask lets callers pass a complete flags word, as other bits are ignored. The names are
    // literals, so the returned pointer needs no freeing.
    switch (SetBy & ECVF_SetByMask)
    {
    case ECVF_SetByConstructor: return TEXT("Constructor");
    case ECVF_SetByScalability: return TEXT("Scalability");
    case ECVF_SetByGameSetting: return TEXT("GameSetting");
    case ECVF_SetByProjectSetting: return TEXT("ProjectSetting");
    case ECVF_SetBySystemSettingsIni: return TEXT("SystemSettingsIni");
    case ECVF_SetByDeviceProfile: return TEXT("DeviceProfile");
    case ECVF_SetByGameOverride: return TEXT("GameOverride");
    case ECVF_SetByConsoleVariablesIni: return TEXT("ConsoleVariablesIni");
    case ECVF_SetByCommandline: return TEXT("Commandline");
    case ECVF_SetByCode: return TEXT("Code");
    case ECVF_SetByConsole: return TEXT("Console");
    default: return TEXT("Unknown");
    }
}

// Accepts the words in any case and with blanks around them, then any number except NaN: " ON "
// and "0.5" give true, "no" and "0" give false. OutValue is left alone when the text is neither.
bool TryParseConsoleBool(const FString& Text, bool& OutValue)
{
    const FString Trimmed = Text.TrimStartAndEnd();
    static constexpr const TCHAR* TrueWords[] = {TEXT("true"), TEXT("on"), TEXT("yes")};
    static constexpr const TCHAR* FalseWords[] = {TEXT("false"), TEXT("off"), TEXT("no")};
    for (const TCHAR* Word : TrueWords)
    {
        if (Trimmed.Equals(FString(Word), ESearchCase::IgnoreCase))
        {
            OutValue = true;
            return true;
        }
    }
    for (const TCHAR* Word : FalseWords)
    {
        if (Trimmed.Equals(FString(Word), ESearchCase::IgnoreCase))
        {
            OutValue = false;
            return true;
        }
    }
    double Number = 0.0;
    if (LexConv::TryParseDouble(Trimmed, Number) && !std::isnan(Number))
    {
        OutValue = Number != 0.0;
        return true;
    }
    return false;
}

// Splits at blanks and keeps quoted text together: a "b c" d gives a, b c and d. A pair of quotes
// with nothing inside gives an empty argument. A quote counts only at the start of an argument, so
// a"b c" gives a"b and c" with their quotes.
TArray<FString> IConsoleManager::SplitCommandArguments(const FString& Text)
{
    TArray<FString> Args;
    const std::string& Line = Text.ToStdString();
    size_t Index = 0;
    while (Index < Line.size())
    {
        while (Index < Line.size() && IsBlank(Line[Index]))
        {
            ++Index;
        }
        // Blanks at the end of the line lead here, which avoids adding an empty last argument.
        if (Index >= Line.size())
        {
            break;
        }
        if (Line[Index] == '"')
        {
            // A quoted argument runs to the closing quote, or to the end of the line.
            const size_t Close = Line.find('"', Index + 1);
            const size_t End = Close == std::string::npos ? Line.size() : Close;
            // If the closing quote is missing, End is the line length and the rest is taken. A
            // quote as the very last character still works: substr may start at the end of the
            // string and gives an empty argument.
            Args.Add(FString(Line.substr(Index + 1, End - Index - 1)));
            // Steps past the closing quote, so the next argument may follow without a blank: "a"b
            // gives a and b.
            Index = Close == std::string::npos ? Line.size() : Close + 1;
            continue;
        }
        // The character here is not blank, so the loop below moves on by at least one and the
        // outer loop comes to an end.
        const size_t Start = Index;
        while (Index < Line.size() && !IsBlank(Line[Index]))
        {
            ++Index;
        }
        Args.Add(FString(Line.substr(Start, Index - Start)));
    }
    return Args;
}
