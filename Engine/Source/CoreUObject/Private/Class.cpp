// Types: fields, structs, classes, enums, functions, and their native registration.

#include "ObjectSystemPrivate.h"

#include "UObject/Object.h"
#include "Misc/OutputDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

IMPLEMENT_CLASS(UObject);
IMPLEMENT_CLASS(UField);
IMPLEMENT_CLASS(UStruct);
IMPLEMENT_CLASS(UScriptStruct);
IMPLEMENT_CLASS(UClass);
IMPLEMENT_CLASS(UEnum);
IMPLEMENT_CLASS(UFunction);
IMPLEMENT_CLASS(UInterface).ClassFlags(CLASS_Interface | CLASS_Abstract);

namespace
{
// Raised whenever the superclass or the properties of some struct change. Each struct remembers
// the number its link lists were built for and rebuilds them when the two differ.
std::atomic<uint32> GLinkGeneration{1};
std::recursive_mutex& LinkMutex()
{
    // Created on first use and never freed, so it exists for types registered during static
    // initialization and is still there during shutdown.
    static auto* Mutex = new std::recursive_mutex();
    return *Mutex;
}
}

// ---------------------------------------------------------------------------------------------
// Field classes and fields.

FFieldClass::FFieldClass(const TCHAR* InName, EClassCastFlags InId, EClassCastFlags InCastFlags, FFieldClass* InSuperClass)
    : Name(InName), Id(InId), CastFlags(InCastFlags), SuperClass(InSuperClass)
{
    // The list keeps the bare address, so a field class has to live as long as the list is used.
    // The static instance in FField::StaticClass meets that.
    GetAllFieldClasses().Add(this);
}

TArray<FFieldClass*>& FFieldClass::GetAllFieldClasses()
{
    // Field classes add themselves from their constructors, possibly during static initialization.
    // Creating the list on first use makes it independent of the order of those constructors.
    static auto* All = new TArray<FFieldClass*>();
    return *All;
}

FFieldClass* FFieldClass::FindByName(FName InName)
{
    // Make sure every property class has registered.
    FProperty::StaticClass();
    for (FFieldClass* C : GetAllFieldClasses())
    {
        if (C->GetFName() == InName) return C;
    }
    return nullptr;
}

FFieldClass* FField::StaticClass()
{
    static FFieldClass Instance(TEXT("Field"), CASTCLASS_None, CASTCLASS_None, nullptr);
    return &Instance;
}

FString FFieldVariant::GetName() const
{
    // An owning object takes precedence over a field, and an empty variant answers "None".
    return Object ? Object->GetName() : (Field ? Field->GetName() : FString(TEXT("None")));
}
FName FFieldVariant::GetFName() const
{
    return Object ? Object->GetFName() : (Field ? Field->GetFName() : FName());
}

FField::FField(FFieldClass* InClass, FFieldVariant InOwner, FName InName, EObjectFlags InFlags)
    : ClassPrivate(InClass), Owner(InOwner), NamePrivate(InName), FlagsPrivate(InFlags)
{
}

UStruct* FField::GetOwnerStruct() const
{
    // A field may sit inside another field, such as the element property of a container. The walk
    // climbs those owners until it reaches an object, which may turn out not to be a struct; the
    // answer is then null.
    FFieldVariant V = Owner;
    while (V.IsValid() && !V.IsUObject()) V = V.ToField()->Owner;
    UObject* Obj = V.ToUObject();
    return Obj && Obj->IsA(UStruct::StaticClass()) ? static_cast<UStruct*>(Obj) : nullptr;
}

UClass* FField::GetOwnerClass() const
{
    UStruct* S = GetOwnerStruct();
    return S && S->IsA(UClass::StaticClass()) ? static_cast<UClass*>(S) : nullptr;
}

// Builds the path from the outside in: the outermost field joins its object with ':' and nested
// fields follow with '.'. A property Items holding an element Item reads "<object
// path>:Items.Item".
FString FField::GetPathName() const
{
    if (Owner.IsUObject()) return Owner.ToUObject()->GetPathName() + TEXT(":") + GetName();
    if (Owner.ToField()) return Owner.ToField()->GetPathName() + TEXT(".") + GetName();
    return GetName();
}

FString FField::GetFullName() const
{
    return (ClassPrivate ? ClassPrivate->GetName() : FString(TEXT("Field"))) + TEXT(" ") + GetPathName();
}

bool FField::HasMetaData(const FName& Key) const
{
    return FindMetaData(Key) != nullptr;
}
const FString* FField::FindMetaData(const FName& Key) const
{
    for (const auto& E : MetaData)
    {
        if (E.first == Key) return &E.second;
    }
    return nullptr;
}
const FString& FField::GetMetaData(const FName& Key) const
{
    // The reference returned for a missing key must outlive the call, hence a static empty string.
    // An absent key and an empty value look alike here; HasMetaData tells them apart.
    static const FString Empty;
    const FString* Found = FindMetaData(Key);
    return Found ? *Found : Empty;
}
void FField::SetMetaData(const FName& Key, const FString& Value)
{
    // An existing key is overwritten in place, so each key occurs once and the linear search has a
    // single possible match.
    for (auto& E : MetaData)
    {
        if (E.first == Key)
        {
            E.second = Value;
            return;
        }
    }
    MetaData.emplace_back(Key, Value);
}

const FString* FMetaDataMap::Find(const FName& Key) const
{
    for (const auto& E : Entries)
    {
        if (E.first == Key) return &E.second;
    }
    return nullptr;
}
const FString& FMetaDataMap::Get(const FName& Key) const
{
    // Shared by every failed lookup, so the returned reference stays valid after the function
    // returns.
    static const FString Empty;
    const FString* Found = Find(Key);
    return Found ? *Found : Empty;
}
void FMetaDataMap::Set(const FName& Key, const FString& Value)
{
    for (auto& E : Entries)
    {
        if (E.first == Key)
        {
            E.second = Value;
            return;
        }
    }
    Entries.emplace_back(Key, Value);
}

// ---------------------------------------------------------------------------------------------
// UField, UStruct.

UClass* UField::GetOwnerClass() const
{
    // The search starts at the field itself, so a class asked for its owner class answers itself.
    for (const UObject* O = this; O; O = O->GetOuter())
    {
        if (O->IsA(UClass::StaticClass())) return static_cast<UClass*>(const_cast<UObject*>(O));
    }
    return nullptr;
}

UStruct* UField::GetOwnerStruct() const
{
    // Takes the nearest struct of any kind, starting with this object: a function returns itself
    // here, whereas GetOwnerClass goes on to the class around it.
    for (const UObject* O = this; O; O = O->GetOuter())
    {
        if (O->IsA(UStruct::StaticClass())) return static_cast<UStruct*>(const_cast<UObject*>(O));
    }
    return nullptr;
}

UStruct::~UStruct()
{
    // Calls resolved against this type must not outlive it.
    TW::Reflection::GReflectionGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void UStruct::SetSuperStruct(UStruct* NewSuperStruct)
{
    SuperStruct = NewSuperStruct;
    // Link lists hold inherited properties too, so the lists of every type derived from this one
    // are out of date as well.
    InvalidateAllLinks();
}

// A type counts as a child of itself, and a null base is never matched.
bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
    if (!SomeBase) return false;
    for (const UStruct* S = this; S; S = S->SuperStruct)
    {
        if (S == SomeBase) return true;
    }
    return false;
}

int32 UStruct::GetStructureSize() const
{
    // Rounds the size up to the alignment so that elements of an array stay aligned: size 10 with
    // alignment 4 gives 12. The lower bound of 1 avoids a division by zero when no alignment is
    // set.
    const int32 Align = std::max(MinAlignment, 1);
    return (PropertiesSize + Align - 1) / Align * Align;
}

namespace
{
// Below this many own properties a struct finds names by walking its list.
constexpr size_t MinPropertiesForNameIndex = 8;
}

// Takes ownership of the property and appends it to the list, so the list keeps the order of
// registration. Every cached link list is invalidated, since derived types show this property too.
void UStruct::AddCppProperty(FProperty* Property)
{
    if (!Property) return;
    OwnedProperties.emplace_back(Property);
    if (OwnedProperties.size() == MinPropertiesForNameIndex)
    {
        // On reaching the eighth property the first seven are indexed from the list. The new one
        // is not linked yet, so it is added separately on the next line. Where a name occurs
        // twice, emplace keeps the first, as a walk of the list would.
        for (FField* F = ChildProperties; F; F = F->Next) OwnPropertyIndex.emplace(F->GetFName(), static_cast<FProperty*>(F));
    }
    if (OwnedProperties.size() >= MinPropertiesForNameIndex) OwnPropertyIndex.emplace(Property->GetFName(), Property);
    Property->Next = nullptr;
    if (LastChildProperty) LastChildProperty->Next = Property;
    else ChildProperties = Property;
    LastChildProperty = Property;
    InvalidateAllLinks();
}

// Only appends to the list. Link lists contain properties and no child fields, so nothing has to
// be invalidated.
void UStruct::AddChildField(UField* Field)
{
    if (!Field) return;
    Field->Next = nullptr;
    if (LastChild) LastChild->Next = Field;
    else Children = Field;
    LastChild = Field;
}

FProperty* UStruct::FindOwnPropertyByName(FName InName) const
{
    // The index is filled only from the threshold on, so this test must use the same limit as
    // AddCppProperty; below it the index would miss every name.
    if (OwnedProperties.size() >= MinPropertiesForNameIndex)
    {
        const auto It = OwnPropertyIndex.find(InName);
        return It != OwnPropertyIndex.end() ? It->second : nullptr;
    }
    for (FField* F = ChildProperties; F; F = F->Next)
    {
        if (F->GetFName() == InName) return static_cast<FProperty*>(F);
    }
    return nullptr;
}

FProperty* UStruct::FindPropertyByName(FName InName) const
{
    // The nearest type wins, so a property hides one of the same name further up.
    for (const UStruct* S = this; S; S = S->SuperStruct)
    {
        if (FProperty* Found = S->FindOwnPropertyByName(InName)) return Found;
    }
    return nullptr;
}

FProperty* UStruct::FindOwnPropertyByOffset(int32 Offset) const
{
    // Where several properties report the same offset, the one registered first is returned.
    for (FField* F = ChildProperties; F; F = F->Next)
    {
        if (static_cast<FProperty*>(F)->GetOffset_ForInternal() == Offset) return static_cast<FProperty*>(F);
    }
    return nullptr;
}

