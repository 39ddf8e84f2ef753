// The builder's natives see the containers a script changed in place just before the call: a tag
// container, an object's property or the script's own value, grown through an array the script
// still holds, is the constant the provider keeps.

#include "BehaviorTree/BtProviders.h"
#include "BtScriptTestTypes.h"
#include "GameplayTagContainer.h"
#include "ScriptHost.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// An object whose tag container scripts change in place.
class UBtScriptTagHolder : public UObject
{
    // Gives scripts access to one rooted object through the static Get, so the test and the script
    // change the same container.
    DECLARE_CLASS(UBtScriptTagHolder, UObject)

public:
    FGameplayTagContainer Tags;
    static UBtScriptTagHolder* Get() { return Current; }
    // Not an owner: the test sets it before the script runs and resets it to null before the
    // holder is released.
    static inline UBtScriptTagHolder* Current = nullptr;
};
IMPLEMENT_CLASS(UBtScriptTagHolder)
    .Property("Tags", &ThisClass::Tags, CPF_BlueprintVisible)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable | FUNC_Static);

TEST(BtScriptNativeContainers, ATagContainerAScriptGrewIsTheConstantTheNativeKeeps)
{
    // The kept list is static and outlives a test, so it has to start empty for the count of three
    // below to hold.
    UBtBuilderScriptTestLibrary::Clear();
    UBtScriptTagHolder* Holder = NewObject<UBtScriptTagHolder>(GetTransientPackage());
    // Rooted because the script's allocations or a collection must not take it away while only a
    // raw pointer names it.
    Holder->AddToRoot();
    UBtScriptTagHolder::Current = Holder;
    {
        // The host ends with this block, so the providers are checked after the script's own
        // values are gone; Keep has rooted them.
        FScriptHost Host;
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Grow"), TEXT("Grow.as"), R"(
            void main()
            {
                UBtScriptTagHolder@ Holder = BtScriptTagHolder::Get();
                // Held while the natives run: nothing but the natives themselves writes it back first.
                array<FGameplayTag>@ Held = Holder.Tags.GameplayTags;
                Held.insertLast(FGameplayTag());
                Held.insertLast(FGameplayTag());
                BtBuilderScriptTestLibrary::Keep(bt::Tags(Holder.Tags));
                FGameplayTagContainer Local;
                array<FGameplayTag>@ LocalHeld = Local.GameplayTags;
                LocalHeld.insertLast(FGameplayTag());
                LocalHeld.insertLast(FGameplayTag());
                BtBuilderScriptTestLibrary::Keep(bt::Tags(Local));
                FBtTagsArg Arg = Holder.Tags;
                UBtTagsProvider@ FromArg = Arg;
                BtBuilderScriptTestLibrary::Keep(FromArg);
            }
        )"));
        EXPECT_TRUE(Host.CallFunction(TEXT("Grow"), TEXT("void main()")));
    }
    const TArray<UObject*>& Kept = UBtBuilderScriptTestLibrary::Kept();
    ASSERT_EQ(Kept.Num(), 3);
    for (UObject* Object : Kept)
    {
        const UBtTagsProvider* Provider = Cast<UBtTagsProvider>(Object);
        ASSERT_NE(Provider, nullptr);
        // Both entries are the same empty tag and still count as two, because insertLast appends
        // without looking for duplicates.
        EXPECT_EQ(Provider->ConstantValue.Num(), 2) << "the native reads the container with the script's two entries";
    }
    // The script's array handle wrote into the object's own property and not into a copy, so the
    // native side sees two entries as well.
    EXPECT_EQ(Holder->Tags.Num(), 2);
    // Cleared before the holder loses its root, so Get cannot hand out an object that the
    // collection below may destroy.
    UBtScriptTagHolder::Current = nullptr;
    Holder->RemoveFromRoot();
    UBtBuilderScriptTestLibrary::Clear();
    CollectGarbage();
}
