// The behaviour-tree builder as scripts write it. Every function forwards to one native operation
// with the same arguments and returns its result unchanged:
//   - methods of UBtNodeDefinition: "Add" for a child declaration (AddChild) and for a child node
//     class (AddClass); With, WithOptional, Bind, Guard and Uninterruptible are the reflected
//     operations under their own names, and Uninterruptible() without a reason is added here;
//   - the namespace "bt": DefineSubtree, Call, MakeCollection, Node and one constant per value type
//     (bt::Float(2.5) is a new constant float provider holding 2.5);
//   - the argument structures FBtVectorArg ... FBtTagsArg: made from their provider or from a plain
//     value (a new constant; FBtDurationArg also from a number of seconds; FBtObjectArg only from a
//     provider), and converted back to their provider, so a plain value, a provider or an argument
//     may be written wherever an argument is expected.
// Each registration names its native operation to the host (FScriptHost::SetNativeName). The host's
// handles are records of their own (not object pointers), so every binding is a generic wrapper that
// reads its arguments from the script engine and stores its result. A TSubclassOf is a
// "UClass@" in this host, so FBtClassArg has one value constructor for both.

#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"
#include "GameFramework/Actor.h"
#include "GameplayTagContainer.h"
#include "ScriptHost.h"
#include "UObject/Class.h"
#include "UObject/NoExportTypes.h"

#include <angelscript.h>

#include <cstring>
#include <string>

using namespace AngelScript;

using FGenericFunction = void (*)(asIScriptGeneric*);

