#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "Misc/OutputDevice.h"

#include <atomic>

class UWorld;
class IConsoleObject;
class IConsoleVariable;
class IConsoleCommand;

// Flags of console objects, and in the top byte the priority of whoever set a variable's value
// last ("set-by"). A set with a lower priority than the current set-by is ignored.
enum EConsoleVariableFlags : uint32
{
    ECVF_FlagMask = 0x0000ffff,
    ECVF_Default = 0x0,
    // A cheat: listed as such; still runnable, cheats are allowed in every net mode.
    ECVF_Cheat = 0x1,
    // Cannot be changed from the console (code and configuration still can).
    ECVF_ReadOnly = 0x4,
    // Set on objects that were unregistered.
    ECVF_Unregistered = 0x8,
    ECVF_CreatedFromIni = 0x10,
    ECVF_RenderThreadSafe = 0x20,
    ECVF_Scalability = 0x40,
    ECVF_ScalabilityGroup = 0x80,
    ECVF_Preview = 0x100,

    ECVF_SetByMask = 0xff000000,
    // Set-by priorities, lowest first.
    ECVF_SetByConstructor = 0x00000000,
    ECVF_SetByScalability = 0x01000000,
    ECVF_SetByGameSetting = 0x02000000,
    ECVF_SetByProjectSetting = 0x03000000,
    ECVF_SetBySystemSettingsIni = 0x04000000,
    ECVF_SetByDeviceProfile = 0x05000000,
    ECVF_SetByGameOverride = 0x06000000,
    ECVF_SetByConsoleVariablesIni = 0x07000000,
    ECVF_SetByCommandline = 0x08000000,
    ECVF_SetByCode = 0x09000000,
    ECVF_SetByConsole = 0x0A000000,
};

constexpr EConsoleVariableFlags operator|(EConsoleVariableFlags A, EConsoleVariableFlags B)
{
    return static_cast<EConsoleVariableFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}
constexpr EConsoleVariableFlags operator&(EConsoleVariableFlags A, EConsoleVariableFlags B)
{
    return static_cast<EConsoleVariableFlags>(static_cast<uint32>(A) & static_cast<uint32>(B));
}
constexpr EConsoleVariableFlags operator~(EConsoleVariableFlags A)
{
    return static_cast<EConsoleVariableFlags>(~static_cast<uint32>(A));
}
constexpr EConsoleVariableFlags& operator|=(EConsoleVariableFlags& A, EConsoleVariableFlags B) { return A = A | B; }
constexpr EConsoleVariableFlags& operator&=(EConsoleVariableFlags& A, EConsoleVariableFlags B) { return A = A & B; }

// "Constructor", "Scalability", "GameSetting", "ProjectSetting", "SystemSettingsIni",
// "DeviceProfile", "GameOverride", "ConsoleVariablesIni", "Commandline", "Code", "Console"
// (from the set-by byte of the flags; "Unknown" for other values).
const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy);

// Reads a bool the way console variables do: true/false, 1/0, on/off, yes/no without regard to
// case, and any other number (non-zero is true). Returns false for other text.
bool TryParseConsoleBool(const FString& Text, bool& OutValue);

// Delegates of console variables and commands.
using FConsoleVariableDelegate = TDelegate<void(IConsoleVariable*)>;
using FConsoleVariableMulticastDelegate = TMulticastDelegate<void(IConsoleVariable*)>;
using FConsoleCommandDelegate = TDelegate<void()>;
using FConsoleCommandWithArgsDelegate = TDelegate<void(const TArray<FString>&)>;
using FConsoleCommandWithWorldDelegate = TDelegate<void(UWorld*)>;
using FConsoleCommandWithWorldAndArgsDelegate = TDelegate<void(const TArray<FString>&, UWorld*)>;
using FConsoleCommandWithOutputDeviceDelegate = TDelegate<void(FOutputDevice&)>;
using FConsoleCommandWithArgsAndOutputDeviceDelegate = TDelegate<void(const TArray<FString>&, FOutputDevice&)>;
using FConsoleCommandWithWorldArgsAndOutputDeviceDelegate = TDelegate<void(const TArray<FString>&, UWorld*, FOutputDevice&)>;
// Visits a console object with its registered name.
using FConsoleObjectVisitor = TDelegate<void(const TCHAR*, IConsoleObject*)>;

// A typed view of a registry-owned variable's value. Values are read and written on any thread
// (worker threads read them while the console sets them): numbers and flags are atomics read
// without ordering (a plain load), strings are copied under a short lock.
template <typename T>
class TConsoleVariableData
{
public:
    explicit TConsoleVariableData(const T& InDefault) : Value(InDefault) {}