void UStruct::InvalidateAllLinks()
{
    // A single counter serves all types: one change makes every struct rebuild its lists on next
    // use. The second counter does the same for calls resolved through reflection.
    GLinkGeneration.fetch_add(1, std::memory_order_acq_rel);
    TW::Reflection::GReflectionGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void UStruct::RebuildAncestors()
{
}

void UStruct::LinkIfNeeded() const
{
    // The number is read before the rebuild and stored after it. If another change arrives in
    // between, the stored number is already old and the next call rebuilds again.
    const uint32 Generation = GLinkGeneration.load(std::memory_order_acquire);
    if (LinkGeneration == Generation) return;
    std::lock_guard Lock(LinkMutex());
    // Another thread may have finished the rebuild while this one waited for the lock.
    if (LinkGeneration == Generation) return;
    PropertyLink.Reset();
    RefLink.Reset();
    NonNativeLink.Reset();
    // Own properties come first, then those of each parent going up. Code that walks the link
    // lists, such as text export, follows that order.
    for (const UStruct* S = this; S; S = S->SuperStruct)
    {
        for (FField* F = S->ChildProperties; F; F = F->Next)
        {
            FProperty* P = static_cast<FProperty*>(F);
            PropertyLink.Add(P);
            if (P->ContainsObjectReference()) RefLink.Add(P);
            // The test concerns the type that declares the property, so a non-native type derived
            // from a native one lists only its own additions here.
            if (!S->bNativeType) NonNativeLink.Add(P);
        }
    }
    LinkGeneration = Generation;
}

const TArray<FProperty*>& UStruct::GetPropertyLink() const
{
    // The caller gets a reference to the cached list itself. A later call after a type change
    // refills it, so the reference should not be kept across registration.
    LinkIfNeeded();
    return PropertyLink;
}
const TArray<FProperty*>& UStruct::GetRefLink() const
{
    LinkIfNeeded();
    return RefLink;
}
const TArray<FProperty*>& UStruct::GetNonNativePropertyLink() const
{
    LinkIfNeeded();
    return NonNativeLink;
}

// Dest must have room for ArrayDim elements of the padded structure size. The memory is treated as
// raw: earlier contents are overwritten without being destroyed.
void UStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
    const int32 Stride = GetStructureSize();
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        uint8* Element = static_cast<uint8*>(Dest) + I * Stride;
        // Zeroing first also covers padding and bytes that no property describes.
        std::memset(Element, 0, static_cast<size_t>(Stride));
        for (FProperty* P : GetPropertyLink()) P->InitializeValue_InContainer(Element);
    }
}

// Ends the values and leaves the memory itself to the caller.
void UStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
    const int32 Stride = GetStructureSize();
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        uint8* Element = static_cast<uint8*>(Dest) + I * Stride;
        for (FProperty* P : GetPropertyLink()) P->DestroyValue_InContainer(Element);
    }
}

// ---------------------------------------------------------------------------------------------
// UScriptStruct.

void UScriptStruct::SetCppStructOps(std::unique_ptr<ICppStructOps> Ops)
{
    // With null Ops only the pointer changes: flags, size and alignment keep what they had, and
    // the struct is handled property by property.
    CppStructOps = std::move(Ops);
    if (CppStructOps)
    {
        StructFlags |= STRUCT_Native;
        if (CppStructOps->HasIdentical()) StructFlags |= STRUCT_IdenticalNative;
        // A type whose own export writes the plain member form is not flagged, since its text does
        // not differ in kind from the generic one.
        if (CppStructOps->HasExportTextItem() && !CppStructOps->ExportsMemberwiseText()) StructFlags |= STRUCT_ExportTextItemNative;
        if (CppStructOps->HasImportTextItem()) StructFlags |= STRUCT_ImportTextItemNative;
        if (CppStructOps->HasAddStructReferencedObjects()) StructFlags |= STRUCT_AddStructReferencedObjects;
        if (CppStructOps->HasZeroConstructor()) StructFlags |= STRUCT_ZeroConstructor;
        if (CppStructOps->IsPlainOldData()) StructFlags |= STRUCT_IsPlainOldData;
        if (!CppStructOps->HasDestructor()) StructFlags |= STRUCT_NoDestructor;
        StructFlags |= STRUCT_CopyNative;
        // Size and alignment come from the C++ type itself, so members that were never registered
        // as properties are covered too.
        PropertiesSize = CppStructOps->GetSize();
        MinAlignment = CppStructOps->GetAlignment();
    }
}

// With native operations the C++ constructor does all the work, and nothing is zeroed beforehand.
// Without them the property walk of UStruct applies.
void UScriptStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
    if (!CppStructOps)
    {
        UStruct::InitializeStruct(Dest, ArrayDim);
        return;
    }
    const int32 Stride = GetStructureSize();
    for (int32 I = 0; I < ArrayDim; ++I) CppStructOps->Construct(static_cast<uint8*>(Dest) + I * Stride);
}

void UScriptStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
    if (!CppStructOps)
    {
        UStruct::DestroyStruct(Dest, ArrayDim);
        return;
    }
    const int32 Stride = GetStructureSize();
    // Elements are visited with the same stride as in InitializeStruct, so each destructor meets
    // the address its constructor was given.
    for (int32 I = 0; I < ArrayDim; ++I) CppStructOps->Destruct(static_cast<uint8*>(Dest) + I * Stride);
}

void UScriptStruct::CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim) const
{
    if (CppStructOps)
    {
        // The native copy takes the whole array in one call, while the fallback below steps
        // through elements and properties. Either way Dest must already hold constructed values.
        CppStructOps->Copy(Dest, Src, ArrayDim);
        return;
    }
    const int32 Stride = GetStructureSize();
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        for (FProperty* P : GetPropertyLink())
        {
            P->CopyCompleteValue_InContainer(static_cast<uint8*>(Dest) + I * Stride, static_cast<const uint8*>(Src) + I * Stride);
        }
    }
}

bool UScriptStruct::CompareScriptStruct(const void* A, const void* B, uint32 PortFlags) const
{
    // Two null values are equal, and a null never equals a real value.
    if (!A || !B) return A == B;
    if (CppStructOps && CppStructOps->HasIdentical())
    {
        bool bResult = false;
        // The return value says whether the native comparison applied, and bResult holds its
        // verdict. When it declines, bResult is ignored and the properties decide.
        if (CppStructOps->Identical(A, B, PortFlags, bResult)) return bResult;
    }
    for (FProperty* P : GetPropertyLink())
    {
        // A static array is one property with several elements, so each element is compared.
        for (int32 I = 0; I < P->ArrayDim; ++I)
        {
            if (!P->Identical_InContainer(A, B, I, PortFlags)) return false;
        }
    }
    return true;
}

uint32 UScriptStruct::GetStructTypeHash(const void* Src) const
{
    if (CppStructOps && CppStructOps->HasGetTypeHash()) return CppStructOps->GetStructTypeHash(Src);
    uint32 Hash = 0;
    for (FProperty* P : GetPropertyLink())
    {
        // Properties that cannot be hashed are left out, so values differing only in those share a
        // hash, and a struct with none that can be hashed gives 0. The order of the link list
        // affects the result.
        if (P->HasAnyPropertyFlags(CPF_HasGetValueTypeHash)) Hash = HashCombine(Hash, P->GetValueTypeHash(P->ContainerPtrToValuePtr<void>(Src)));
    }
    return Hash;
}

// Appends text such as "(A=1,B=2)" to ValueStr without clearing it. ImportText reads the same form
// back.
void UScriptStruct::ExportText(FString& ValueStr, const void* Value, const void* Defaults, UObject* OwnerObject, int32 PortFlags,
                               UObject* ExportRootScope, bool bAllowNativeOverride) const
{
    if (bAllowNativeOverride && CppStructOps && CppStructOps->HasExportTextItem())
    {
        // A native export may decline by returning false, and the member form below is then
        // written.
        if (CppStructOps->ExportTextItem(ValueStr, Value, Defaults, OwnerObject, PortFlags, ExportRootScope)) return;
    }
    ValueStr += TEXT("(");
    bool bFirst = true;
    for (FProperty* P : GetPropertyLink())
    {
        // A transient property is left out only if it is also marked CPF_TextExportTransient and
        // the caller asked for neither transient values nor a copy.
        if (P->HasAnyPropertyFlags(CPF_Transient) && (PortFlags & PPF_IncludeTransient) == 0 && (PortFlags & PPF_Copy) == 0 &&
            P->HasAnyPropertyFlags(CPF_TextExportTransient))
        {
            continue;
        }
        for (int32 I = 0; I < P->ArrayDim; ++I)
        {
            // With Defaults given, only differing elements are written. A value equal to its
            // defaults becomes "()", so the reader has to start from the same defaults.
            if (Defaults && P->Identical_InContainer(Value, Defaults, I, PortFlags)) continue;
            if (!bFirst) ValueStr += TEXT(",");
            bFirst = false;
            ValueStr += P->GetName();
            // Elements of a static array are named one by one, as in "Slots(0)=4,Slots(2)=7". An
            // index may be absent because its element equals the default.
            if (P->ArrayDim > 1) ValueStr += FString::Printf(TEXT("(%d)"), I);
            ValueStr += TEXT("=");
            P->ExportTextItem_Direct(ValueStr, P->ContainerPtrToValuePtr<void>(Value, I),
                                     Defaults ? P->ContainerPtrToValuePtr<void>(Defaults, I) : nullptr, OwnerObject,
                                     PortFlags | PPF_Delimited, ExportRootScope);
        }
    }
    ValueStr += TEXT(")");
}

namespace TW::Private
{
// Skips one value (quoted string, parenthesised group, or token) up to the next ',' or ')' at depth 0.
const TCHAR* SkipValueText(const TCHAR* Buffer)
{
    // Depth counts open parentheses. For "(1,2),B=3" the comma inside is passed over and the
    // result points at the one before B.
    int32 Depth = 0;
    while (*Buffer)
    {
        const char C = *Buffer;
        if (C == '"')
        {
            ++Buffer;
            while (*Buffer && *Buffer != '"')
            {
                // A backslash takes the next character with it, so an escaped quote does not end
                // the string.
                if (*Buffer == '\\' && Buffer[1]) ++Buffer;
                ++Buffer;
            }
            if (*Buffer) ++Buffer;
            continue;
        }
        if (C == '(') ++Depth;
        else if (C == ')')
        {
            // A closing parenthesis at depth 0 belongs to the enclosing struct and is left for the
            // caller to read.
            if (Depth == 0) return Buffer;
            --Depth;
        }
        else if (C == ',' && Depth == 0) return Buffer;
        ++Buffer;
    }
    return Buffer;
}
}

