/*
 * A debug page that shows how differently held pointers to one object behave when it is destroyed
 * or garbage collected. NewPointer aims all the slots at the same new object, the buttons then
 * clear, mark or collect, and GetDebugData lists for each slot whether it is non-null and whether
 * it is valid. For slots the collector does not trace, validity comes from a weak identity noted
 * when the slot was set, never from reading through the pointer.
 */
#include "Debug/TarnwickNullpointerTest.h"

#include "Engine/Engine.h"
#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"
#include "GameFramework/Actor.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UObjectPointerTest);

// Only PointerWithUproperty is registered, so the collector does not learn of the struct's raw
// pointer through it.
IMPLEMENT_STRUCT(FIsPointerValidStruct)
    .Property("PointerWithUproperty", &ThisStruct::PointerWithUproperty, CPF_Transient);

// StructNoUproperty is not registered here, so even its PointerWithUproperty is untraced in that
// copy. This is why GetDebugData treats the same member differently in the two structs.
IMPLEMENT_CLASS(UTarnwickNullpointerTest)
    .Implements<UTarnwickDebugMenu, ITarnwickDebugMenu>()
    .Property("PointerWithUproperty_UCLASS", &ThisClass::PointerWithUproperty_UCLASS, CPF_Transient)
    .Property("StructWithUproperty", &ThisClass::StructWithUproperty, CPF_Transient);

namespace
{
FText PointerLine(const TCHAR* Name, bool bHolds, const TCHAR* Yes, const TCHAR* No)
{
    return FText::FromString(FString::Printf(TEXT("%s %s"), Name, bHolds ? Yes : No));
}
}

void UTarnwickNullpointerTest::BeginPlay()
{
    Super::BeginPlay();
    UTarnwickDebugMenuFunctionLibrary::AddDebugContext(this, this);
    // Gives the page something to show from the start, without replacing an object that is still
    // valid.
    if (!IsValid(PointerWithUproperty_UCLASS)) NewPointer();
}

FDebugData UTarnwickNullpointerTest::GetDebugData()
{
    struct FPointerRow
    {
        const TCHAR* Name;
        bool bSet;
        bool bValid;
    };
    // bSet compares with null only, so an untraced pointer can read as set while bValid is false,
    // once its object has been collected. A weak pointer's Get returns null when its object is
    // gone, so its two columns change together.
    const FPointerRow Rows[] = {
        {TEXT("PointerWithUproperty_UCLASS"), PointerWithUproperty_UCLASS != nullptr, IsValid(PointerWithUproperty_UCLASS)},
        {TEXT("PointerNoUproperty_UCLASS"), PointerNoUproperty_UCLASS != nullptr, IsUntracedPointerValid(&PointerNoUproperty_UCLASS, PointerNoUproperty_UCLASS)},
        {TEXT("StructWithUproperty.PointerWithUproperty"), StructWithUproperty.PointerWithUproperty != nullptr,
         IsValid(StructWithUproperty.PointerWithUproperty)},
        {TEXT("StructWithUproperty.PointerNoUproperty"), StructWithUproperty.PointerNoUproperty != nullptr,
         IsUntracedPointerValid(&StructWithUproperty.PointerNoUproperty, StructWithUproperty.PointerNoUproperty)},
        {TEXT("StructWithUproperty.PointerWeakObject"), StructWithUproperty.PointerWeakObject.Get() != nullptr,
         StructWithUproperty.PointerWeakObject.IsValid()},
        {TEXT("StructNoUproperty.PointerWithUproperty"), StructNoUproperty.PointerWithUproperty != nullptr,
         IsUntracedPointerValid(&StructNoUproperty.PointerWithUproperty, StructNoUproperty.PointerWithUproperty.Get())},
        {TEXT("StructNoUproperty.PointerNoUproperty"), StructNoUproperty.PointerNoUproperty != nullptr,
         IsUntracedPointerValid(&StructNoUproperty.PointerNoUproperty, StructNoUproperty.PointerNoUproperty)},
        {TEXT("StructNoUproperty.PointerWeakObject"), StructNoUproperty.PointerWeakObject.Get() != nullptr,
         StructNoUproperty.PointerWeakObject.IsValid()},
    };

    FDebugData Data;
    Data.Headline = FText::FromString(TEXT("Nullpointer Test"));
    FTitleWithParagraph& Set = Data.AddTitle(FText::FromString(TEXT("Pointer != nullptr")));
    for (const FPointerRow& Row : Rows) Set.Paragraphs.Add(PointerLine(Row.Name, Row.bSet, TEXT("HAS PTR"), TEXT("NULLPTR")));
    // Set is a reference into Data and is used up before this second AddTitle, which may move the
    // stored titles.
    FTitleWithParagraph& Valid = Data.AddTitle(FText::FromString(TEXT("IsValid(Pointer)")));
    for (const FPointerRow& Row : Rows) Valid.Paragraphs.Add(PointerLine(Row.Name, Row.bValid, TEXT("VALID"), TEXT("INVALID")));
    // These captions are also the commands: OnDebugButtonPressed compares the pressed button's
    // text with them, so a changed caption must be changed there as well.
    for (const TCHAR* Button : {TEXT("New PTR"), TEXT("MarkAsGarbage"), TEXT("Null UPROPERTIES"), TEXT("Force GC"),
                                TEXT("PointerWithUproperty_UCLASS to nullptr"), TEXT("StructWithUproperty.PointerWithUproperty to nullptr"),
                                TEXT("Set StructNoUproperty.PointerWithUproperty to nullptr")})
    {
        Data.AddVoidButton(FText::FromString(Button));
    }
    return Data;
}