    T GetValueOnGameThread() const { return Value.load(std::memory_order_relaxed); }
    T GetValueOnRenderThread() const { return Value.load(std::memory_order_relaxed); }
    T GetValueOnAnyThread(bool bForceGameThread = false) const { return Value.load(std::memory_order_relaxed); }
    // Stores the value as it is: no priorities, no change callbacks (the console's Set does those).
    void SetValueOnAnyThread(const T& InValue) { Value.store(InValue, std::memory_order_relaxed); }

private:
    std::atomic<T> Value;
};

template <>
class TConsoleVariableData<FString>
{
public:
    explicit TConsoleVariableData(const FString& InDefault) : Value(InDefault) {}

    FString GetValueOnGameThread() const { return GetValueOnAnyThread(); }
    FString GetValueOnRenderThread() const { return GetValueOnAnyThread(); }
    FString GetValueOnAnyThread(bool bForceGameThread = false) const
    {
        FScopedSpin Lock(Busy);
        return Value;
    }
    void SetValueOnAnyThread(const FString& InValue)
    {
        FString Old;
        FScopedSpin Lock(Busy);
        Old = std::move(Value);
        Value = InValue;
    }

private:
    // Held only for a copy of the string.
    struct FScopedSpin
    {
        explicit FScopedSpin(std::atomic_flag& InFlag) : Flag(InFlag)
        {
            while (Flag.test_and_set(std::memory_order_acquire)) Flag.wait(true, std::memory_order_relaxed);
        }
        ~FScopedSpin()
        {
            Flag.clear(std::memory_order_release);
            Flag.notify_one();
        }
        std::atomic_flag& Flag;
    };

    mutable std::atomic_flag Busy;
    FString Value;
};

// Reads a number bound to a console variable (RegisterConsoleVariableRef) on any thread, while the
// console may be setting it: a plain load, without a race.
template <typename T>
    requires(std::is_arithmetic_v<T>)
T ReadBoundConsoleValue(const T& Bound)
{
    return std::atomic_ref<T>(const_cast<T&>(Bound)).load(std::memory_order_relaxed);
}

// A console variable or command.
class IConsoleObject
{
public:
    virtual ~IConsoleObject() = default;

    virtual const TCHAR* GetHelp() const = 0;
    virtual void SetHelp(const TCHAR* Help) = 0;
    // The flags including the set-by byte.
    virtual EConsoleVariableFlags GetFlags() const = 0;
    virtual void SetFlags(EConsoleVariableFlags Value) = 0;
    bool TestFlags(EConsoleVariableFlags Value) const { return (GetFlags() & Value) != 0; }
    void ClearFlags(EConsoleVariableFlags Value) { SetFlags(GetFlags() & ~Value); }

    virtual IConsoleVariable* AsVariable() { return nullptr; }
    virtual IConsoleCommand* AsCommand() { return nullptr; }
    bool IsVariable() { return AsVariable() != nullptr; }
    bool IsCommand() { return AsCommand() != nullptr; }

    // The name it was registered under.
    virtual const TCHAR* GetName() const = 0;
};

// A console variable of type int32, float, bool or FString.
class IConsoleVariable : public IConsoleObject
{
public:
    // Sets from text, with the priority of the setter. A set below the current set-by priority is
    // ignored with a warning; text that is not a value of the variable's type is refused with a
    // warning. An applied set (even to the same value) records SetBy and runs the change callbacks.
    virtual void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;
    void Set(const FString& InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*InValue, SetBy); }
    void Set(bool InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(InValue ? TEXT("1") : TEXT("0"), SetBy); }
    void Set(int32 InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*FString::FromInt(InValue), SetBy); }
    void Set(float InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { SetFloat(InValue, SetBy); }
    void Set(double InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { SetFloat(static_cast<float>(InValue), SetBy); }
    // Sets with the priority the value already has.
    void SetWithCurrentPriority(const TCHAR* InValue) { Set(InValue, GetSetBy()); }

    // The value converted to the asked type: numbers of string variables are parsed (0 or false
    // when they are not numbers), floats are truncated toward zero for GetInt (NaN gives 0).
    virtual int32 GetInt() const = 0;
    virtual float GetFloat() const = 0;
    virtual bool GetBool() const = 0;
    // The value as text: ints in decimal, floats as "1.5" (NaN as "nan"), bools as "true"/"false".
    virtual FString GetString() const = 0;
    // The default (registration) value as text, in the same form.
    virtual FString GetDefaultValue() const = 0;

    void GetValue(int32& OutValue) const { OutValue = GetInt(); }
    void GetValue(float& OutValue) const { OutValue = GetFloat(); }
    void GetValue(bool& OutValue) const { OutValue = GetBool(); }
    void GetValue(FString& OutValue) const { OutValue = GetString(); }

    EConsoleVariableFlags GetSetBy() const { return GetFlags() & ECVF_SetByMask; }

    // Adds a callback run after every applied set (does not replace earlier ones).
    virtual void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) = 0;
    virtual FConsoleVariableMulticastDelegate& OnChangedDelegate() = 0;

    // The typed value of registry-owned variables of that type; null otherwise.
    virtual TConsoleVariableData<int32>* AsVariableInt() { return nullptr; }
    virtual TConsoleVariableData<float>* AsVariableFloat() { return nullptr; }
    virtual TConsoleVariableData<bool>* AsVariableBool() { return nullptr; }
    virtual TConsoleVariableData<FString>* AsVariableString() { return nullptr; }

    IConsoleVariable* AsVariable() override { return this; }

private:
    void SetFloat(float InValue, EConsoleVariableFlags SetBy) { Set(*FString::SanitizeFloat(InValue), SetBy); }
};