namespace
{
// Handles sit in 4-byte aligned script slots: read as bytes.
void* ReadHandle(const void* Slot)
{
    void* Handle;
    std::memcpy(&Handle, Slot, sizeof(Handle));
    return Handle;
}

// The object of a handle argument; the binding owns the handle and lets go of it here.
template <typename T>
T* TakeObjectArg(asIScriptGeneric* Gen, asUINT Index)
{
    void* Handle = ReadHandle(Gen->GetAddressOfArg(Index));
    T* Object = Cast<T>(FScriptHost::ObjectOfHandle(Handle));
    FScriptHost::ReleaseHandle(Handle);
    return Object;
}

template <typename T>
const T& StructArg(asIScriptGeneric* Gen, asUINT Index)
{
    return *static_cast<const T*>(FScriptHost::StructValueOf(StaticStruct<T>(), Gen->GetArgAddress(Index)));
}

// A "const T&in" argument of a type the host registers itself, and one passed by value.
template <typename T>
const T& PlainArg(asIScriptGeneric* Gen, asUINT Index)
{
    return FScriptHost::PlainValueOf<T>(Gen->GetArgAddress(Index));
}
template <typename T>
const T& PlainValueArg(asIScriptGeneric* Gen, asUINT Index)
{
    return FScriptHost::PlainValueOf<T>(Gen->GetArgObject(Index));
}

void ReturnObject(asIScriptGeneric* Gen, const UObject* Object)
{
    Gen->SetReturnObject(FScriptHost::HandleOfObject(Object));
}

void RaiseNullObject(const char* What)
{
    if (asIScriptContext* Context = asGetActiveContext()) Context->SetException((std::string("Null handle: ") + What + " called on an object that does not exist").c_str());
}

// UBtNodeDefinition methods. Natives that hand objects or values read from them to native code
// open FScriptNativeCallScope first, so containers a script changed in place are written back.

void AddChild(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    UBtNodeDefinition* Self = Cast<UBtNodeDefinition>(FScriptHost::ObjectOfHandle(Gen->GetObject()));
    UBtNodeDefinition* Child = TakeObjectArg<UBtNodeDefinition>(Gen, 0);
    if (!Self) return RaiseNullObject("UBtNodeDefinition.Add");
    ReturnObject(Gen, Self->AddChild(Child));
}

void AddClass(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    UBtNodeDefinition* Self = Cast<UBtNodeDefinition>(FScriptHost::ObjectOfHandle(Gen->GetObject()));
    UClass* ChildClass = TakeObjectArg<UClass>(Gen, 0);
    if (!Self) return RaiseNullObject("UBtNodeDefinition.Add");
    ReturnObject(Gen, Self->AddClass(TSubclassOf<UBtRuntimeNode>(ChildClass)));
}

// Uninterruptible without a reason (the reflected operation takes the reason).
void UninterruptibleWithoutReason(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    const UBtNodeDefinition* Self = Cast<UBtNodeDefinition>(FScriptHost::ObjectOfHandle(Gen->GetObject()));
    if (!Self) return RaiseNullObject("UBtNodeDefinition.Uninterruptible");
    ReturnObject(Gen, Self->Uninterruptible());
}

// The "bt" namespace.

void DefineSubtree(asIScriptGeneric* Gen)
{
    ReturnObject(Gen, UBtSubtreeDefinition::Create(PlainValueArg<FName>(Gen, 0)));
}

void Call(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    ReturnObject(Gen, UBtNodeDefinition::MakeCall(TakeObjectArg<UBtSubtreeDefinition>(Gen, 0)));
}

void MakeCollection(asIScriptGeneric* Gen)
{
    const auto Kind = static_cast<EBtNodeKind>(Gen->GetArgDWord(0));
    ReturnObject(Gen, UBtNodeDefinition::MakeCollection(Kind, PlainValueArg<FName>(Gen, 1)));
}

void Node(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    UClass* NodeClass = TakeObjectArg<UClass>(Gen, 0);
    ReturnObject(Gen, UBtNodeDefinition::MakeNode(TSubclassOf<UBtRuntimeNode>(NodeClass), PlainValueArg<FName>(Gen, 1)));
}

// The value of a constant's one argument, by the script type it is declared with.
struct FVectorValue
{
    static const FVector& Get(asIScriptGeneric* Gen, asUINT Index) { return StructArg<FVector>(Gen, Index); }
};
struct FActorValue
{
    static AActor* Get(asIScriptGeneric* Gen, asUINT Index) { return TakeObjectArg<AActor>(Gen, Index); }
};
struct FObjectValue
{
    static UObject* Get(asIScriptGeneric* Gen, asUINT Index) { return TakeObjectArg<UObject>(Gen, Index); }
};
struct FClassValue
{
    static TSubclassOf<UObject> Get(asIScriptGeneric* Gen, asUINT Index) { return TSubclassOf<UObject>(TakeObjectArg<UClass>(Gen, Index)); }
};
struct FBoolValue
{
    static bool Get(asIScriptGeneric* Gen, asUINT Index) { return Gen->GetArgByte(Index) != 0; }
};
struct FIntValue
{
    static int32 Get(asIScriptGeneric* Gen, asUINT Index) { return static_cast<int32>(Gen->GetArgDWord(Index)); }
};
struct FFloatValue
{
    static double Get(asIScriptGeneric* Gen, asUINT Index) { return Gen->GetArgDouble(Index); }
};
struct FNameValue
{
    static FName Get(asIScriptGeneric* Gen, asUINT Index) { return PlainArg<FName>(Gen, Index); }
};
struct FDurationValue
{
    static const FBtDuration& Get(asIScriptGeneric* Gen, asUINT Index) { return StructArg<FBtDuration>(Gen, Index); }
};
// A number of seconds made into a duration.
struct FSecondsValue
{
    static FBtDuration Get(asIScriptGeneric* Gen, asUINT Index)
    {
        FBtDuration Duration;
        Duration.Seconds = Gen->GetArgDouble(Index);
        return Duration;
    }
};
struct FTagValue
{
    static const FGameplayTag& Get(asIScriptGeneric* Gen, asUINT Index) { return StructArg<FGameplayTag>(Gen, Index); }
};
struct FTagsValue
{
    static const FGameplayTagContainer& Get(asIScriptGeneric* Gen, asUINT Index) { return StructArg<FGameplayTagContainer>(Gen, Index); }
};

// bt::<Type>(Value): a new constant provider.
template <typename TProvider, typename TValue>
void MakeConstant(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    ReturnObject(Gen, TProvider::Constant(TValue::Get(Gen, 0)));
}

// The argument structures.

template <typename TArg>
TArg& ConstructArg(asIScriptGeneric* Gen)
{
    return *static_cast<TArg*>(FScriptHost::ConstructStructValue(TArg::StaticStruct(), Gen->GetObject()));
}

template <typename TArg>
void ArgFromProvider(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    typename TArg::FProvider* Provider = TakeObjectArg<typename TArg::FProvider>(Gen, 0);
    ConstructArg<TArg>(Gen).Provider = Provider;
}

template <typename TArg, typename TValue>
void ArgFromValue(asIScriptGeneric* Gen)
{
    const FScriptNativeCallScope Sync;
    typename TArg::FProvider* Provider = TArg::FProvider::Constant(TValue::Get(Gen, 0));
    ConstructArg<TArg>(Gen).Provider = Provider;
}

template <typename TArg>
void ArgToProvider(asIScriptGeneric* Gen)
{
    const TArg& Arg = *static_cast<const TArg*>(FScriptHost::StructValueOf(TArg::StaticStruct(), Gen->GetObject()));
    ReturnObject(Gen, Arg.Provider.Get());
}

struct FArgBinding
{
    const char* Type;
    const char* Provider;
    FGenericFunction FromProvider;
    FGenericFunction ToProvider;
};

template <typename TArg>
constexpr FArgBinding ArgBinding(const char* Type, const char* Provider)
{
    return {Type, Provider, &ArgFromProvider<TArg>, &ArgToProvider<TArg>};
}

struct FValueConstructor
{
    const char* Type;
    const char* Declaration;
    FGenericFunction Function;
    const char* Native;
};

struct FBoundFunction
{
    const char* Declaration;
    FGenericFunction Function;
    const char* Native;
};

void RegisterArguments(asIScriptEngine* Engine)
{
    const FArgBinding Args[] = {
        ArgBinding<FBtVectorArg>("FBtVectorArg", "UBtVectorProvider"), ArgBinding<FBtActorArg>("FBtActorArg", "UBtActorProvider"),
        ArgBinding<FBtObjectArg>("FBtObjectArg", "UBtObjectProvider"), ArgBinding<FBtClassArg>("FBtClassArg", "UBtClassProvider"),
        ArgBinding<FBtBoolArg>("FBtBoolArg", "UBtBoolProvider"),       ArgBinding<FBtIntArg>("FBtIntArg", "UBtIntProvider"),
        ArgBinding<FBtFloatArg>("FBtFloatArg", "UBtFloatProvider"),    ArgBinding<FBtNameArg>("FBtNameArg", "UBtNameProvider"),
        ArgBinding<FBtDurationArg>("FBtDurationArg", "UBtDurationProvider"), ArgBinding<FBtTagArg>("FBtTagArg", "UBtTagProvider"),
        ArgBinding<FBtTagsArg>("FBtTagsArg", "UBtTagsProvider"),
    };
    for (const FArgBinding& Arg : Args)
    {
        const std::string Provider = Arg.Provider;
        Engine->RegisterObjectBehaviour(Arg.Type, asBEHAVE_CONSTRUCT, ("void f(" + Provider + "@ Provider)").c_str(), asFUNCTION(Arg.FromProvider),
                                        asCALL_GENERIC);
        Engine->RegisterObjectMethod(Arg.Type, (Provider + "@ opImplConv() const").c_str(), asFUNCTION(Arg.ToProvider), asCALL_GENERIC);
    }
    const FValueConstructor Values[] = {
        {"FBtVectorArg", "void f(const FVector&in Value)", &ArgFromValue<FBtVectorArg, FVectorValue>, "UBtVectorProvider::Constant"},
        {"FBtActorArg", "void f(AActor@ Value)", &ArgFromValue<FBtActorArg, FActorValue>, "UBtActorProvider::Constant"},
        {"FBtClassArg", "void f(UClass@ Value)", &ArgFromValue<FBtClassArg, FClassValue>, "UBtClassProvider::Constant"},
        {"FBtBoolArg", "void f(bool Value)", &ArgFromValue<FBtBoolArg, FBoolValue>, "UBtBoolProvider::Constant"},
        {"FBtIntArg", "void f(int Value)", &ArgFromValue<FBtIntArg, FIntValue>, "UBtIntProvider::Constant"},
        {"FBtFloatArg", "void f(double Value)", &ArgFromValue<FBtFloatArg, FFloatValue>, "UBtFloatProvider::Constant"},
        {"FBtNameArg", "void f(const FName&in Value)", &ArgFromValue<FBtNameArg, FNameValue>, "UBtNameProvider::Constant"},
        {"FBtDurationArg", "void f(const FBtDuration&in Value)", &ArgFromValue<FBtDurationArg, FDurationValue>, "UBtDurationProvider::Constant"},
        {"FBtDurationArg", "void f(double Seconds)", &ArgFromValue<FBtDurationArg, FSecondsValue>, "UBtDurationProvider::Constant"},
        {"FBtTagArg", "void f(const FGameplayTag&in Value)", &ArgFromValue<FBtTagArg, FTagValue>, "UBtTagProvider::Constant"},
        {"FBtTagsArg", "void f(const FGameplayTagContainer&in Value)", &ArgFromValue<FBtTagsArg, FTagsValue>, "UBtTagsProvider::Constant"},
    };
    for (const FValueConstructor& Value : Values)
    {
        FScriptHost::SetNativeName(
            Engine, Engine->RegisterObjectBehaviour(Value.Type, asBEHAVE_CONSTRUCT, Value.Declaration, asFUNCTION(Value.Function), asCALL_GENERIC),
            Value.Native);
    }
}

void RegisterBuilder(asIScriptEngine* Engine)
{
    const FBoundFunction Methods[] = {
        {"UBtNodeDefinition@ Add(UBtNodeDefinition@ Child)", &AddChild, "UBtNodeDefinition::AddChild"},
        {"UBtNodeDefinition@ Add(UClass@ ChildClass)", &AddClass, "UBtNodeDefinition::AddClass"},
        {"UBtNodeDefinition@ Uninterruptible() const", &UninterruptibleWithoutReason, "UBtNodeDefinition::Uninterruptible"},
    };
    for (const FBoundFunction& Method : Methods)
    {
        FScriptHost::SetNativeName(
            Engine, Engine->RegisterObjectMethod("UBtNodeDefinition", Method.Declaration, asFUNCTION(Method.Function), asCALL_GENERIC), Method.Native);
    }
    const FBoundFunction Functions[] = {
        {"UBtSubtreeDefinition@ DefineSubtree(FName Label)", &DefineSubtree, "UBtSubtreeDefinition::Create"},
        {"UBtNodeDefinition@ Call(UBtSubtreeDefinition@ Subtree)", &Call, "UBtNodeDefinition::MakeCall"},
        {"UBtVectorProvider@ Vector(const FVector&in Value)", &MakeConstant<UBtVectorProvider, FVectorValue>, "UBtVectorProvider::Constant"},
        {"UBtActorProvider@ Actor(AActor@ Value)", &MakeConstant<UBtActorProvider, FActorValue>, "UBtActorProvider::Constant"},
        {"UBtObjectProvider@ Object(UObject@ Value)", &MakeConstant<UBtObjectProvider, FObjectValue>, "UBtObjectProvider::Constant"},
        {"UBtClassProvider@ Class(UClass@ Value)", &MakeConstant<UBtClassProvider, FClassValue>, "UBtClassProvider::Constant"},
        {"UBtBoolProvider@ Bool(bool Value)", &MakeConstant<UBtBoolProvider, FBoolValue>, "UBtBoolProvider::Constant"},
        {"UBtIntProvider@ Int(int Value)", &MakeConstant<UBtIntProvider, FIntValue>, "UBtIntProvider::Constant"},
        {"UBtFloatProvider@ Float(double Value)", &MakeConstant<UBtFloatProvider, FFloatValue>, "UBtFloatProvider::Constant"},
        {"UBtNameProvider@ Name(const FName&in Value)", &MakeConstant<UBtNameProvider, FNameValue>, "UBtNameProvider::Constant"},
        {"UBtDurationProvider@ Duration(const FBtDuration&in Value)", &MakeConstant<UBtDurationProvider, FDurationValue>, "UBtDurationProvider::Constant"},
        {"UBtTagProvider@ Tag(const FGameplayTag&in Value)", &MakeConstant<UBtTagProvider, FTagValue>, "UBtTagProvider::Constant"},
        {"UBtTagsProvider@ Tags(const FGameplayTagContainer&in Value)", &MakeConstant<UBtTagsProvider, FTagsValue>, "UBtTagsProvider::Constant"},
        {"UBtNodeDefinition@ MakeCollection(EBtNodeKind Kind, FName Label)", &MakeCollection, "UBtNodeDefinition::MakeCollection"},
        {"UBtNodeDefinition@ Node(UClass@ NodeClass, FName Label = FName())", &Node, "UBtNodeDefinition::MakeNode"},
    };
    Engine->SetDefaultNamespace("bt");
    for (const FBoundFunction& Function : Functions)
    {
        FScriptHost::SetNativeName(Engine, Engine->RegisterGlobalFunction(Function.Declaration, asFUNCTION(Function.Function), asCALL_GENERIC),
                                   Function.Native);
    }
    Engine->SetDefaultNamespace("");
}

FScriptBindRecord GBtArgumentBindings(100, [](FScriptHost& Host) {
    if (Host.GetEngine()->GetTypeInfoByName("FBtFloatArg")) RegisterArguments(Host.GetEngine());
});
FScriptBindRecord GBtBuilderBindings(100, [](FScriptHost& Host) {
    if (Host.GetEngine()->GetTypeInfoByName("UBtNodeDefinition")) RegisterBuilder(Host.GetEngine());
});
}
