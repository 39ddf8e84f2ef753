// Texts in scripts: made from strings, passed to and from reflected functions and struct members;
// and parameters that a function both reads and writes.

#include "ScriptHost.h"

#include "Internationalization/Text.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Pairs a text with a number, so a test can see from either member whether a function got the
// caller's value or a fresh one.
struct FScriptTextTestLine
{
    DECLARE_STRUCT(FScriptTextTestLine)

    FText Caption;
    // Starts at zero, so a number read back shows which calls reached the line: two Bump calls
    // give 2, one Reset on a fresh line gives 100.
    int32 Number = 0;
};
IMPLEMENT_STRUCT(FScriptTextTestLine).Property("Caption", &ThisStruct::Caption).Property("Number", &ThisStruct::Number);

// Scripts call these statics without an object, under the class name without its U. Results come
// back through Taken, which the tests compare as a whole, so the order of the calls counts too.
class UScriptTextTestLibrary : public UObject
{
    DECLARE_CLASS(UScriptTextTestLibrary, UObject)

public:
    UScriptTextTestLibrary() = default;
    static FText Shout(const FText& In) { return FText::FromString(In.ToString() + TEXT("!")); }
    static void Caption(FScriptTextTestLine& Line, const FText& In) { Line.Caption = In; }
    static void Take(const FString& Seen) { Taken.Add(Seen); }
    // Both read and written ("&inout" in scripts).
    static void Bump(FScriptTextTestLine& Line) { Line.Number += 1; }
    // Only written ("&out").
    static void Reset(FScriptTextTestLine& Line) { Line.Number += 100; }
    // Shared by the tests in this process, so each test empties it before it runs a script.
    static inline TArray<FString> Taken;
};
// Caption, Bump and Reset all take a plain mutable reference; only the metadata naming "Line"
// makes Bump's parameter in/out. Without it Bump would start from a fresh line at each call, and
// two calls would give 1 instead of 2.
IMPLEMENT_CLASS(UScriptTextTestLibrary)
    .Function("Shout", &UScriptTextTestLibrary::Shout, FUNC_BlueprintCallable, {"In"})
    .Function("Caption", &UScriptTextTestLibrary::Caption, FUNC_BlueprintCallable, {"Line", "In"})
    .Function("Take", &UScriptTextTestLibrary::Take, FUNC_BlueprintCallable, {"Seen"})
    .Function("Bump", &UScriptTextTestLibrary::Bump, FUNC_BlueprintCallable, {"Line"})
        .Meta(TEXT("ScriptInOut"), TEXT("Line"))
    .Function("Reset", &UScriptTextTestLibrary::Reset, FUNC_BlueprintCallable, {"Line"});

TEST(ScriptText, TextsGoThroughCallsAndStructMembersAsTheirStrings)
{
    UScriptTextTestLibrary::Taken.Reset();
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Texts"), TEXT("Texts.as"), R"(
        void main()
        {
            FText Hello = FText("hello");
            FText Loud = ScriptTextTestLibrary::Shout(Hello);
            ScriptTextTestLibrary::Take(Loud.ToString());
            FScriptTextTestLine Line;
            ScriptTextTestLibrary::Take(Line.Caption.IsEmpty() ? "empty" : "set");
            ScriptTextTestLibrary::Caption(Line, Loud);
            ScriptTextTestLibrary::Take(Line.Caption.ToString());
            FText Copy = Line.Caption;
            ScriptTextTestLibrary::Take(Copy == Loud ? "equal" : "different");
            ScriptTextTestLibrary::Take(Copy == Hello ? "equal" : "different");
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Texts"), TEXT("void main()")));
    // Shout turns "hello" into "hello!", and a new line's caption is empty until Caption writes
    // it. The copy then equals Loud ("hello!") and differs from Hello ("hello").
    EXPECT_EQ(UScriptTextTestLibrary::Taken,
              (TArray<FString>{TEXT("hello!"), TEXT("empty"), TEXT("hello!"), TEXT("equal"), TEXT("different")}));
}

// Bump takes Number from 0 to 1 to 2 and leaves the caption alone. Reset adds 100 to a fresh line,
// so the caption comes back empty and the last string ends in its separating space.
TEST(ScriptInOut, NamedParametersTakeTheCallersValueAndOthersStartFresh)
{
    UScriptTextTestLibrary::Taken.Reset();
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("InOut"), TEXT("InOut.as"), R"(
        void main()
        {
            FScriptTextTestLine Line;
            Line.Caption = FText("kept");
            ScriptTextTestLibrary::Bump(Line);
            ScriptTextTestLibrary::Bump(Line);
            ScriptTextTestLibrary::Take("" + Line.Number + " " + Line.Caption.ToString());
            ScriptTextTestLibrary::Reset(Line);
            ScriptTextTestLibrary::Take("" + Line.Number + " " + Line.Caption.ToString());
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("InOut"), TEXT("void main()")));
    // An out-only parameter gets a fresh value: what the caller held does not reach the function.
    EXPECT_EQ(UScriptTextTestLibrary::Taken, (TArray<FString>{TEXT("2 kept"), TEXT("100 ")}));
}

// An in/out argument may be an element of an array: the call works on a copy and writes it back.
TEST(ScriptInOut, AnArrayElementIsWrittenBack)
{
    UScriptTextTestLibrary::Taken.Reset();
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("InOutElement"), TEXT("InOutElement.as"), R"(
        void main()
        {
            array<FScriptTextTestLine> Lines(2);
            ScriptTextTestLibrary::Bump(Lines[1]);
            ScriptTextTestLibrary::Bump(Lines[1]);
            ScriptTextTestLibrary::Take("" + Lines[0].Number + " " + Lines[1].Number);
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("InOutElement"), TEXT("void main()")));
    // The 2 needs the second call to read what the first wrote back; the 0 shows that the
    // neighbouring element was not touched.
    EXPECT_EQ(UScriptTextTestLibrary::Taken, (TArray<FString>{TEXT("0 2")}));
}