// A console command: runs its delegate with the arguments, the world and an output device.
class IConsoleCommand : public IConsoleObject
{
public:
    // Answers whether the delegate ran (false when it is no longer bound).
    virtual bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) = 0;

    IConsoleCommand* AsCommand() override { return this; }
};

// The registry of console variables and commands. Names are case-insensitive ("tw.Foo" finds
// "TW.foo"). Get() may be called from any static initializer; the registry outlives them all.
//
// The console texts of ProcessUserConsoleInput:
//   "<name>"            prints   <name> = "<value>"
//   "<name> ?"          prints   the help text, one line per line ("<name> has no help." if empty)
//   "<name> <value>"    sets with ECVF_SetByConsole, then prints   <name> = "<value>"
//                       a read-only variable prints   <name> is read-only and cannot be changed from the console.
//                       text that is not a value prints   '<value>' is not a valid value for <name>
//                       a value set above the console's priority prints
//                                 <name> was not changed: its value was set by <SetBy>, which has a higher priority than the console.
//                       a value wrapped in double quotes is set without the quotes
//   "<command> args..." runs the command; arguments are split on whitespace, double-quoted
//                       arguments are kept whole (without the quotes). Answers false when the
//                       command's delegate is no longer bound (its object is gone).
// The manager registers two listing commands of its own:
//   "DumpConsoleCommands [prefix]"  one line per object:    <name> - <first line of help>
//   "DumpCVars [prefix]"            one line per variable:  <name> = "<value>" (set by <SetBy>) - <first line of help>
// (" - <help>" is left out when the help is empty; objects are listed by name, case ignored.)
class IConsoleManager
{
public:
    static IConsoleManager& Get();

    virtual ~IConsoleManager() = default;

    // Registry-owned variables: the registry holds the value, starting at the default.
    virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
    IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
    {
        return RegisterConsoleVariable(Name, FString(DefaultValue), Help, Flags);
    }

    // Bound variables: the value lives in the caller's variable, which the registry writes. Numbers
    // are written and read through std::atomic_ref, so code that reads its bound number on another
    // thread reads it with ReadBoundConsoleValue; bound strings belong to the game thread.
    virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;

    virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default) = 0;
    virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default) = 0;

    // Removes the object from the registry. The object itself stays valid (flagged
    // ECVF_Unregistered) so that pointers held elsewhere never dangle.
    virtual void UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState = true) = 0;
    virtual void UnregisterConsoleObject(const TCHAR* Name, bool bKeepState = true) = 0;

    virtual IConsoleObject* FindConsoleObject(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
    virtual IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
    TConsoleVariableData<int32>* FindTConsoleVariableDataInt(const TCHAR* Name) const
    {
        IConsoleVariable* Variable = FindConsoleVariable(Name);
        return Variable ? Variable->AsVariableInt() : nullptr;
    }
    TConsoleVariableData<float>* FindTConsoleVariableDataFloat(const TCHAR* Name) const
    {
        IConsoleVariable* Variable = FindConsoleVariable(Name);
        return Variable ? Variable->AsVariableFloat() : nullptr;
    }
    virtual bool IsNameRegistered(const TCHAR* Name) const = 0;

    // Visits the objects whose names start with / contain the text (case ignored), by name.
    virtual void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith = TEXT("")) const = 0;
    virtual void ForEachConsoleObjectThatContains(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatContains) const = 0;

    // Runs one line of console input (see above). Answers false when the first word names no
    // console object (nothing is printed then) or the line is empty.
    virtual bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) = 0;

    // Splits command arguments: whitespace separates, "double quoted text" is one argument.
    static TArray<FString> SplitCommandArguments(const FString& Text);
};

