#pragma once

#include "CoreMinimal.h"
#include "Math/Color.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleWidgets.h"

#include <imgui.h>

#include <string>

class URZ_ConsoleSubsystem;

// What the console draws with Dear ImGui wherever it is drawn: in its native layout and, for
// a script layout, inside the retained widgets the layout places. Each draws one item at the cursor
// of the current ImGui window. Game thread only.
namespace RZ_ConsoleImGui
{
ImVec4 ToImGui(const FLinearColor& Color);
std::string ToUtf8(const FString& Text);
// Characters (code points) in the first Bytes bytes of a UTF-8 text, and the bytes of the first
// Characters code points.
int32 CharactersIn(const std::string& Text, int32 Bytes);
int32 BytesOf(const std::string& Text, int32 Characters);

// The route glyph (1 server, 2 local, 0 other) in an 18 by 18 square at Origin, as filled rectangles.
void PaintRouteGlyph(int32 Kind, const ImVec4& Color, const ImVec2& Origin);

// What the fitted-text box did with a text: its scale, its height and the text's vertical offset.
struct FFitted
{
    float Scale = 1.0f;
    float Height = 0.0f;
    float Offset = 0.0f;
};
// A one-line label shrunk to fit Width (never enlarged), centred in the least height.
FFitted DrawFittedText(const FString& Text, const ImVec2& Min, float Width, float MinHeight, const ImVec4& Color);

// A vertical scroll bar 8 wide over Total rows of which Page show from Offset; the offset the user
// dragged it to this frame, if any. Nothing is drawn while every row shows.
inline constexpr float ScrollBarWidth = 8.0f;
TOptional<int32> DrawScrollBar(const char* Id, int32 Offset, int32 Page, int32 Total, const ImVec2& Min, float Height);

// A reorder grip of 16 x 24 at the cursor: a drag from it carries its row (ActiveDrag holds the drag
// in progress for every grip of the frame), a drop from another row of its list is kept by the grip.
// Where it was drawn.
inline constexpr const char* ReorderPayload = "FReorderDrag";
void DrawReorderGrip(FRZ_ConsoleReorderGrip& Grip, TOptional<FRZ_ConsoleReorderGrip::FDrag>& ActiveDrag, ImVec2& OutMin, ImVec2& OutMax);
// A frame without a reorder drag in flight forgets the drag.
void ForgetEndedReorderDrag(TOptional<FRZ_ConsoleReorderGrip::FDrag>& ActiveDrag);

// The input line's callback data: the console's input shown when the console changed it, a
// character a shortcut consumed dropped (through Filter when given), the caret reported.
struct FInputCallbackData
{
    URZ_ConsoleSubsystem* Console = nullptr;
    const std::string* Replacement = nullptr;
    int32 ReplacementCaret = 0;
    int32 CaretBytes = 0;
    // Answers whether a typed character is dropped; the console's swallowed character when unset.
    TFunction<bool(unsigned int)> Filter;
};
int InputCallback(ImGuiInputTextCallbackData* Data);
inline constexpr ImGuiInputTextFlags InputFlags = ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackCharFilter |
                                                  ImGuiInputTextFlags_CallbackCompletion | ImGuiInputTextFlags_CallbackHistory;
// Right, without modifiers, takes the inline completion (the highlighted suggestion); the field does
// not move its caret for that press.
void TakeInlineCompletion(URZ_ConsoleSubsystem& Console, const FString& Completion);
// The completion after the typed text in the field just drawn (the caret at its end), dimmed and
// clipped to the field; none when the typed text fills the field.
void DrawInlineCompletion(const std::string& Typed, const FString& Completion);
}
