// The name table of what a module gives scripts, checked against the reflection: each kind of name
// reached (the control rows) and each way of leaving one out of reach.

#include "ScriptReach.h"
#include "ScriptTestTypes.h"

#include <gtest/gtest.h>

// Each row puts one name and one kind to FindNamesScriptsCannotReach and compares the complete
// answer. The flags and names given to the IMPLEMENT_ macros in ScriptTestTypes.cpp decide most of
// these answers, so a change to a registration there can fail a row here.
TEST(ScriptNameReach, EachNameIsCheckedForTheKindScriptsReachItAs)
{
    struct FCase
    {
        FScriptNameEntry Entry;
        // Null marks a control row, where no message at all may come back. Otherwise this is the
        // exact text, so rewording a message breaks its row.
        const TCHAR* Expected;
    };
    // The same member can pass as one kind and fail as another. Limit is readable, so it passes as
    // Property, but its read-only flag makes it fail as AssignableProperty. Count and Add likewise
    // pass once and fail once.
    const FCase Cases[] = {
        {{"UScriptTestCounter", "Add", EScriptName::Function}, nullptr},
        {{"UScriptTestLibrary", "Twice", EScriptName::Function}, nullptr},
        {{"UScriptTestMixins", "CountPlus", EScriptName::Function}, nullptr},
        {{"UScriptTestCounter", "Count", EScriptName::AssignableProperty}, nullptr},
        {{"UScriptTestCounter", "Limit", EScriptName::Property}, nullptr},
        {{"FScriptTestPoint", "X", EScriptName::AssignableProperty}, nullptr},
        {{"UScriptTestSignal", "OnSignal", EScriptName::Event}, nullptr},
        {{"UScriptTestCounter", "ReceiveScore", EScriptName::Override}, nullptr},
        {{"UScriptTestCounter", "VirtualAdd", EScriptName::Function}, TEXT("UScriptTestCounter.VirtualAdd: not callable from scripts")},
        {{"UScriptTestCounter", "Missing", EScriptName::Function}, TEXT("UScriptTestCounter.Missing: no reflected function")},
        {{"UScriptTestCounter", "Hidden", EScriptName::Property}, TEXT("UScriptTestCounter.Hidden: not visible to scripts")},
        {{"UScriptTestCounter", "Limit", EScriptName::AssignableProperty}, TEXT("UScriptTestCounter.Limit: read-only for scripts")},
        {{"UScriptTestSignal", "OnHiddenSignal", EScriptName::Event}, TEXT("UScriptTestSignal.OnHiddenSignal: not assignable from scripts")},
        {{"UScriptTestCounter", "Count", EScriptName::Event}, TEXT("UScriptTestCounter.Count: not a multicast delegate scripts bind to")},
        {{"UScriptTestCounter", "Add", EScriptName::Override}, TEXT("UScriptTestCounter.Add: not an event scripts override")},
        {{"UScriptTestNowhere", "Add", EScriptName::Function}, TEXT("UScriptTestNowhere.Add: no reflected class or struct of that name")},
        {{"FScriptTestMaybe", "Plain", EScriptName::AssignableProperty}, nullptr},
        {{"FScriptTestMaybe", "Value", EScriptName::Property}, TEXT("FScriptTestMaybe.Value: an optional value scripts cannot hold")},
    };
    for (const FCase& Case : Cases)
    {
        // The rows share the assertions below, so a failure needs the type and member to tell
        // which row it came from.
        SCOPED_TRACE(std::string(Case.Entry.Type) + "." + Case.Entry.Name);
        // A view of a single entry keeps the rows independent, so no other row can add a message.
        const TArray<FString> Unreachable = FindNamesScriptsCannotReach({&Case.Entry, 1});
        // Comparing whole arrays also catches a second, unexpected message.
        if (Case.Expected) EXPECT_EQ(Unreachable, TArray<FString>({FString(Case.Expected)}));
        else EXPECT_TRUE(Unreachable.IsEmpty()) << *FString::Join(Unreachable, TEXT("\n"));
    }
    // A table names every entry out of reach, in table order.
    const FScriptNameEntry Table[] = {{"UScriptTestCounter", "Hidden", EScriptName::Property},
                                      {"UScriptTestCounter", "Add", EScriptName::Function},
                                      {"UScriptTestCounter", "Missing", EScriptName::Function}};
    // Add lies between the two failures and is reachable, so three entries give two messages. This
    // also shows that the check carries on after its first failure.
    EXPECT_EQ(FindNamesScriptsCannotReach(Table),
              TArray<FString>({TEXT("UScriptTestCounter.Hidden: not visible to scripts"), TEXT("UScriptTestCounter.Missing: no reflected function")}));
}