// --- Registrants: register in the constructor, unregister in the destructor -----------------

class FAutoConsoleObject
{
public:
    FAutoConsoleObject(const FAutoConsoleObject&) = delete;
    FAutoConsoleObject& operator=(const FAutoConsoleObject&) = delete;

    IConsoleObject* AsObject() const { return Target; }
    IConsoleVariable* AsVariable() const { return Target ? Target->AsVariable() : nullptr; }

protected:
    explicit FAutoConsoleObject(IConsoleObject* InTarget) : Target(InTarget) {}
    ~FAutoConsoleObject()
    {
        if (Target)
        {
            IConsoleManager::Get().UnregisterConsoleObject(Target);
        }
    }

    IConsoleObject* Target;
};

// A registry-owned variable without a typed view.
class FAutoConsoleVariable : public FAutoConsoleObject
{
public:
    FAutoConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags)) {}
    FAutoConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags)) {}
    FAutoConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags)) {}
    FAutoConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags)) {}

    IConsoleVariable& operator*() const { return *AsVariable(); }
    IConsoleVariable* operator->() const { return AsVariable(); }
};

// A registry-owned variable of type T (int32, float, bool or FString) with a typed view.
template <typename T>
class TAutoConsoleVariable : public FAutoConsoleObject
{
    static_assert(std::is_same_v<T, int32> || std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, FString>,
                  "Console variables are int32, float, bool or FString");

public:
    TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags))
        , Data(FindData(AsVariable()))
    {
    }
    TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback,
                         uint32 Flags = ECVF_Default)
        : TAutoConsoleVariable(Name, DefaultValue, Help, Flags)
    {
        AsVariable()->SetOnChangedCallback(Callback);
    }

    T GetValueOnGameThread() const { return Data->GetValueOnGameThread(); }
    T GetValueOnRenderThread() const { return Data->GetValueOnRenderThread(); }
    T GetValueOnAnyThread(bool bForceGameThread = false) const { return Data->GetValueOnAnyThread(bForceGameThread); }

    IConsoleVariable& operator*() const { return *AsVariable(); }
    IConsoleVariable* operator->() const { return AsVariable(); }

private:
    static TConsoleVariableData<T>* FindData(IConsoleVariable* Variable)
    {
        if constexpr (std::is_same_v<T, int32>) return Variable->AsVariableInt();
        else if constexpr (std::is_same_v<T, float>) return Variable->AsVariableFloat();
        else if constexpr (std::is_same_v<T, bool>) return Variable->AsVariableBool();
        else return Variable->AsVariableString();
    }

    TConsoleVariableData<T>* Data;
};

// A variable bound to the caller's static: console sets write it directly.
class FAutoConsoleVariableRef : public FAutoConsoleObject
{
public:
    FAutoConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) {}
    FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) {}
    FAutoConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) {}
    FAutoConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) {}
    template <typename T>
    FAutoConsoleVariableRef(const TCHAR* Name, T& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback,
                            uint32 Flags = ECVF_Default)
        : FAutoConsoleVariableRef(Name, RefValue, Help, Flags)
    {
        AsVariable()->SetOnChangedCallback(Callback);
    }

    IConsoleVariable& operator*() const { return *AsVariable(); }
    IConsoleVariable* operator->() const { return AsVariable(); }
};

// A console command of any of the delegate kinds.
class FAutoConsoleCommand : public FAutoConsoleObject
{
public:
    FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
    FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
    FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
    FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
    FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
};

class FAutoConsoleCommandWithWorld : public FAutoConsoleObject
{
public:
    FAutoConsoleCommandWithWorld(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
};

class FAutoConsoleCommandWithWorldAndArgs : public FAutoConsoleObject
{
public:
    FAutoConsoleCommandWithWorldAndArgs(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
};

class FAutoConsoleCommandWithOutputDevice : public FAutoConsoleObject
{
public:
    FAutoConsoleCommandWithOutputDevice(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
};

class FAutoConsoleCommandWithArgsAndOutputDevice : public FAutoConsoleObject
{
public:
    FAutoConsoleCommandWithArgsAndOutputDevice(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
};

class FAutoConsoleCommandWithWorldArgsAndOutputDevice : public FAutoConsoleObject
{
public:
    FAutoConsoleCommandWithWorldArgsAndOutputDevice(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default)
        : FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags)) {}
};