// Returns the position just after the closing parenthesis, or null when the text is malformed.
// Unknown members and bad values are logged and skipped, and members the text does not mention
// keep what they held. On failure, members already read stay written.
const TCHAR* UScriptStruct::ImportText(const TCHAR* Buffer, void* Value, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText,
                                       const FString& StructName, bool bAllowNativeOverride) const
{
    using namespace TW::Private;
    if (!Buffer) return nullptr;
    Buffer = SkipWhitespace(Buffer);
    if (bAllowNativeOverride && CppStructOps && CppStructOps->HasImportTextItem())
    {
        // The native parser may move Buffer before it gives up, so the start is restored before
        // the member form is tried.
        const TCHAR* Start = Buffer;
        if (CppStructOps->ImportTextItem(Buffer, Value, PortFlags, OwnerObject, ErrorText)) return Buffer;
        Buffer = Start;
        if (*Buffer != '(') return nullptr;
    }
    if (*Buffer != '(')
    {
        if (ErrorText) ErrorText->Logf(TEXT("Struct %s: expected '(' in '%s'"), *StructName, Buffer);
        return nullptr;
    }
    ++Buffer;
    for (;;)
    {
        Buffer = SkipWhitespace(Buffer);
        // Checked at the top of each round, so "()" is accepted, and so is a comma before the
        // closing parenthesis.
        if (*Buffer == ')') return Buffer + 1;
        if (!*Buffer) return nullptr;
        // Name, optional "(index)" or "[index]", '='.
        FString Name;
        while (*Buffer && *Buffer != '=' && *Buffer != '(' && *Buffer != '[' && *Buffer != ',' && *Buffer != ')' && *Buffer != ' ')
        {
            Name.AppendChar(*Buffer++);
        }
        int32 Index = 0;
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer == '(' || *Buffer == '[')
        {
            // The closing bracket must be of the same kind as the opening one. ExportText writes
            // the round form.
            const char Close = *Buffer == '(' ? ')' : ']';
            ++Buffer;
            Index = 0;
            while (*Buffer >= '0' && *Buffer <= '9') Index = Index * 10 + (*Buffer++ - '0');
            if (*Buffer != Close) return nullptr;
            ++Buffer;
        }
        Buffer = SkipWhitespace(Buffer);
        if (*Buffer != '=')
        {
            if (ErrorText) ErrorText->Logf(TEXT("Struct %s: expected '=' after %s"), *StructName, *Name);
            return nullptr;
        }
        Buffer = SkipWhitespace(Buffer + 1);
        // FNAME_Find only looks the name up, so unknown words in the text do not add entries to
        // the name table. The search includes inherited properties.
        FProperty* Prop = FindPropertyByName(FName(*Name, FNAME_Find));
        // An index outside the array is treated like an unknown name: the value is skipped and
        // reading goes on with the next member.
        if (!Prop || Index < 0 || Index >= Prop->ArrayDim)
        {
            UE_LOG(LogProperty, Warning, TEXT("Struct %s has no property %s; its value is skipped"), *StructName, *Name);
            Buffer = SkipValueText(Buffer);
        }
        else
        {
            const TCHAR* After = Prop->ImportText_Direct(Buffer, Prop->ContainerPtrToValuePtr<void>(Value, Index), OwnerObject,
                                                         PortFlags | PPF_Delimited, ErrorText);
            // Buffer still points at the start of the value, because the import reported its end
            // only through After. The skip therefore passes over the whole value.
            if (!After)
            {
                UE_LOG(LogProperty, Warning, TEXT("Struct %s: bad value for %s"), *StructName, *Name);
                Buffer = SkipValueText(Buffer);
            }
            else
            {
                Buffer = After;
            }
        }
        Buffer = SkipWhitespace(Buffer);
        // Only the comma is consumed here. A closing parenthesis is left for the top of the loop,
        // and other text after a value is an error.
        if (*Buffer == ',') ++Buffer;
        else if (*Buffer != ')') return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// UEnum.

static FString ShortEnumName(const FString& Full)
{
    // Searching from the end keeps just the last part: "Outer::EColor::Red" gives "Red". Text
    // without "::" is returned whole.
    int32 Index = Full.Find(TEXT("::"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    return Index == INDEX_NONE ? Full : Full.Mid(Index + 2);
}

// Replaces all entries. Names, ShortNames, AuthoredNames and DisplayNames are parallel arrays with
// one index, so each entry must be added to all four. Authored and display names set earlier are
// lost; AddEnumEntry saves and restores them for that reason.
void UEnum::SetEnums(const TArray<std::pair<FName, int64>>& InNames, ECppForm InCppForm, bool bAddMaxKeyIfMissing)
{
    Names = InNames;
    CppForm = InCppForm;
    ShortNames.Reset();
    AuthoredNames.Reset();
    DisplayNames.Reset();
    for (const auto& E : Names)
    {
        ShortNames.Add(ShortEnumName(E.first.ToString()));
        AuthoredNames.Add(ShortNames.Last());
        DisplayNames.Add(FString());
    }
    if (bAddMaxKeyIfMissing && !ContainsExistingMax())
    {
        // Starting at -1 makes the generated maximum 0 for an empty enum or one with only negative
        // values. Values 0, 1 and 5 give 6.
        int64 MaxValue = -1;
        for (const auto& E : Names) MaxValue = std::max(MaxValue, E.second);
        const FString MaxName = GenerateFullEnumName(*(GetName() + TEXT("_MAX")));
        // Appended as the last entry, which is where AddEnumEntry looks for it.
        Names.Add({FName(*MaxName), MaxValue + 1});
        ShortNames.Add(ShortEnumName(MaxName));
        AuthoredNames.Add(GetName() + TEXT("_MAX"));
        DisplayNames.Add(FString());
    }
}

void UEnum::SetAuthoredName(int32 Index, const FString& Name)
{
    // An index out of range is ignored, so a caller gets no sign that the name was not stored.
    if (AuthoredNames.IsValidIndex(Index)) AuthoredNames[Index] = Name;
}

void UEnum::SetDisplayName(int32 Index, const FString& Name)
{
    if (DisplayNames.IsValidIndex(Index)) DisplayNames[Index] = Name;
}

FName UEnum::GetNameByIndex(int32 Index) const
{
    return Names.IsValidIndex(Index) ? Names[Index].first : FName();
}
int64 UEnum::GetValueByIndex(int32 Index) const
{
    // An invalid index answers INDEX_NONE, which is -1 and may also be the value of a real entry.
    // Check the index where the difference matters.
    return Names.IsValidIndex(Index) ? Names[Index].second : INDEX_NONE;
}
FString UEnum::GetNameStringByIndex(int32 Index) const
{
    return ShortNames.IsValidIndex(Index) ? ShortNames[Index] : FString();
}
FString UEnum::GetAuthoredNameStringByIndex(int32 Index) const
{
    return AuthoredNames.IsValidIndex(Index) ? AuthoredNames[Index] : FString();
}
FString UEnum::GetDisplayNameStringByIndex(int32 Index) const
{
    if (!Names.IsValidIndex(Index)) return FString();
    // An empty display name means none was set, and the short name is shown instead.
    if (DisplayNames.IsValidIndex(Index) && !DisplayNames[Index].IsEmpty()) return DisplayNames[Index];
    return GetNameStringByIndex(Index);
}
int32 UEnum::GetIndexByValue(int64 Value) const
{
    for (int32 I = 0; I < Names.Num(); ++I)
    {
        // When several entries share a value, the first one registered is the answer.
        if (Names[I].second == Value) return I;
    }
    return INDEX_NONE;
}
int32 UEnum::GetIndexByName(const FName InName, EGetByNameFlags Flags) const
{
    for (int32 I = 0; I < Names.Num(); ++I)
    {
        if (Names[I].first == InName) return I;
    }
    // Scoped entries are stored as "EColor::Red", so the exact comparison above misses a bare
    // "Red". The text search finds it by its short name. For a regular enum Flags has no effect.
    if (CppForm != ECppForm::Regular)
    {
        return GetIndexByNameString(InName.ToString(), Flags);
    }
    return INDEX_NONE;
}
int32 UEnum::GetIndexByNameString(const FString& SearchString, EGetByNameFlags Flags) const
{
    const ESearchCase::Type Case = (Flags & EGetByNameFlags::CaseSensitive) != EGetByNameFlags::None ? ESearchCase::CaseSensitive
                                                                                                     : ESearchCase::IgnoreCase;
    // Text with "::" is compared with the full names, other text with the short ones, so a
    // qualified name of another enum does not match by its last part.
    const bool bSearchIsFull = SearchString.Contains(TEXT("::"), ESearchCase::CaseSensitive);
    for (int32 I = 0; I < Names.Num(); ++I)
    {
        if (bSearchIsFull ? Names[I].first.ToString().Equals(SearchString, Case) : ShortNames[I].Equals(SearchString, Case)) return I;
    }
    // Authored names are tried only after all registered names have failed, so a registered name
    // wins when both exist.
    if ((Flags & EGetByNameFlags::CheckAuthoredName) != EGetByNameFlags::None)
    {
        for (int32 I = 0; I < AuthoredNames.Num(); ++I)
        {
            if (AuthoredNames[I].Equals(SearchString, Case)) return I;
        }
    }
    if ((Flags & EGetByNameFlags::ErrorIfNotFound) != EGetByNameFlags::None)
    {
        UE_LOG(LogClass, Warning, TEXT("Enum %s has no entry %s"), *GetName(), *SearchString);
    }
    return INDEX_NONE;
}
FName UEnum::GetNameByValue(int64 Value) const
{
    // A value that is not found gives INDEX_NONE, which the index lookup answers with an empty
    // name. The three functions below rely on the same chain.
    return GetNameByIndex(GetIndexByValue(Value));
}
FString UEnum::GetNameStringByValue(int64 Value) const
{
    return GetNameStringByIndex(GetIndexByValue(Value));
}
FString UEnum::GetAuthoredNameStringByValue(int64 Value) const
{
    return GetAuthoredNameStringByIndex(GetIndexByValue(Value));
}
FString UEnum::GetDisplayNameStringByValue(int64 Value) const
{
    return GetDisplayNameStringByIndex(GetIndexByValue(Value));
}
int64 UEnum::GetValueByName(FName InName, EGetByNameFlags Flags) const
{
    return GetValueByIndex(GetIndexByName(InName, Flags));
}
int64 UEnum::GetValueByNameString(const FString& SearchString, EGetByNameFlags Flags) const
{
    const int32 Index = GetIndexByNameString(SearchString, Flags);
    // The index is tested first, because Names must not be read at INDEX_NONE.
    return Index == INDEX_NONE ? INDEX_NONE : Names[Index].second;
}
int64 UEnum::GetMaxEnumValue() const
{
    // Never answers less than 0, even for an enum with only negative values. A generated _MAX
    // entry counts too, so values 0, 1 and 5 answer 6.
    int64 Max = 0;
    for (const auto& E : Names) Max = std::max(Max, E.second);
    return Max;
}
bool UEnum::ContainsExistingMax() const
{
    // The comparison ignores case and any scope, so an entry written by hand as "ecolor_max" keeps
    // SetEnums from adding a second one.
    const FString MaxShort = GetName() + TEXT("_MAX");
    for (const auto& E : Names)
    {
        if (ShortEnumName(E.first.ToString()).Equals(MaxShort, ESearchCase::IgnoreCase)) return true;
    }
    return false;
}
FString UEnum::GenerateFullEnumName(const TCHAR* InEnumName) const
{
    // Regular enums use the entry name alone; for the other forms "Red" in EColor becomes
    // "EColor::Red".
    if (CppForm == ECppForm::Regular) return FString(InEnumName);
    return GetName() + TEXT("::") + InEnumName;
}

// ---------------------------------------------------------------------------------------------
// UFunction.

UClass* UFunction::GetOuterUClass() const
{
    // Only the direct outer counts. A delegate signature, whose outer is a package, therefore has
    // no class.
    UObject* Outer = GetOuter();
    return Outer && Outer->IsA(UClass::StaticClass()) ? static_cast<UClass*>(Outer) : nullptr;
}

UFunction* UFunction::GetSuperFunction() const
{
    UClass* Owner = GetOuterUClass();
    UClass* Super = Owner ? Owner->GetSuperClass() : nullptr;
    // The lookup starts above the owning class, so it finds the function this one overrides and
    // not the function itself.
    return Super ? Super->FindFunctionByName(GetFName()) : nullptr;
}

FProperty* UFunction::GetReturnProperty() const
{
    for (FField* F = ChildProperties; F; F = F->Next)
    {
        FProperty* P = static_cast<FProperty*>(F);
        if (P->HasAnyPropertyFlags(CPF_ReturnParm)) return P;
    }
    return nullptr;
}

// Decides whether a parameter block laid out for one function can be handed to the other. Names
// are not compared, only the number, layout, direction and type of the parameters.
bool UFunction::IsSignatureCompatibleWith(const UFunction* Other) const
{
    if (!Other) return false;
    if (Other == this) return true;
    if (NumParms != Other->NumParms || ParmsSize != Other->ParmsSize) return false;
    constexpr EPropertyFlags DirectionFlags = CPF_Parm | CPF_OutParm | CPF_ReturnParm;
    const FField* A = ChildProperties;
    const FField* B = Other->ChildProperties;
    for (;;)
    {
        while (A && !static_cast<const FProperty*>(A)->HasAnyPropertyFlags(CPF_Parm)) A = A->Next;
        while (B && !static_cast<const FProperty*>(B)->HasAnyPropertyFlags(CPF_Parm)) B = B->Next;
        // Properties that are no parameters have been passed over on both sides, so the lists
        // match only if both end together.
        if (!A || !B) return A == B;
        const FProperty* PA = static_cast<const FProperty*>(A);
        const FProperty* PB = static_cast<const FProperty*>(B);
        // The flags must agree exactly: an out parameter does not stand in for a plain one, nor a
        // return value for an out parameter.
        if ((PA->GetPropertyFlags() & DirectionFlags) != (PB->GetPropertyFlags() & DirectionFlags)) return false;
        // Equal types at different offsets would still read the wrong bytes, as the block is
        // passed on without conversion.
        if (PA->GetOffset_ForUFunction() != PB->GetOffset_ForUFunction() || !PA->SameType(PB)) return false;
        A = A->Next;
        B = B->Next;
    }
}

void UFunction::Invoke(UObject* Obj, FFrame& Stack, RESULT_DECL)
{
    // A function without a body is logged and the call ends there. The result keeps whatever the
    // caller had put into it.
    if (!Func)
    {
        UE_LOG(LogScript, Error, TEXT("Function %s has no body"), *GetPathName());
        return;
    }
    Func(Obj, Stack, RESULT_PARAM);
}

void UFunction::InitializeParms(void* Parms) const
{
    // Expects raw memory of at least ParmsSize bytes. Each call needs a matching DestroyParms,
    // which ends the values and leaves the memory alone.
    std::memset(Parms, 0, ParmsSize);
    for (FField* F = ChildProperties; F; F = F->Next) static_cast<FProperty*>(F)->InitializeValue_InContainer(Parms);
}

void UFunction::DestroyParms(void* Parms) const
{
    for (FField* F = ChildProperties; F; F = F->Next) static_cast<FProperty*>(F)->DestroyValue_InContainer(Parms);
}

// Derives the summary fields from the finished property list, so it has to run after the last
// parameter was added. Everything is reset first, so it can run again.
void UFunction::FinishParameters()
{
    TW::Reflection::GReflectionGeneration.fetch_add(1, std::memory_order_acq_rel);
    NumParms = 0;
    // 0xFFFF stands for "no return value"; ProcessEvent tests for it before it forms a result
    // address.
    ReturnValueOffset = 0xFFFF;
    FunctionFlags &= ~FUNC_HasOutParms;
    for (FField* F = ChildProperties; F; F = F->Next)
    {
        FProperty* P = static_cast<FProperty*>(F);
        if (!P->HasAnyPropertyFlags(CPF_Parm)) continue;
        ++NumParms;
        // The return value is tested first, so a return property that also carries CPF_OutParm
        // does not set FUNC_HasOutParms.
        if (P->HasAnyPropertyFlags(CPF_ReturnParm)) ReturnValueOffset = static_cast<uint16>(P->GetOffset_ForUFunction());
        else if (P->HasAnyPropertyFlags(CPF_OutParm)) FunctionFlags |= FUNC_HasOutParms;
    }
}

FString UFunction::GetParameterDefault(FName ParamName) const
{
    // Defaults are kept as metadata under a derived key: the default of Count is stored as
    // "CPP_Default_Count". An empty answer means either no default or an empty one.
    const FString* Found = FindMetaData(FName(*(FString(TEXT("CPP_Default_")) + ParamName.ToString())));
    return Found ? *Found : FString();
}

void UFunction::SetParameterDefault(FName ParamName, const FString& DefaultText)
{
    SetMetaData(FName(*(FString(TEXT("CPP_Default_")) + ParamName.ToString())), DefaultText);
    FunctionFlags |= FUNC_HasDefaults;
}

// ---------------------------------------------------------------------------------------------
// UClass.

UClass* UClass::GetSuperClass() const
{
    // The cast is unchecked, so the super struct of a class must itself be a class.
    return static_cast<UClass*>(GetSuperStruct());
}

void UClass::SetSuperStruct(UStruct* NewSuperStruct)
{
    if (UClass* Old = GetSuperClass())
    {
        // Leaves the old parent's list before the pointer changes, since GetSuperClass afterwards
        // answers the new parent.
        std::erase(Old->ChildClasses, this);
    }
    UStruct::SetSuperStruct(NewSuperStruct);
    if (UClass* New = GetSuperClass())
    {
        New->ChildClasses.push_back(this);
        // Only flags in CLASS_Inherit come down from the parent, while cast flags come down whole.
        ClassFlags |= New->ClassFlags & CLASS_Inherit;
        ClassCastFlags |= New->ClassCastFlags;
        // The remaining settings are filled in only where this class has none. They are copied
        // once, so a later change to the parent does not arrive by itself.
        if (!ClassWithin) ClassWithin = New->ClassWithin;
        if (ClassConfigName.IsNone()) ClassConfigName = New->ClassConfigName;
        if (!ClassConstructor) ClassConstructor = New->ClassConstructor;
        if (!ClassAddReferencedObjects) ClassAddReferencedObjects = New->ClassAddReferencedObjects;
    }
}

FString UClass::GetPrefixCPP() const
{
    const FString& Cpp = GetNativeCppName();
    // The letter comes from the C++ name where it starts with A, U or I. Otherwise the nearest
    // ancestor with such a name decides, and "U" is the answer when there is none.
    if (!Cpp.IsEmpty() && (Cpp[0] == 'A' || Cpp[0] == 'U' || Cpp[0] == 'I')) return Cpp.Left(1);
    if (UClass* Super = GetSuperClass()) return Super->GetPrefixCPP();
    return TEXT("U");
}

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
    // Built on first request. With bCreateIfNeeded false the answer may be null, which lets a
    // caller look without creating anything.
    if (!ClassDefaultObject && bCreateIfNeeded)
    {
        FObjectSystemPrivate::CreateDefaultObject(const_cast<UClass*>(this));
    }
    return ClassDefaultObject;
}

FName UClass::GetDefaultObjectName() const
{
    // A class named Thing gets a default object named "Default__Thing".
    return FName(*(FString(TEXT("Default__")) + GetName()));
}

UObject* UClass::CreateDefaultObject()
{
    return GetDefaultObject(true);
}

// Searches the function map of the class, then those of its parents, so the most derived function
// wins. ExcludeSuper stops after the class itself and leaves interfaces out too.
UFunction* UClass::FindFunctionByName(FName InName, EIncludeSuperFlag IncludeSuper) const
{
    for (const UClass* C = this; C; C = C->GetSuperClass())
    {
        auto It = C->FuncMap.find(InName);
        if (It != C->FuncMap.end()) return It->second;
        if (IncludeSuper == EIncludeSuperFlag::ExcludeSuper) break;
    }
    // Interfaces are asked only after every class in the chain has failed, so an implementation in
    // a class wins over the interface's own function.
    if (IncludeSuper == EIncludeSuperFlag::IncludeSuper)
    {
        for (const UClass* C = this; C; C = C->GetSuperClass())
        {
            for (const FImplementedInterface& I : C->Interfaces)
            {
                if (I.Class)
                {
                    if (UFunction* F = I.Class->FindFunctionByName(InName)) return F;
                }
            }
        }
    }
    return nullptr;
}

void UClass::AddFunctionToFunctionMap(UFunction* Function, FName FuncName)
{
    // A second function of the same name replaces the first in the map. The counter is raised
    // because calls already resolved by name may now lead elsewhere.
    FuncMap[FuncName] = Function;
    TW::Reflection::GReflectionGeneration.fetch_add(1, std::memory_order_acq_rel);
}

UFunction* UClass::FindFunctionByNativeKey(const std::array<uint8, 16>& Key) const
{
    // Looks only at functions declared in this class and not at inherited ones. The key is
    // compared only where bHasNativeMethodKey says one was set.
    for (UField* F = Children; F; F = F->Next)
    {
        if (F->IsA(UFunction::StaticClass()))
        {
            UFunction* Func = static_cast<UFunction*>(F);
            if (Func->bHasNativeMethodKey && Func->NativeMethodKey == Key) return Func;
        }
    }
    return nullptr;
}

bool UClass::ImplementsInterface(const UClass* SomeInterface) const
{
    if (!SomeInterface) return false;
    for (const UClass* C = this; C; C = C->GetSuperClass())
    {
        for (const FImplementedInterface& I : C->Interfaces)
        {
            // IsChildOf also accepts an interface derived from the one asked for, and the outer
            // loop adds the interfaces of parent classes.
            if (I.Class && I.Class->IsChildOf(SomeInterface)) return true;
        }
    }
    return false;
}

TArray<UClass*> UClass::GetChildClasses() const
{
    TArray<UClass*> Result;
    // Direct children only, copied into a new array, so the caller may change types while walking
    // it.
    for (UClass* C : ChildClasses) Result.Add(C);
    return Result;
}

// Appends to Results without clearing it. In the recursive form each class is followed by its own
// descendants before the next sibling.
void GetDerivedClasses(const UClass* ClassToLookFor, TArray<UClass*>& Results, bool bRecursive)
{
    if (!ClassToLookFor) return;
    for (UClass* Child : FObjectSystemPrivate::ChildClassesOf(ClassToLookFor))
    {
        // Skipping a dying class also skips everything below it, since the recursion comes after
        // this test.
        if (Child->HasAnyInternalFlags(EInternalObjectFlags::Garbage | EInternalObjectFlags::Unreachable)) continue;
        Results.Add(Child);
        if (bRecursive) GetDerivedClasses(Child, Results, true);
    }
}

// ---------------------------------------------------------------------------------------------
// Native registration.

namespace
{
// Removes at most one leading letter, and only if it is among Prefixes. With "UA", "UObject"
// becomes "Object"; with "F", "K2_OnEvent" stays whole. A name of one letter is kept, so the
// result is not emptied.
FString StripPrefix(const TCHAR* CppName, const char* Prefixes)
{
    FString Name(CppName);
    if (Name.Len() > 1 && std::strchr(Prefixes, Name[0]) && Name[1] >= 'A' && Name[1] <= 'Z') return Name.RightChop(1);
    if (Name.Len() > 1 && std::strchr(Prefixes, Name[0])) return Name.RightChop(1);
    return Name;
}

// Makes a type object before the object system can make objects of its class: the class (and
// outer) are filled in once known.
template <typename T>
T* AllocateBootstrapObject(FName Name)
{
    // The alignment is at least 16, even for a type that needs less.
    void* Memory = ::operator new(sizeof(T), std::align_val_t(std::max<std::size_t>(alignof(T), 16)));
    std::memset(Memory, 0, sizeof(T));
    T* Object = nullptr;
    {
        // The initializer exists before the constructor runs and ends with the inner braces,
        // before the flags are changed. Class and outer are passed as null, as they may not exist
        // yet.
        FObjectInitializer Init(reinterpret_cast<UObject*>(Memory), nullptr, nullptr, Name, RF_Public | RF_MarkAsNative, nullptr);
        Object = new (Memory) T();
    }
    Object->SetInternalFlags(EInternalObjectFlags::Native);
    Object->ClearInternalFlags(EInternalObjectFlags::PendingConstruction);
    return Object;
}
}

namespace TW::Reflection
{
namespace
{
// The characters that would break a property path, a text form "(A=1,B=2)" or a console line.
bool IsValidMemberName(const FString& Name, bool bAllowNone = false)
{
    // "None" is refused in any case, because it is the text of the empty name. Enum values pass
    // bAllowNone, since None is a common entry there.
    if (Name.IsEmpty() || (!bAllowNone && Name.Equals(TEXT("None"), ESearchCase::IgnoreCase))) return false;
    // Every byte: the characters refused are ASCII, and no byte of another character's UTF-8 is one.
    for (int32 I = 0; I < Name.NumBytes(); ++I)
    {
        const TCHAR C = Name[I];
        if (C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '.' || C == ',' || C == '=' || C == '(' || C == ')' || C == '[' ||
            C == ']' || C == '"' || C == '\'' || C == ':' || C == '/')
        {
            return false;
        }
    }
    return true;
}

const TCHAR* KindOfType(const UStruct* Owner)
{
    // The order matters only in that "Struct" is the answer for whatever is neither a class nor a
    // function.
    if (Owner->IsA(UClass::StaticClass())) return TEXT("Class");
    if (Owner->IsA(UFunction::StaticClass())) return TEXT("Function");
    return TEXT("Struct");
}

// Whether two properties describe the same bytes (two bits of one storage unit do not).
bool SameMember(const FProperty* A, const FProperty* B)
{
    const int32 AStart = A->GetOffset_ForInternal();
    const int32 BStart = B->GetOffset_ForInternal();
    // Two byte ranges overlap unless one starts at or after the end of the other: offset 0 with
    // size 4 and offset 4 with size 4 do not overlap.
    if (AStart >= BStart + B->GetSize() || BStart >= AStart + A->GetSize()) return false;
    const FBoolProperty* ABit = CastField<FBoolProperty>(A);
    const FBoolProperty* BBit = CastField<FBoolProperty>(B);
    if (ABit && BBit && !ABit->IsNativeBool() && !BBit->IsNativeBool())
    {
        // Bit fields may share a byte. Masks 0x01 and 0x02 are different members, while equal or
        // overlapping masks in one byte are the same.
        return ABit->ByteOffset == BBit->ByteOffset && (ABit->ByteMask & BBit->ByteMask) != 0;
    }
    return true;
}

}

// Builds the class in raw memory, because a class cannot be made the usual way before UClass
// itself exists. Its own settings are stored first, then the parent is attached, and class,
// package and name come last.
void CreateNativeClass(UClass*& OutSlot, const FNativeClassParams& Params)
{
    const FString Name = StripPrefix(Params.CppName, "UA");
    UClass* Class = AllocateBootstrapObject<UClass>(FName(*Name));
    // The slot is filled before the parent, UClass and the package are asked for, so code run by
    // those calls can already find this class.
    OutSlot = Class;
    // Set before SetSuperStruct, which fills in only what is missing; the class's own values
    // therefore take precedence over the parent's.
    Class->ClassConstructor = Params.Constructor;
    Class->ClassAddReferencedObjects = Params.AddReferencedObjects;
    Class->ClassFlags |= Params.Flags | CLASS_Native | CLASS_Constructed;
    Class->ClassCastFlags |= Params.CastFlags;
    Class->SetPropertiesSize(Params.Size);
    Class->SetMinAlignment(Params.Alignment);
    Class->SetNativeCppName(FString(Params.CppName));
    Class->SetNativeType(true);
    if (Params.GetSuperClass)
    {
        UClass* Super = Params.GetSuperClass();
        Class->SetSuperStruct(Super);
        // SetSuperStruct has just copied the parent's constructor. It is taken away again, because
        // running it would build an object of the parent type and not of this one.
        if (!Params.Constructor) Class->ClassConstructor = nullptr;
    }
    UClass* ClassClass = UClass::StaticClass();
    UPackage* Package = FindOrCreateScriptPackage(Params.ModuleName);
    // The identity can be set only now that UClass and the package both exist.
    FObjectSystemPrivate::SetIdentity(Class, ClassClass, Package, FName(*Name));
}

// Takes ownership of Ops. The struct has no properties yet, but its size and alignment are already
// those of the C++ type.
UScriptStruct* CreateNativeStruct(const TCHAR* CppName, const TCHAR* ModuleName, std::unique_ptr<ICppStructOps> Ops)
{
    const FString Name = StripPrefix(CppName, "F");
    UPackage* Package = FindOrCreateScriptPackage(ModuleName);
    UScriptStruct* Struct = static_cast<UScriptStruct*>(
        StaticConstructObject_Internal([&]
        {
            FStaticConstructObjectParameters P(UScriptStruct::StaticClass());
            P.Outer = Package;
            P.Name = FName(*Name);
            P.SetFlags = RF_Public | RF_MarkAsNative;
            P.InternalSetFlags = EInternalObjectFlags::Native;
            return P;
        }()));
    if (!Struct) return nullptr;
    Struct->SetCppStructOps(std::move(Ops));
    Struct->SetNativeCppName(FString(CppName));
    Struct->SetNativeType(true);
    return Struct;
}

UEnum* CreateNativeEnum(const TCHAR* CppName, const TCHAR* ModuleName, UEnum::ECppForm Form)
{
    FString Name(CppName);
    // The "::Type" of an enum wrapped in a namespace goes first; otherwise the next step would
    // keep "Type" as the name. "Game::EMode::Type" becomes "Game::EMode" and then "EMode".
    if (Name.EndsWith(TEXT("::Type"), ESearchCase::CaseSensitive)) Name = Name.LeftChop(6);
    const int32 Scope = Name.Find(TEXT("::"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    if (Scope != INDEX_NONE) Name = Name.Mid(Scope + 2);
    UPackage* Package = FindOrCreateScriptPackage(ModuleName);
    FStaticConstructObjectParameters P(UEnum::StaticClass());
    P.Outer = Package;
    P.Name = FName(*Name);
    P.SetFlags = RF_Public | RF_MarkAsNative;
    P.InternalSetFlags = EInternalObjectFlags::Native;
    UEnum* Enum = static_cast<UEnum*>(StaticConstructObject_Internal(P));
    if (!Enum) return nullptr;
    // The full C++ spelling is kept beside the shortened object name.
    Enum->SetCppType(FString(CppName));
    // Starting without entries still adds a generated maximum of 0, which AddEnumEntry replaces as
    // values arrive.
    Enum->SetEnums({}, Form, true);
    return Enum;
}

// Adds one value by rebuilding the whole entry list, since SetEnums can only replace it. For that
// reason the authored and display names are saved first and put back afterwards.
bool AddEnumEntry(UEnum* Enum, const FString& ShortName, int64 Value, const TCHAR* AuthoredName)
{
    if (!Enum) return false;
    if (!IsValidMemberName(ShortName, true))
    {
        ReportReflectionError(FString::Printf(TEXT("Enum %s: the value name '%s' is no valid name; the value is refused"), *Enum->GetName(), *ShortName));
        return false;
    }
    // Only the name must be new. Two names for one value are accepted, and lookups by value then
    // find the first.
    if (Enum->GetIndexByName(FName(*Enum->GenerateFullEnumName(*ShortName))) != INDEX_NONE)
    {
        ReportReflectionError(FString::Printf(TEXT("Enum %s: the value %s is registered twice; the second is refused"), *Enum->GetName(), *ShortName));
        return false;
    }
    TArray<std::pair<FName, int64>> Entries;
    TArray<FString> Authored;
    TArray<FString> Display;
    // A last entry with exactly this name is taken for the generated one and left out, so that it
    // can be computed anew. With A=0 and maximum 1, adding B=4 gives A=0, B=4 and maximum 5.
    const bool bHadGeneratedMax = Enum->NumEnums() > 0 &&
                                  Enum->GetNameStringByIndex(Enum->NumEnums() - 1).Equals(Enum->GetName() + TEXT("_MAX"), ESearchCase::CaseSensitive);
    const int32 Keep = bHadGeneratedMax ? Enum->NumEnums() - 1 : Enum->NumEnums();
    for (int32 I = 0; I < Keep; ++I)
    {
        Entries.Add({Enum->GetNameByIndex(I), Enum->GetValueByIndex(I)});
        Authored.Add(Enum->GetAuthoredNameStringByIndex(I));
        // The getter falls back to the short name, so equal texts are taken to mean that no
        // display name was set. Storing an empty string keeps the fallback at work.
        Display.Add(Enum->GetDisplayNameStringByIndex(I) == Enum->GetNameStringByIndex(I) ? FString() : Enum->GetDisplayNameStringByIndex(I));
    }
    Entries.Add({FName(*Enum->GenerateFullEnumName(*ShortName)), Value});
    Authored.Add(AuthoredName ? FString(AuthoredName) : ShortName);
    Display.Add(FString());
    Enum->SetEnums(Entries, Enum->GetCppForm(), true);
    // The loop covers the real entries only; the maximum that SetEnums appended keeps the names it
    // was given there.
    for (int32 I = 0; I < Authored.Num(); ++I)
    {
        Enum->SetAuthoredName(I, Authored[I]);
        Enum->SetDisplayName(I, Display[I]);
    }
    return true;
}

// SetSuperStruct copies these settings only when a child is attached. This pushes later changes
// down to classes that already exist, through all levels, and fills unset fields without replacing
// a child's own.
void PropagateToSubclasses(UClass* Class)
{
    for (UClass* Child : FObjectSystemPrivate::ChildClassesOf(Class))
    {
        Child->ClassFlags |= Class->ClassFlags & CLASS_Inherit;
        Child->ClassCastFlags |= Class->ClassCastFlags;
        if (!Child->ClassWithin) Child->ClassWithin = Class->ClassWithin;
        if (Child->ClassConfigName.IsNone()) Child->ClassConfigName = Class->ClassConfigName;
        PropagateToSubclasses(Child);
    }
}

// Creates an empty function. Parameters are added later, and FinishParameters then works out their
// count and the return offset. The result is null if the object could not be made.
UFunction* CreateNativeFunction(UObject* Outer, FName Name)
{
    FStaticConstructObjectParameters P(UFunction::StaticClass());
    P.Outer = Outer;
    P.Name = Name;
    P.SetFlags = RF_Public | RF_MarkAsNative;
    P.InternalSetFlags = EInternalObjectFlags::Native;
    UFunction* Function = static_cast<UFunction*>(StaticConstructObject_Internal(P));
    if (Function) Function->SetNativeType(true);
    return Function;
}

static UFunction* CreateDelegateSignatureFunction(const TCHAR* DelegateName, bool bMulticast);

UFunction* CreateDelegateSignature(const TCHAR* DelegateName, bool bMulticast)
{
    UFunction* Signature = CreateDelegateSignatureFunction(DelegateName, bMulticast);
    // The declared name, as code spells the delegate type ("FOnHit", "K2_OnEvent").
    if (Signature) Signature->SetMetaData(FName(TEXT("DelegateName")), FString(DelegateName));
    return Signature;
}

static UFunction* CreateDelegateSignatureFunction(const TCHAR* DelegateName, bool bMulticast)
{
    // "FOnHit" becomes "OnHit__DelegateSignature". All signatures go into one package whatever
    // module declares them, so equal names can meet here.
    const FString Name = StripPrefix(DelegateName, "F") + TEXT("__DelegateSignature");
    UPackage* Package = FindOrCreateScriptPackage(TEXT("CoreUObject"));
    if (UObject* Existing = StaticFindObjectFast(UFunction::StaticClass(), Package, FName(*Name)))
    {
        // Two delegate types of one name in different modules: keep them apart.
        (void)Existing;
        // The later signature gets a unique object name, so code must not assume that the object
        // name can be derived from the delegate's name. CreateDelegateSignature stores the
        // declared name as metadata.
        UFunction* Function = CreateNativeFunction(Package, MakeUniqueObjectName(Package, UFunction::StaticClass(), FName(*Name)));
        if (Function) Function->FunctionFlags |= FUNC_Delegate | (bMulticast ? FUNC_MulticastDelegate : FUNC_None);
        return Function;
    }
    UFunction* Function = CreateNativeFunction(Package, FName(*Name));
    if (Function) Function->FunctionFlags |= FUNC_Delegate | (bMulticast ? FUNC_MulticastDelegate : FUNC_None);
    return Function;
}

FName MakeParamName(int32 Index)
{
    // Used for parameters known by position alone: index 0 gives "Param0".
    return FName(*FString::Printf(TEXT("Param%d"), Index));
}

// Reduces the way code spells a function to its bare name: "&UThing::OnHit" and "& OnHit" both
// give OnHit. Null text is treated as empty.
FName FunctionNameFromText(const TCHAR* Text)
{
    FString Name(Text ? Text : "");
    Name = Name.TrimStartAndEnd();
    const int32 Scope = Name.Find(TEXT("::"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
    if (Scope != INDEX_NONE) Name = Name.Mid(Scope + 2);
    while (!Name.IsEmpty() && (Name[0] == '&' || Name[0] == ' ')) Name = Name.RightChop(1);
    return FName(*Name.TrimStartAndEnd());
}

void ReportReflectionError(const FString& Message)
{
    UE_LOG(LogClass, Error, TEXT("%s"), *Message);
}

// Called for a property that is not yet in the owner's list but already has its offset and size.
// If it were linked first, it would be found as its own duplicate. On refusal the property is only
// reported, and disposing of it is up to the caller.
bool CheckNewProperty(const UStruct* Owner, const FProperty* Property)
{
    const FString Where = FString::Printf(TEXT("%s %s"), KindOfType(Owner), *Owner->GetName());
    const FString Name = Property->GetName();
    if (!IsValidMemberName(Name))
    {
        ReportReflectionError(FString::Printf(TEXT("%s: the property name '%s' is no valid name; the property is refused"), *Where, *Name));
        return false;
    }
    // A subclass may hide a parent's property of the same name (lookups find the subclass's own
    // first); one type may not have two.
    if (Owner->FindOwnPropertyByName(Property->GetFName()))
    {
        ReportReflectionError(FString::Printf(TEXT("%s: the property %s is registered twice; the second is refused"), *Where, *Name));
        return false;
    }
    // Properties and functions of a class share one set of names, and CheckNewFunction keeps the
    // rule from the other side.
    if (Owner->IsA(UClass::StaticClass()) && static_cast<const UClass*>(Owner)->FindFunctionByName(Property->GetFName()))
    {
        ReportReflectionError(FString::Printf(TEXT("%s: the property %s has the name of a function; it is refused"), *Where, *Name));
        return false;
    }
    // The overlap check is left out for function parameters and, for other types, includes every
    // parent, so a subclass cannot describe an inherited member again under a new name.
    if (!Owner->IsA(UFunction::StaticClass()))
    {
        for (const UStruct* S = Owner; S; S = S->GetSuperStruct())
        {
            for (FField* F = S->ChildProperties; F; F = F->Next)
            {
                if (SameMember(static_cast<FProperty*>(F), Property))
                {
                    ReportReflectionError(FString::Printf(TEXT("%s: the property %s describes the member already registered as %s; it is refused"),
                                                          *Where, *Name, *F->GetName()));
                    return false;
                }
            }
        }
    }
    return true;
}

bool CheckNewFunction(const UClass* Class, FName Name)
{
    const FString Where = FString::Printf(TEXT("Class %s"), *Class->GetName());
    if (!IsValidMemberName(Name.ToString()))
    {
        ReportReflectionError(FString::Printf(TEXT("%s: the function name '%s' is no valid name; the function is refused"), *Where, *Name.ToString()));
        return false;
    }
    // Only this class is searched, because a function may override an inherited one of the same
    // name.
    if (Class->FindFunctionByName(Name, EIncludeSuperFlag::ExcludeSuper))
    {
        ReportReflectionError(FString::Printf(TEXT("%s: the function %s is registered twice; the second is refused"), *Where, *Name.ToString()));
        return false;
    }
    // This search includes parents, so a function may not take the name of an inherited property
    // either.
    if (Class->FindPropertyByName(Name))
    {
        ReportReflectionError(FString::Printf(TEXT("%s: the function %s has the name of a property; it is refused"), *Where, *Name.ToString()));
        return false;
    }
    return true;
}

bool CheckParameterNames(const UFunction* Function)
{
    for (FField* F = Function->ChildProperties; F; F = F->Next)
    {
        // Compares each parameter with those after it, so every pair is looked at once. The return
        // value is in the same list and must have a distinct name too.
        for (FField* G = F->Next; G; G = G->Next)
        {
            if (F->GetFName() == G->GetFName())
            {
                ReportReflectionError(FString::Printf(TEXT("Function %s: two parameters are named %s; the function is refused"),
                                                      *Function->GetName(), *F->GetName()));
                return false;
            }
        }
        if (!IsValidMemberName(F->GetName()))
        {
            ReportReflectionError(FString::Printf(TEXT("Function %s: the parameter name '%s' is no valid name; the function is refused"),
                                                  *Function->GetName(), *F->GetName()));
            return false;
        }
    }
    return true;
}

bool BindPropertyToEnum(const UStruct* Owner, FProperty* Property, UEnum* Enum)
{
    // Only a byte property can carry an enum here. Once it is set, calls by reflection treat the
    // parameter as that enum and no longer as a plain number.
    FByteProperty* Byte = CastField<FByteProperty>(Property);
    if (!Byte || !Enum)
    {
        ReportReflectionError(FString::Printf(TEXT("%s %s: Enum(%s) follows %s, which is no byte property"), KindOfType(Owner), *Owner->GetName(),
                                              Enum ? *Enum->GetName() : TEXT("null"), Property ? *Property->GetName() : TEXT("no property")));
        return false;
    }
    Byte->Enum = Enum;
    return true;
}

// Holds one constructed parameter block for a call. The function must outlive the buffer, because
// the destructor reads its properties and alignment again.
FParamBuffer::FParamBuffer(const UFunction* InFunction) : Function(InFunction)
{
    // A function without parameters still gets one byte, so Data is always a real address.
    const int32 Size = std::max<int32>(Function->ParmsSize, 1);
    const int32 Align = std::max(Function->GetMinAlignment(), 1);
    // Small blocks use the storage inside the object and avoid an allocation. The limit of 16 is
    // the strictest alignment Inline is used for.
    if (Size <= static_cast<int32>(sizeof(Inline)) && Align <= 16) Data = Inline;
    else Data = static_cast<uint8*>(::operator new(static_cast<std::size_t>(Size), std::align_val_t(std::max(Align, 16))));
    Function->InitializeParms(Data);
}

FParamBuffer::~FParamBuffer()
{
    // The values have to end before their memory is released. The address then tells whether the
    // block was allocated, and the alignment is computed just as in the constructor, as the
    // matching delete requires.
    Function->DestroyParms(Data);
    if (Data != Inline)
    {
        ::operator delete(Data, std::align_val_t(std::max(std::max(Function->GetMinAlignment(), 1), 16)));
    }
}

// Lists the parameters in declared order with the return value moved to the end, wherever it was
// registered. Callers that want arguments only can therefore drop the last element when there is a
// return value.
TArray<FProperty*> GetParameters(const UFunction* Function)
{
    TArray<FProperty*> Params;
    FProperty* Return = nullptr;
    for (FField* F = Function->ChildProperties; F; F = F->Next)
    {
        FProperty* P = static_cast<FProperty*>(F);
        if (!P->HasAnyPropertyFlags(CPF_Parm)) continue;
        if (P->HasAnyPropertyFlags(CPF_ReturnParm)) Return = P;
        else Params.Add(P);
    }
    if (Return) Params.Add(Return);
    return Params;
}

// Raised when a type is destroyed or relinked, a function enters a class map, or parameters are
// finished. A call resolved earlier can be recognized as out of date by comparing the number.
std::atomic<uint32> GReflectionGeneration{1};

namespace
{
ECallValueKind CallKindOf(const FProperty* P)
{
    // Class and soft class properties are tested before FObjectPropertyBase, which they derive
    // from; in the other order they would count as plain objects. Other means that only an exactly
    // matching type will do.
    if (P->IsA<FClassProperty>()) return ECallValueKind::Class;
    if (P->IsA<FSoftClassProperty>()) return ECallValueKind::Other;
    if (P->IsA<FObjectPropertyBase>()) return ECallValueKind::Object;
    // A byte bound to an enum is a kind of its own, so a plain number does not pass for it.
    if (const FByteProperty* Byte = CastField<FByteProperty>(P)) return Byte->Enum ? ECallValueKind::EnumByte : ECallValueKind::UInt8;
    if (P->IsA<FInt8Property>()) return ECallValueKind::Int8;
    if (P->IsA<FInt16Property>()) return ECallValueKind::Int16;
    if (P->IsA<FIntProperty>()) return ECallValueKind::Int32;
    if (P->IsA<FInt64Property>()) return ECallValueKind::Int64;
    if (P->IsA<FUInt16Property>()) return ECallValueKind::UInt16;
    if (P->IsA<FUInt32Property>()) return ECallValueKind::UInt32;
    if (P->IsA<FUInt64Property>()) return ECallValueKind::UInt64;
    if (P->IsA<FFloatProperty>()) return ECallValueKind::Float;
    if (P->IsA<FDoubleProperty>()) return ECallValueKind::Double;
    // A bit-field bool has no bool of its own in memory that could be written through an address,
    // so it is not offered for conversion.
    if (const FBoolProperty* Bool = CastField<FBoolProperty>(P)) return Bool->IsNativeBool() ? ECallValueKind::Bool : ECallValueKind::Other;
    if (P->IsA<FStrProperty>()) return ECallValueKind::String;
    if (P->IsA<FNameProperty>()) return ECallValueKind::Name;
    if (P->IsA<FTextProperty>()) return ECallValueKind::Text;
    return ECallValueKind::Other;
}

bool Converts(uint32 Mask, ECallValueKind Kind)
{
    // The mask has one bit per kind: a kind numbered 3 is allowed when the bit of value 8 is set.
    // Kinds must stay below 32.
    return (Mask & (1u << static_cast<uint32>(Kind))) != 0;
}

// How an argument goes into its parameter; false when it cannot.
bool PlanArgument(const FProperty* Param, const FCallValueType& Type, FCallPlanArg& Out)
{
    Out.Property = Param;
    Out.Offset = static_cast<uint16>(Param->GetOffset_ForUFunction());
    // The return value is not treated as an out parameter, even if it carries that flag as well.
    const bool bOut = Param->HasAnyPropertyFlags(CPF_OutParm) && !Param->HasAnyPropertyFlags(CPF_ReturnParm);
    // The id must be set on the parameter before it is compared, so a parameter without one never
    // counts as an exact match and goes on to the conversions.
    if (Param->NativeTypeId && Param->NativeTypeId == Type.TypeId)
    {
        Out.Kind = ECallValueKind::Exact;
        // The result is copied back only when the parameter is an output and the caller gave a
        // variable to receive it.
        Out.bWriteBack = bOut && Type.bWritable;
        return true;
    }
    // A variable given for an out parameter must be of its type, so the result can be written back.
    if (bOut && Type.bWritable) return false;
    Out.Kind = CallKindOf(Param);
    Out.bWriteBack = false;
    if (Out.Kind == ECallValueKind::Other || !Converts(Type.ConvertMask, Out.Kind)) return false;
    if (Out.Kind == ECallValueKind::Object || Out.Kind == ECallValueKind::Class)
    {
        // With no static class the argument is a plain nullptr, which fits every object or class
        // parameter.
        UClass* ArgClass = Type.StaticClassOf ? Type.StaticClassOf() : nullptr;
        if (!ArgClass) return true; // nullptr
        if (Out.Kind == ECallValueKind::Object) return ArgClass->IsChildOf(static_cast<const FObjectPropertyBase*>(Param)->PropertyClass);
        // A UClass* names any class; a TSubclassOf<T> one deriving from T.
        UClass* MetaClass = static_cast<const FClassProperty*>(Param)->MetaClass;
        return ArgClass == UClass::StaticClass() || !MetaClass || ArgClass->IsChildOf(MetaClass);
    }
    if (Out.Kind == ECallValueKind::EnumByte)
    {
        // The very same enum object is required; two enums with equal values do not convert into
        // each other.
        return Type.StaticEnumOf && Type.StaticEnumOf() == static_cast<const FByteProperty*>(Param)->Enum;
    }
    return true;
}

bool PlanReturn(const FProperty* Return, const FCallValueType& Type, FCallPlan& Plan)
{
    Plan.ReturnProperty = Return;
    Plan.ReturnOffset = static_cast<uint16>(Return->GetOffset_ForUFunction());
    // An exact match needs no conversion, so the kinds and the mask are consulted only after it
    // fails.
    if (Return->NativeTypeId && Return->NativeTypeId == Type.TypeId)
    {
        Plan.ReturnKind = ECallValueKind::Exact;
        return true;
    }
    Plan.ReturnKind = CallKindOf(Return);
    if (Plan.ReturnKind == ECallValueKind::Other || !Converts(Type.ConvertMask, Plan.ReturnKind)) return false;
    if (Plan.ReturnKind == ECallValueKind::Object)
    {
        // The returned pointer converts to a pointer of its class or of a base class.
        UClass* Asked = Type.StaticClassOf ? Type.StaticClassOf() : nullptr;
        // Checked in the opposite direction from arguments: here the function's class must derive
        // from the one the caller asks for.
        return Asked && static_cast<const FObjectPropertyBase*>(Return)->PropertyClass->IsChildOf(Asked);
    }
    return true;
}
}

// Resolves a call once, so that it can be repeated without matching names and types again. Nothing
// is called here; Plan.Result tells whether the plan can be used. Args must have room for NumArgs
// entries, and on failure some of them may already be filled in.
void BuildCallPlan(const UClass* Class, FName Name, UFunction* Function, const FCallValueType* ArgTypes, int32 NumArgs,
                   const FCallValueType* ReturnType, FCallPlan& Plan, FCallPlanArg* Args)
{
    Plan = FCallPlan{};
    Plan.Class = Class;
    // The name is kept as its two numbers, so a plan can be matched to a name without comparing
    // text.
    Plan.NameIndex = Name.GetComparisonIndex();
    Plan.NameNumber = Name.GetNumber();
    // A function passed in is used as it is; the lookup by name happens only without one.
    if (!Function && Class) Function = Class->FindFunctionByName(Name);
    Plan.Function = Function;
    if (!Function)
    {
        UE_LOG(LogScript, Error, TEXT("ProcessEventWithArgs: no function %s on %s"), *Name.ToString(),
               Class ? *Class->GetName() : TEXT("None"));
        Plan.Result = EReflectedCallResult::NoFunction;
        return;
    }
    TArray<FProperty*> Params = GetParameters(Function);
    FProperty* Return = Function->GetReturnProperty();
    // GetParameters puts the return value last, so one Pop leaves the arguments.
    if (Return) Params.Pop();
    if (Params.Num() != NumArgs)
    {
        UE_LOG(LogScript, Error, TEXT("Call of %s with %d arguments; it takes %d"), *Function->GetPathName(), NumArgs, Params.Num());
        Plan.Result = EReflectedCallResult::WrongArgumentCount;
        return;
    }
    for (int32 I = 0; I < NumArgs; ++I)
    {
        if (!PlanArgument(Params[I], ArgTypes[I], Args[I]))
        {
            UE_LOG(LogScript, Error, TEXT("Call of %s: argument %d does not have the type %s of parameter %s, nor converts to it%s"),
                   *Function->GetPathName(), I, *Params[I]->GetCPPType(), *Params[I]->GetName(),
                   Params[I]->HasAnyPropertyFlags(CPF_OutParm) && ArgTypes[I].bWritable ? TEXT(" (an out parameter is written back only to a variable of its own type)") : TEXT(""));
            Plan.Result = EReflectedCallResult::WrongArgumentType;
            return;
        }
    }
    // A null ReturnType means the caller does not want the result, and any return value is then
    // accepted.
    if (ReturnType && (!Return || !PlanReturn(Return, *ReturnType, Plan)))
    {
        UE_LOG(LogScript, Error, TEXT("Call of %s: the return value (%s) does not convert to the type asked for"), *Function->GetPathName(),
               Return ? *Return->GetCPPType() : TEXT("none"));
        Plan.Result = EReflectedCallResult::WrongReturnType;
        return;
    }
    Plan.bTrivialParms = true;
    for (FField* F = Function->ChildProperties; F; F = F->Next)
    {
        // One property that needs a real constructor or destructor is enough to clear the flag for
        // the whole block.
        if (!static_cast<FProperty*>(F)->HasAllPropertyFlags(CPF_ZeroConstructor | CPF_NoDestructor)) Plan.bTrivialParms = false;
    }
    // Set last: "Called" here means that all checks have passed.
    Plan.Result = EReflectedCallResult::Called;
}

void ReportCallWithoutObject(FName Name)
{
    UE_LOG(LogScript, Error, TEXT("ProcessEventWithArgs: no object to call %s on"), *Name.ToString());
}

bool IsFunctionOfObject(const UObject* Object, const UFunction* Function, const TCHAR* Caller)
{
    const UClass* Owner = Function ? Function->GetOwnerClass() : nullptr;
    // A function without an owning class, such as a delegate signature in a package, is not tied
    // to an object type. A null object is let through as well, so callers have to deal with that
    // themselves.
    if (!Object || !Owner || Object->IsA(Owner)) return true;
    // An object need not derive from an interface class to have its functions, so IsA fails for it
    // and the list of implemented interfaces is asked.
    if (Owner->HasAnyClassFlags(CLASS_Interface) && Object->GetClass()->ImplementsInterface(Owner)) return true;
    UE_LOG(LogScript, Error, TEXT("%s: %s is a function of %s, not of %s's class %s; not called"), Caller, *Function->GetName(),
           *Owner->GetName(), *Object->GetName(), *Object->GetClass()->GetName());
    return false;
}

// Tests a binding by name before it is made. Without a Signature only the existence of the
// function is checked, and a null object fails without a message.
bool CheckDynamicBinding(const UObject* Object, FName FunctionName, const UFunction* Signature)
{
    if (!Object) return false;
    UFunction* Function = Object->FindFunction(FunctionName);
    if (!Function)
    {
        UE_LOG(LogScript, Warning, TEXT("Binding %s.%s: the class %s has no reflected function %s"), *Object->GetName(),
               *FunctionName.ToString(), *Object->GetClass()->GetName(), *FunctionName.ToString());
        return false;
    }
    if (Signature && !Function->IsSignatureCompatibleWith(Signature))
    {
        UE_LOG(LogScript, Warning, TEXT("Binding %s.%s: the function's parameters differ from the delegate's"), *Object->GetName(),
               *FunctionName.ToString());
        return false;
    }
    return true;
}
}

// ---------------------------------------------------------------------------------------------
// Calling functions.

const TCHAR* LexToString(EReflectedCallResult Result)
{
    switch (Result)
    {
    case EReflectedCallResult::Called: return TEXT("Called");
    case EReflectedCallResult::NoObject: return TEXT("NoObject");
    case EReflectedCallResult::NoFunction: return TEXT("NoFunction");
    case EReflectedCallResult::WrongArgumentCount: return TEXT("WrongArgumentCount");
    case EReflectedCallResult::WrongArgumentType: return TEXT("WrongArgumentType");
    case EReflectedCallResult::WrongReturnType: return TEXT("WrongReturnType");
    }
    // Reached only for a number that is none of the named results.
    return TEXT("Unknown");
}

UFunction* UObject::FindFunction(FName InName) const
{
    return GetClass() ? GetClass()->FindFunctionByName(InName) : nullptr;
}

UFunction* UObject::FindFunctionChecked(FName InName) const
{
    UFunction* Result = FindFunction(InName);
    // For callers that cannot go on without the function: a missing one stops the program where
    // checks are enabled.
    checkf(Result, "FindFunctionChecked failed");
    return Result;
}

// Runs a function on this object with a parameter block the caller has prepared and will destroy.
// The steps are an owner check, network routing, the choice of the most derived body, and the
// call.
void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
    if (!Function) return;
    // A function runs on objects of its class: its parameters and its body know that layout.
    if (!TW::Reflection::IsFunctionOfObject(this, Function, TEXT("ProcessEvent"))) return;
    // Remote calls go where their callspace says; a function only the authority may run is absorbed
    // elsewhere.
    if (Function->HasAnyFunctionFlags(FUNC_Net | FUNC_BlueprintAuthorityOnly))
    {
        const int32 Callspace = GetFunctionCallspace(Function, nullptr);
        // Remote and Local are separate bits, so a call may be sent away and also run here.
        // Without the Local bit it ends on the next line.
        if (Callspace & FunctionCallspace::Remote) CallRemoteFunction(Function, Parms, nullptr, nullptr);
        if ((Callspace & FunctionCallspace::Local) == 0) return;
    }
    // The most derived body of that name that takes the same parameters (a script override of an
    // event runs instead of its native default). A function of that name with other parameter types
    // hides the base one in C++ but overrides nothing: the base body runs then.
    // A function of the object's own class has nothing more derived to defer to.
    UFunction* Target = Function;
    UFunction* Candidate = Function->GetOuter() == GetClass() ? Function : GetClass()->FindFunctionByName(Function->GetFName());
    // Starts at the most derived function of that name and moves towards the base. Reaching
    // Function itself ends the search, and Target then still holds it.
    while (Candidate && Candidate != Function)
    {
        if (Candidate->IsSignatureCompatibleWith(Function))
        {
            Target = Candidate;
            break;
        }
        UClass* Owner = Candidate->GetOuterUClass();
        UClass* Above = Owner ? Owner->GetSuperClass() : nullptr;
        // Continues above the class that owns the rejected candidate, so the same one is not found
        // again.
        Candidate = Above ? Above->FindFunctionByName(Function->GetFName()) : nullptr;
    }
    FFrame Stack(this, Target, Parms);
    // The return value lies inside the parameter block, at the offset FinishParameters stored. The
    // caller reads it there after the call.
    uint8* Result = Target->ReturnValueOffset != 0xFFFF ? static_cast<uint8*>(Parms) + Target->ReturnValueOffset : nullptr;
    Target->Invoke(this, Stack, Result);
}

namespace
{
// The next argument of a command line: a quoted string, a parenthesised group or a word.
bool NextArgument(const TCHAR*& Cursor, FString& Out)
{
    Cursor = TW::Private::SkipWhitespace(Cursor);
    if (!*Cursor) return false;
    Out.Empty();
    if (*Cursor == '"')
    {
        // Reading the string finds its end and rejects one that is not closed; the decoded text it
        // leaves in Out is replaced on the next line.
        const TCHAR* After = TW::Private::ReadQuotedString(Cursor, Out);
        if (!After) return false;
        // Keeps the original text with quotes and escapes, because the property import decodes it
        // later. For "ab" in quotes the span is 4 characters, and taking off 2 leaves ab.
        Out = FString(TEXT("\"")) + FString(Cursor + 1, static_cast<int32>(After - Cursor - 2)) + TEXT("\"");
        Cursor = After;
        return true;
    }
    int32 Depth = 0;
    // Spaces end an argument only outside parentheses, so "(X=1, Y=2)" stays one argument.
    while (*Cursor && (Depth > 0 || (*Cursor != ' ' && *Cursor != '\t')))
    {
        if (*Cursor == '(') ++Depth;
        else if (*Cursor == ')') --Depth;
        Out.AppendChar(*Cursor++);
    }
    return true;
}
}

// Runs a function from a line of text such as a console command. The answer is false for an
// unknown function, one that is not marked for such use, or a value that cannot be read; only the
// last writes a message to Ar.
bool UObject::CallFunctionByNameWithArguments(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor, bool bForceCallWithNonExec)
{
    if (!Cmd) return false;
    const TCHAR* Cursor = TW::Private::SkipWhitespace(Cmd);
    FString FunctionName;
    while (*Cursor && *Cursor != ' ' && *Cursor != '\t') FunctionName.AppendChar(*Cursor++);
    if (FunctionName.IsEmpty()) return false;
    UFunction* Function = FindFunction(FName(*FunctionName, FNAME_Find));
    if (!Function) return false;
    // Only functions flagged FUNC_Exec may be called by text, unless the caller overrides that.
    if (!Function->HasAnyFunctionFlags(FUNC_Exec) && !bForceCallWithNonExec) return false;

    // Constructs the parameters now and destroys them on every way out, including the return after
    // a bad value.
    TW::Reflection::FParamBuffer Buffer(Function);
    TArray<FProperty*> Params = TW::Reflection::GetParameters(Function);
    if (Function->GetReturnProperty()) Params.Pop();
    for (int32 I = 0; I < Params.Num(); ++I)
    {
        FProperty* Param = Params[I];
        void* Value = Param->ContainerPtrToValuePtr<void>(Buffer.Get());
        FString Arg;
        const bool bLast = I == Params.Num() - 1;
        bool bHaveArg = false;
        Cursor = TW::Private::SkipWhitespace(Cursor);
        // For a last text parameter, "Say hello there" passes "hello there" without quotes. A
        // value that starts with a quote goes through NextArgument like the others.
        if (bLast && *Cursor && *Cursor != '"' && (Param->IsA<FStrProperty>() || Param->IsA<FNameProperty>()))
        {
            // The last text parameter takes the rest of the line.
            Arg = FString(Cursor).TrimEnd();
            Cursor += std::strlen(Cursor);
            bHaveArg = true;
        }
        else
        {
            bHaveArg = NextArgument(Cursor, Arg);
        }
        if (!bHaveArg)
        {
            Arg = Function->GetParameterDefault(Param->GetFName());
            // With neither an argument nor a default the parameter keeps its initial value, and
            // the call still goes ahead.
            if (Arg.IsEmpty()) continue;
        }
        // Quoted text is imported as delimited, so that the import reads the quotes as its limits;
        // bare words are taken as they stand.
        const int32 PortFlags = (!Arg.IsEmpty() && Arg[0] == '"') ? PPF_Delimited : PPF_None;
        if (!Param->ImportText_Direct(*Arg, Value, this, PortFlags, &Ar))
        {
            Ar.Logf(TEXT("Error: bad value '%s' for parameter %s of %s"), *Arg, *Param->GetName(), *FunctionName);
            // The function has not run at this point: all arguments must be read before the call
            // is made.
            return false;
        }
    }
    // Goes through ProcessEvent, so overrides and network routing apply as for other calls. Out
    // parameters and the return value are dropped together with the buffer.
    ProcessEvent(Function, Buffer.Get());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Configuration.

FString UObject::GetDefaultConfigSection() const
{
    // The section is named after the full path of the class, so classes of one name in different
    // packages stay apart. Without a class the name is empty.
    return GetClass() ? GetClass()->GetPathName() : FString();
}