void UTarnwickNullpointerTest::OnDebugButtonPressed(const FDebugButtonData& Button)
{
    const FString Text = Button.ButtonText.ToString();
    if (Text == TEXT("PointerWithUproperty_UCLASS to nullptr"))
    {
        PointerWithUproperty_UCLASS = nullptr;
    }
    else if (Text == TEXT("StructWithUproperty.PointerWithUproperty to nullptr"))
    {
        StructWithUproperty.PointerWithUproperty = nullptr;
    }
    else if (Text == TEXT("Set StructNoUproperty.PointerWithUproperty to nullptr"))
    {
        StructNoUproperty.PointerWithUproperty = nullptr;
    }
    else if (Text == TEXT("MarkAsGarbage"))
    {
        // With no valid object there is nothing to mark, and the press is ignored.
        if (!IsValid(PointerWithUproperty_UCLASS)) return;
        // An actor has to leave through Destroy, which also takes it out of its world; other
        // objects are only marked.
        if (AActor* Actor = Cast<AActor>(PointerWithUproperty_UCLASS.Get())) Actor->Destroy();
        else PointerWithUproperty_UCLASS->MarkAsGarbage();
    }
    else if (Text == TEXT("Force GC"))
    {
        // The argument asks for a full purge.
        if (GEngine) GEngine->ForceGarbageCollection(true);
    }
    else if (Text == TEXT("New PTR"))
    {
        NewPointer();
    }
    else if (Text == TEXT("Null UPROPERTIES"))
    {
        // Clears just the two traced pointers. The untraced and weak ones keep their values, so a
        // later collection shows how they differ.
        StructWithUproperty.PointerWithUproperty = nullptr;
        PointerWithUproperty_UCLASS = nullptr;
    }
}

void UTarnwickNullpointerTest::NewPointer()
{
    // One object goes into all the slots, so differences between the rows come from how each slot
    // is held and not from what it points to.
    UObjectPointerTest* Object = NewObject<UObjectPointerTest>(this);
    PointerWithUproperty_UCLASS = Object;
    PointerNoUproperty_UCLASS = Object;
    for (FIsPointerValidStruct* Struct : {&StructWithUproperty, &StructNoUproperty})
    {
        Struct->PointerWithUproperty = Object;
        Struct->PointerNoUproperty = Object;
        Struct->PointerWeakObject = Object;
    }
    CreatedObjects.push_back(Object);
    // Must follow the assignments, since the values are read from the slots. Each untraced slot
    // needs its own call; one without it would be listed as INVALID even while its object lives.
    NoteUntraced(&PointerNoUproperty_UCLASS, PointerNoUproperty_UCLASS);
    NoteUntraced(&StructWithUproperty.PointerNoUproperty, StructWithUproperty.PointerNoUproperty);
    NoteUntraced(&StructNoUproperty.PointerWithUproperty, StructNoUproperty.PointerWithUproperty.Get());
    NoteUntraced(&StructNoUproperty.PointerNoUproperty, StructNoUproperty.PointerNoUproperty);
}

void UTarnwickNullpointerTest::NoteUntraced(const void* Slot, const UObject* Value)
{
    // Entries are keyed by the address of the slot, so pressing "New PTR" again updates the
    // existing entry instead of adding a second.
    FUntracedIdentity* Entry = UntracedIdentities.FindByPredicate([Slot](const FUntracedIdentity& Each) { return Each.Slot == Slot; });
    if (!Entry) Entry = &UntracedIdentities.Add_GetRef(FUntracedIdentity{Slot});
    Entry->SetTo = Value;
    // Noted while the object is alive: its slot and serial, so that it need never be read later.
    Entry->Identity = FWeakObjectPtr(Value);
}

bool UTarnwickNullpointerTest::IsUntracedPointerValid(const void* Slot, const UObject* Value) const
{
    // Value may dangle, so here and below it is only compared as an address and never
    // dereferenced.
    if (!Value) return false;
    const FUntracedIdentity* Entry = UntracedIdentities.FindByPredicate([Slot](const FUntracedIdentity& Each) { return Each.Slot == Slot; });
    // A pointer this page did not set is not known to name anything.
    if (!Entry || Entry->SetTo != Value) return false;
    // After a collection the slot still holds the old address and equals SetTo, yet the weak
    // identity no longer resolves, so the row reads HAS PTR and INVALID. The serial number also
    // keeps a new object in the same place from passing for the old one.
    return Entry->Identity.IsValid();
}
